#pragma once

// The dialog fixture with the app's own string table, for screens whose words matter
// (the child lock names its digits in words).

#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/globalization/ResourceMap.h"

#include <filesystem>
#include <memory>
#include <string>

namespace UiTests {

class GateTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(MIMBLET_SOURCE_STRINGS));
        // The generated pictures and the theme values the app's theme gives them.
        const std::filesystem::path built = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets" / "UI";
        if (std::filesystem::exists(built)) {
            std::filesystem::create_directories(Package() / "Assets");
            std::filesystem::copy(built, Package() / "Assets" / "UI", std::filesystem::copy_options::recursive);
        }
        auto& theme = Veltrix::UI::Themes::UITheme::Values();
        theme.DefaultCloseButtonUri = Ui("close_button.png");
        theme.DefaultModalViewBackgroundUri = Ui("dialog_background.9.png");
        theme.DefaultPlatformDialogBackgroundUri = Ui("dialog_background.9.png");
        theme.DefaultButtonBackgroundUri = Ui("button_background.9.png");
        theme.ChildLockButtonBackgroundUri = Ui("button_background.9.png");
        theme.SwitchControlBackground = Ui("switch_background.png");
        theme.SwitchControlBackgroundOn = Ui("switch_background_on.png");
        theme.SwitchControlHandle = Ui("switch_handle.png");
        theme.SmallButtonBackgroundUri = Ui("counter_background.9.png");
        theme.PopupNotificationTextColor = QColor(Qt::white);
    }
    static std::string Ui(const char* file) { return std::string("ms-appx:///Assets/UI/") + file; }
    void TearDown() override
    {
        // Popups still up are closed with the back key, so that the tasks awaiting them
        // finish while the test's members they write to are still alive.
        for (int i = 0; i < 5 && Veltrix::Navigation::NavigationManager::RootPopup(); ++i) {
            KeyClick(Qt::Key_Escape);
            Settle(std::chrono::seconds(2));
        }
        Veltrix::UI::Themes::UITheme::Values() = {};
        DialogTest::TearDown();
        Runtime::ResourceMap::SetCurrent(nullptr);
    }
};

} // namespace UiTests
