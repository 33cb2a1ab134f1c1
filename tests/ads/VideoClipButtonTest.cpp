// The button that plays a rewarded clip: shown exactly while a clip is ready and child
// mode is off, its picture, and a real press that starts the clip.

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "ads/UI/VideoClipButton.h"
#include "ads/VideoClipProvider.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Visibility;
using Veltrix::Core::VideoClipProvider;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::UI::VideoClipButton;

class VideoClipButtonTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        // Each test gets its own data folder and settings store in a temporary directory, so a
        // child mode set by one test cannot reach the next; the store needs the folder, so the
        // folder comes first.
        Runtime::StorageRoots::SetAppDataFolder(m_folder.filePath("data").toStdString());
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
        ParloraApplicationSettings::ResetProperties();
        UiTestFixture::SetUp();
        // Pages are counted rather than shown, so a press can be checked by PagesShown.
        Provider->SetShowPageHandler([this](auto, auto) { ++PagesShown; });
        Provider->Init(true);
    }
    void TearDown() override
    {
        UiTestFixture::TearDown();
        // The picture test changes the theme values, which are shared, so they are reset after
        // every test.
        Veltrix::UI::Themes::UITheme::Values() = {};
        ParloraApplicationSettings::ResetProperties();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // The simulated clip is ready 3 s after a start.
    void MakeClipReady()
    {
        Provider->StartLoadingVideoClip();
        Advance(3000ms);
    }

    std::shared_ptr<VideoClipProvider> Provider = std::make_shared<VideoClipProvider>(true);
    int PagesShown = 0;

private:
    QTemporaryDir m_folder;
};

TEST_F(VideoClipButtonTest, VisibleExactlyWithAClipOutOfChildMode)
{
    const struct {
        bool available;
        bool childMode;
        Visibility expected;
    } cases[] = {
        {false, false, Visibility::Collapsed},
        {false, true, Visibility::Collapsed},
        {true, true, Visibility::Collapsed},
        {true, false, Visibility::Visible},
    };
    // The clip is made ready once and stays ready, since nothing plays it; the cases are ordered
    // so the two without a clip come before it is loaded.
    for (const auto& c : cases) {
        if (c.available && !Provider->IsVideoClipAvailable())
            MakeClipReady();
        ASSERT_EQ(Provider->IsVideoClipAvailable(), c.available);
        ParloraApplicationSettings::SetIsChildMode(c.childMode);
        // A new button is built for each case, so its visibility reflects the availability and
        // child mode set just above.
        VideoClipButton button(Provider);
        EXPECT_EQ(button.RequestedVisibility(), c.expected) << "available " << c.available << ", child mode " << c.childMode;
    }
}

TEST_F(VideoClipButtonTest, PressStartsTheClipAndCollapsesTheButton)
{
    MakeClipReady();
    auto button = std::make_shared<VideoClipButton>(Provider);
    button->setSize({128, 128});
    Show(button);
    bool handled = false;
    // Records whether the press reached this handler already marked as handled.
    button->PressedDown.connect([&](Veltrix::UI::ImageButton*, Veltrix::UI::PressedEventArgs& e) { handled = e.Handled(); });
    SaveScreenshot("video_clip_button");

    // Clicks the centre of the 128 by 128 button.
    Click(button.get(), {64, 64});
    EXPECT_TRUE(handled);
    EXPECT_EQ(PagesShown, 1);
    EXPECT_FALSE(Provider->IsVideoClipAvailable());
    EXPECT_EQ(button->RequestedVisibility(), Visibility::Collapsed);
}

// Shown while a clip was ready, which something else has played since: the press starts
// nothing and the button goes.
TEST_F(VideoClipButtonTest, StaleButtonPressStartsNothing)
{
    MakeClipReady();
    auto button = std::make_shared<VideoClipButton>(Provider);
    button->setSize({128, 128});
    Show(button);
    // The clip is played from outside the button after it was shown, so the button now offers a
    // clip that is gone.
    Provider->StartShowingVideoClip();
    ASSERT_EQ(PagesShown, 1);

    Click(button.get(), {64, 64});
    EXPECT_EQ(PagesShown, 1);
    EXPECT_EQ(button->RequestedVisibility(), Visibility::Collapsed);
}

TEST_F(VideoClipButtonTest, PackagePictureUnlessTheThemeSetsOne)
{
    VideoClipButton button(Provider);
    EXPECT_EQ(button.Source(), "ms-appx:///Parlora/Images/button_video_clip.png");
    EXPECT_TRUE(std::filesystem::exists(Runtime::StorageRoots::PackageFolder() / "Parlora/Images/button_video_clip.png"));

    // A theme image address replaces the package picture once ApplyThemes runs.
    Veltrix::UI::Themes::UITheme::Values().VideoClipButtonImageUri = "ms-appx:///Assets/clip.png";
    button.ApplyThemes();
    EXPECT_EQ(button.Source(), "ms-appx:///Assets/clip.png");
}

} // namespace
