#pragma once

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "runtime/globalization/ResourceMap.h"
#include "runtime/xaml/FontFamily.h"

#include <filesystem>
#include <memory>

namespace UiTests {

// For a page's screenshots, until the object goes: the built package's string tables, the
// app's close button in the test's package folder with the theme pointing at it (the
// theme's defaults name no close picture; the app's theme does), and the app's text face
// (the theme's condensed face, when the package's fonts are built).
class ScreenshotLook {
public:
    explicit ScreenshotLook(const std::filesystem::path& package) : m_saved(Theme())
    {
        const std::filesystem::path built(XAML_BUILT_PACKAGE);
        constexpr auto options = std::filesystem::copy_options::skip_existing;
        std::filesystem::create_directories(package / "Assets" / "UI");
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(built / "Assets" / "Strings"));
        std::filesystem::copy(built / "Assets" / "UI" / "close_button.png", package / "Assets" / "UI" / "close_button.png", options);
        Theme().DefaultCloseButtonUri = "ms-appx:///Assets/UI/close_button.png";
        if (std::filesystem::exists(built / "Assets" / "Fonts")) {
            std::filesystem::create_directories(package / "Assets" / "Fonts");
            std::filesystem::copy(built / "Assets" / "Fonts", package / "Assets" / "Fonts",
                                  options | std::filesystem::copy_options::recursive);
            Runtime::Xaml::FontFamily::SetApplicationFont("ms-appx:///Assets/Fonts/ExpresswayCdSemiBold.ttf#Expressway");
        }
    }
    ScreenshotLook(const ScreenshotLook&) = delete;
    ScreenshotLook& operator=(const ScreenshotLook&) = delete;
    ~ScreenshotLook()
    {
        Theme() = m_saved;
        Runtime::ResourceMap::SetCurrent(nullptr);
        Runtime::Xaml::FontFamily::SetApplicationFont({});
    }

private:
    static Veltrix::UI::Themes::UITheme::Overrides& Theme() { return Veltrix::UI::Themes::UITheme::Values(); }

    Veltrix::UI::Themes::UITheme::Overrides m_saved;
};

} // namespace UiTests
