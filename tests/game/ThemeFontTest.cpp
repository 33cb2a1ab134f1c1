// The app's theme face reaches the screens whose texts name no font of their own: the
// food offer's title, the settings menu's title, rows and back button, a theme button.

#include "AppTestFixture.h"

#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "game/MainPage.h"
#include "game/XAML/PurchaseControl.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Element.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace AppTests {
namespace {

using Runtime::Xaml::Control;
using Runtime::Xaml::Element;

class ThemeFontTest : public AppTest {
protected:
    void TearDown() override
    {
        Veltrix::UI::Themes::UITheme::Values() = {};
        Veltrix::XAML::SettingsMenu::ResetAvailableSettings();
        AppTest::TearDown();
    }

    // The family Qt draws a control's text in: its inner text item's, or its template's
    // "text" part.
    static std::string DrawnFamily(const QQuickItem* element)
    {
        const QQuickItem* text = element->findChild<QQuickItem*>("text");
        if (!text)
            text = static_cast<const Control*>(element)->Content();
        return QFontInfo(text->property("font").value<QFont>()).family().toStdString();
    }
};

TEST_F(ThemeFontTest, TextsThatNameNoFont_DrawInTheThemeFace)
{
    if (!std::filesystem::exists(Runtime::StorageRoots::PackageFolder() / "Assets/Fonts/ExpresswayCdSemiBold.ttf"))
        GTEST_SKIP() << "the package's fonts are not built";
    Veltrix::Mimblet::MainPage::ApplyTheme();
    auto offer = std::make_shared<Veltrix::Mimblet::XAML::PurchaseControl>(false);
    auto menu = std::make_shared<Veltrix::XAML::SettingsMenu>();
    auto button = std::make_shared<Veltrix::UI::NinePatchButton>();
    button->SetText("Play");
    Show(offer);
    Show(menu);
    Show(button);

    const auto rows = Element::Children(menu->GetElement<QQuickItem>("ViolenceGroup"));
    ASSERT_GE(rows.size(), 3u) << "title, switch and description";
    const std::pair<const QQuickItem*, const char*> texts[] = {
        {offer->GetElement<QQuickItem>("menuTitleElement"), "food offer title"},
        {menu->GetElement<QQuickItem>("SettingsTitle"), "settings title"},
        {menu->GetElement<QQuickItem>("BackButton"), "settings back button"},
        {rows[0], "settings group title"},
        {rows[1], "settings switch"},
        {rows[2], "settings description"},
        {button.get(), "theme button"},
    };
    for (const auto& [element, what] : texts)
        EXPECT_EQ(DrawnFamily(element), "Roboto Condensed") << what;
}

} // namespace
} // namespace AppTests
