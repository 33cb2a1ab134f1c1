// The main page's rules that decide what the user sees: the app's configuration on a
// phone and a desktop, when the record and gallery buttons may show, the record button's
// look from the server's grid, and the banner's width.

#include "AppTestFixture.h"

#include "game/MainPage.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AppTests {

using Veltrix::Core::AppConfiguration;
using Veltrix::Mimblet::MainPage;

// Passing true configures the phone and false the desktop. The name, currency and sound settings
// are checked only after the desktop configuration.
TEST(MainPageConfiguration, PhoneAllowsInterstitialsOnlyAndDesktopNoAds)
{
    MainPage::ConfigureApp(true);
    EXPECT_EQ(AppConfiguration::ApplicationId(), "vxwpmimblet");
    EXPECT_TRUE(AppConfiguration::AllowAdInterstitials());
    EXPECT_FALSE(AppConfiguration::AllowAdBanners());

    MainPage::ConfigureApp(false);
    EXPECT_EQ(AppConfiguration::ApplicationId(), "vxwinmimblet");
    EXPECT_FALSE(AppConfiguration::AllowAdInterstitials());
    EXPECT_FALSE(AppConfiguration::AllowAdBanners());
    EXPECT_EQ(AppConfiguration::ApplicationName(), "Mimblet");
    EXPECT_EQ(AppConfiguration::VirtualCurrencyType(), "food");
    EXPECT_EQ(AppConfiguration::SoundProcessingSettings().Pitch, 6.0f);
    EXPECT_EQ(AppConfiguration::SoundProcessingSettings().Rate, 15.0f);
}

// Child mode is left only through the info menu's switch, behind the child lock: the
// settings menu has no row for it.
TEST(MainPageConfiguration, SettingsMenuOffersNoChildModeLoginOrVideosRow_PushOnlyWhereAllowed)
{
    using Veltrix::Parlora::SettingsProperty;
    using Veltrix::XAML::SettingsMenu;
    // The push flag is process-wide, so it is saved here and restored after both passes.
    const bool allowPush = AppConfiguration::AllowPush();
    for (const bool pushAllowed : {true, false}) {
        // Clears the rows before each pass, so rows from the previous pass cannot satisfy the
        // checks.
        SettingsMenu::ResetAvailableSettings();
        AppConfiguration::SetAllowPush(pushAllowed);
        MainPage::ConfigureSettingsMenu();
        const auto& rows = SettingsMenu::AvailableSettings();
        const auto listed = [&rows](SettingsProperty property) {
            return std::any_of(rows.begin(), rows.end(), [property](const auto& row) { return row->Property == property; });
        };
        EXPECT_FALSE(listed(SettingsProperty::ChildMode));
        EXPECT_FALSE(listed(SettingsProperty::ClearLoginData));
        EXPECT_FALSE(listed(SettingsProperty::UserRecordedVideos));
        EXPECT_EQ(listed(SettingsProperty::PushNotifications), pushAllowed);
        EXPECT_TRUE(listed(SettingsProperty::Violence));
    }
    AppConfiguration::SetAllowPush(allowPush);
    SettingsMenu::ResetAvailableSettings();
}

class SceneButtonsTest : public AppTest {};

TEST_F(SceneButtonsTest, ShowOnlyAfterAPassedAgeGateAndOutsideChildMode)
{
    struct Case {
        std::int32_t ageGate;   // -1 unknown, 0 failed, 1 passed
        bool childMode;
        bool shown;
    };
    // Only a stored 1 outside child mode shows the buttons. The unlisted value 2 counts as not
    // passed, just like -1 and 0.
    const Case cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {-1, false, false}, {2, false, false}};
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t> ageGate("ageGateResult", -1);
    for (const auto& c : cases) {
        ageGate.SetValue(c.ageGate);
        Veltrix::Parlora::ParloraApplicationSettings::SetIsChildMode(c.childMode);
        EXPECT_EQ(MainPage::SceneButtonsAllowed(), c.shown) << "age gate " << c.ageGate << ", child mode " << c.childMode;
    }
}

TEST(MainPageRecordButton, GridKeyBrandsTheButtonInEitherOrientation)
{
    const std::array<std::string, 3> plain = {"ms-appx:///Assets/Buttons/button_rec1.png", "ms-appx:///Assets/Buttons/button_rec2.png",
                                              "ms-appx:///Assets/Buttons/button_rec0.png"};
    const std::array<std::string, 3> branded = {"ms-appx:///Assets/Brand_Quorvel/button_rec1.png",
                                                "ms-appx:///Assets/Brand_Quorvel/button_rec2.png",
                                                "ms-appx:///Assets/Brand_Quorvel/button_rec0.png"};
    struct Case {
        std::optional<nlohmann::json> grid;
        bool landscape;
        MainPage::RecordButtonLook look;
    };
    // Branding applies only when the key's value is the JSON boolean true. A string "true", false,
    // a missing key, no grid or a non-object grid all keep the plain look. Landscape adds the
    // Landscape suffix to either style.
    const Case cases[] = {
        {std::nullopt, false, {plain, "WhiteRecordActionButton"}},
        {nlohmann::json::object(), true, {plain, "WhiteRecordActionButtonLandscape"}},
        {nlohmann::json{{"ext.rBQv", false}}, false, {plain, "WhiteRecordActionButton"}},
        {nlohmann::json{{"ext.rBQv", "true"}}, false, {plain, "WhiteRecordActionButton"}},   // not a boolean
        {nlohmann::json{{"ext.rBQv", true}}, false, {branded, "WhiteRecordActionButtonBranded"}},
        {nlohmann::json{{"ext.rBQv", true}}, true, {branded, "WhiteRecordActionButtonBrandedLandscape"}},
        {nlohmann::json::array({1, 2}), false, {plain, "WhiteRecordActionButton"}},
    };
    for (const auto& c : cases) {
        // An absent grid is passed as a null pointer.
        const auto look = MainPage::RecordButtonLookFor(c.grid ? &*c.grid : nullptr, c.landscape);
        EXPECT_EQ(look, c.look) << (c.grid ? c.grid->dump() : "no grid") << (c.landscape ? " landscape" : "");
    }
}

TEST(MainPageBanner, WidthIsCappedOnPhonesAndAboveTheRatioThreeQuarters)
{
    struct Case {
        bool phone;
        double ratio, rootWidth, width;
    };
    // Off a phone, a ratio of 0.75 or less keeps the root width (900 gives 900). Above it the
    // width is capped at 500 (900 gives 500), and a narrower root is kept (420 stays 420). Phones
    // are capped at any ratio (900 gives 500, 360 stays 360).
    const Case cases[] = {
        {false, 0.75, 900, 900},   // at the ratio: the root's whole width
        {false, 0.5, 300, 300},
        {false, 0.7501, 900, 500},
        {false, 1.6, 420, 420},    // the cap never widens a narrow root
        {true, 0.5, 900, 500},
        {true, 0.5, 360, 360},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainPage::BannerWidth(c.phone, c.ratio, c.rootWidth), c.width) << c.phone << " " << c.ratio << " " << c.rootWidth;
}

} // namespace AppTests
