#pragma once

// The UI fixture with the app's frame on a plain page, so that dialogs and popups can
// be shown as modal views, and helpers to run their tasks and to screenshot them.

#include "UiControlsFixture.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"

#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Grid.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace UiTests {

// A page that is its own root panel for modal views; a soft backdrop for screenshots.
class DialogHostPage : public Runtime::Xaml::Grid {
public:
    DialogHostPage()
    {
        SetBackground(QColor(120, 170, 210));
        Veltrix::Navigation::NavigationManager::RegisterPage(this, this);
    }
};

class DialogTest : public UiControlsTest {
protected:
    void SetUp() override
    {
        UiControlsTest::SetUp();
        Veltrix::Navigation::NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<DialogHostPage>());
        Runtime::RunPendingUiActions();
        // The app's touch switch, recorded: "stop <reason>", "start <reason>".
        Veltrix::UI::GameScreenHost::Calls calls;
        calls.stopTouchProcessing = [this](const std::string& reason) { m_touch.push_back("stop " + reason); };
        calls.startTouchProcessing = [this](const std::string& reason) { m_touch.push_back("start " + reason); };
        Veltrix::UI::GameScreenHost::Install(std::move(calls));
    }
    void TearDown() override
    {
        Veltrix::UI::Themes::UITheme::Values() = {};
        Veltrix::UI::GameScreenHost::Install({});
        Veltrix::Navigation::NavigationManager::Reset();
        UiControlsTest::TearDown();
    }

    // Lets resumed tasks run, then moves the clock.
    void Settle(std::chrono::milliseconds by)
    {
        Runtime::RunPendingUiActions();
        Advance(by);
        Runtime::RunPendingUiActions();
    }

    // Gives the theme the generated pictures and the theme's fonts, copied from the built
    // package, as the app does: without them the screens' icons, bars and buttons draw
    // nothing. Call before creating the screen; false when the package is not built.
    bool UseGeneratedTheme()
    {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(XAML_BUILT_PACKAGE) / "Assets";
        if (!fs::exists(built / "UI"))
            return false;
        for (const char* folder : {"UI", "Fonts"})
            if (fs::exists(built / folder)) {
                fs::create_directories(Package() / "Assets" / folder);
                fs::copy(built / folder, Package() / "Assets" / folder,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }
        const auto ui = [](const char* file) { return std::string("ms-appx:///Assets/UI/") + file; };
        const auto font = [](const char* file) { return std::string("ms-appx:///Assets/Fonts/") + file + "#Roboto Condensed"; };
        auto& theme = Veltrix::UI::Themes::UITheme::Values();
        theme.DefaultCloseButtonUri = ui("close_button.png");
        theme.ModalViewCloseButtonUri = ui("close_button.png");
        theme.DefaultPlatformDialogBackgroundUri = ui("dialog_background.9.png");
        theme.ParentalModalViewBackgroundUri = ui("dialog_background.9.png");
        theme.DefaultButtonBackgroundUri = ui("button_background.9.png");
        theme.PopupNotificationBackgroundUri = ui("dialog_background.9.png");
        theme.CurrencyAwardBackgroundUri = ui("dialog_background.9.png");
        theme.PopupInfoButtonUri = ui("info_button.png");
        theme.CurrencyAwardDefaultImage = ui("coin.png");
        theme.DefaultMaskedProgressBarOverlayUri = ui("progress_overlay.png");
        theme.DefaultMaskedProgressBarProgressUri = ui("progress_strip.png");
        theme.DefaultFullScreenDialogBackgroundUri.clear();   // no generated picture: the markup's dimming shows
        theme.DefaultTextColor = QColor(45, 60, 90);
        theme.DefaultButtonTextColor = QColor(255, 255, 255);
        theme.PopupTitleFont = font("ExpresswayCdExtraBold.ttf");
        theme.PopupButtonFont = font("ExpresswayCdBold.ttf");
        theme.PopupTextFont = font("ExpresswayCdSemiBold.ttf");
        theme.SemiBold = font("ExpresswayCdSemiBold.ttf");
        theme.ExtraBold = font("ExpresswayCdExtraBold.ttf");
        return true;
    }

    // Screenshots at a phone-sized and a desktop-sized window: "<name>_phone", "<name>_desktop".
    template <typename Check>
    void ShootBothSizes(const std::string& name, Check check)
    {
        for (const auto& [suffix, width, height] : {std::tuple{"_phone", 400, 700}, std::tuple{"_desktop", 1280, 800}}) {
            Resize(width, height);
            UpdateLayout();
            Settle(std::chrono::milliseconds(50));
            check(Grab());
            SaveScreenshot(name + suffix);
        }
    }

    // Screenshots from the smallest window the app allows to a wide desktop one:
    // "<name>_310x500", "<name>_480x720", "<name>_2560x1080"; `check` gets each picture
    // and its window's size.
    template <typename Check>
    void ShootWindowSizes(const std::string& name, Check check)
    {
        for (const auto& [width, height] : {std::pair{310, 500}, std::pair{480, 720}, std::pair{2560, 1080}}) {
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(size);
            Resize(width, height);
            UpdateLayout();
            Settle(std::chrono::milliseconds(50));
            UpdateLayout();
            check(Grab(), QSizeF(width, height));
            SaveScreenshot(name + "_" + size);
        }
    }

    std::vector<std::string> m_touch;
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
};

} // namespace UiTests
