#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/SplashScreen.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::SplashScreen;
using Stretch = SplashScreen::Stretch;

class SplashScreenTest : public DialogTest {
protected:
    std::optional<bool> m_hidden;
    QCoro::Task<> HideSplash(std::shared_ptr<SplashScreen> splash) { m_hidden = co_await splash->Hide(); }
};

TEST_F(SplashScreenTest, StretchRule_NarrowerPictureShownWhole)
{
    EXPECT_EQ(SplashScreen::StretchFor(800, 600, 1280, 720), Stretch::Uniform);         // 4:3 on 16:9
    EXPECT_EQ(SplashScreen::StretchFor(1600, 900, 800, 600), Stretch::UniformToFill);   // 16:9 on 4:3
    EXPECT_EQ(SplashScreen::StretchFor(1600, 900, 1600, 900), Stretch::UniformToFill);
    EXPECT_EQ(SplashScreen::StretchFor(0, 0, 800, 600), Stretch::UniformToFill);
}

// The two pictures the app starts with, from the built package, through the address the
// main page gives: each decodes and the splash shows it.
TEST_F(SplashScreenTest, GeneratedSplashPictures_DecodeAndShow)
{
    const std::filesystem::path built = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets";
    std::filesystem::create_directories(Package() / "Assets");
    for (const char* file : {"splash_screen.png", "splash_screen_wide.png"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(built / file)) << "the asset generator wrote no " << file;
        std::filesystem::copy_file(built / file, Package() / "Assets" / file);
        auto splash = std::make_shared<SplashScreen>();
        splash->SetImageUri(std::string("ms-appx:///Assets/") + file);
        EXPECT_TRUE(splash->HasPicture());
        EXPECT_NO_THROW(splash->Show());
        EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
        ShootBothSizes(std::filesystem::path(file).stem().string(), [](const QImage& shot) {
            EXPECT_NE(QColor(shot.pixel(shot.rect().center())), QColor(Qt::white)) << "the picture shows";
        });
        NavigationManager::HideModalUserControl(splash.get(), false);
    }
}

// A picture narrower than the window is continued to the window's sides by its own
// outermost columns: at no window shape the app allows are there bars of the background
// colour beside it.
TEST_F(SplashScreenTest, NarrowerPicture_ItsEdgesReachTheSidesWithoutBars)
{
    const std::filesystem::path built = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets";
    std::filesystem::create_directories(Package() / "Assets");
    for (const char* file : {"splash_screen.png", "splash_screen_wide.png"}) {
        std::filesystem::copy_file(built / file, Package() / "Assets" / file);
        auto splash = std::make_shared<SplashScreen>();
        splash->SetImageUri(std::string("ms-appx:///Assets/") + file);
        splash->Show();
        for (const auto& [width, height] : {std::pair{310, 500}, {480, 720}, {2560, 1080}}) {
            const std::string name = std::filesystem::path(file).stem().string() + "_" + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(name);
            Resize(width, height);
            UpdateLayout();
            Settle(50ms);
            const QImage shot = Grab();
            for (const int y : {height / 4, height / 2, height * 3 / 4})
                for (const int x : {1, width - 2})
                    EXPECT_NE(QColor(shot.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
            SaveScreenshot(name);
        }
        NavigationManager::HideModalUserControl(splash.get(), false);
    }
}

// Without a usable picture Show fails and leaves the splash as it was, so the start-up
// road can report it; a good picture afterwards shows.
TEST_F(SplashScreenTest, NoUsablePicture_ShowFailsAndLeavesNothingBehind)
{
    std::filesystem::create_directories(Package() / "Pictures");
    std::ofstream(Package() / "Pictures" / "broken.png") << "not a picture";
    for (const char* uri : {"", "ms-appx:///Pictures/missing.png", "ms-appx:///Pictures/broken.png"}) {
        SCOPED_TRACE(uri);
        auto splash = std::make_shared<SplashScreen>();
        if (*uri)
            splash->LoadSplash(uri);
        EXPECT_FALSE(splash->HasPicture());
        try {
            splash->Show();
            ADD_FAILURE() << "shown without a picture";
        } catch (const Runtime::ArgumentException& e) {
            EXPECT_STREQ(e.what(), "Cannot show splash when there is no image!");
        }
        EXPECT_FALSE(splash->IsVisible());
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        Runtime::Forget(HideSplash(splash));
        Runtime::RunPendingUiActions();
        EXPECT_EQ(m_hidden, false);

        splash->LoadSplash(WriteFilled("good.png", {90, 160}, Qt::red));
        splash->Show();
        EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
        NavigationManager::HideModalUserControl(splash.get(), false);
    }
}

// Shown again while it fades out: the pending hide leaves it on screen, fully opaque, and
// a later hide removes it; shown after that, it shows in full.
TEST_F(SplashScreenTest, ShownAgainWhileHidingOrAfter_ShowsInFull)
{
    int presentations = 0;
    const boost::signals2::scoped_connection presented =
        NavigationManager::ModalViewPresented.connect([&](QQuickItem*) { ++presentations; });
    auto splash = std::make_shared<SplashScreen>();
    splash->LoadSplash(WriteFilled("splash.png", {90, 160}, Qt::red));
    splash->Show();
    for (const auto reshowAfter : {100ms, 400ms}) {   // in the picture's fade, in the whole's
        SCOPED_TRACE(reshowAfter.count());
        m_hidden.reset();
        Runtime::Forget(HideSplash(splash));
        Settle(reshowAfter);
        splash->Show();
        Settle(2000ms);
        EXPECT_EQ(m_hidden, false);
        EXPECT_TRUE(splash->IsVisible());
        EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
        EXPECT_DOUBLE_EQ(splash->opacity(), 1.0);
        EXPECT_DOUBLE_EQ(splash->GetElement<QQuickItem>("SplashImage")->opacity(), 1.0);
    }
    EXPECT_EQ(presentations, 1);

    Runtime::Forget(HideSplash(splash));
    Settle(600ms);
    EXPECT_EQ(m_hidden, true);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);

    // Shown again after the hide ended: opaque again, not an invisible layer over the page
    // whose back key ends the app.
    splash->Show();
    Settle(10ms);
    EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
    EXPECT_DOUBLE_EQ(splash->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(splash->GetElement<QQuickItem>("SplashImage")->opacity(), 1.0);
}

TEST_F(SplashScreenTest, Hide_TrueAfterTwoFadesThenFalse_AndTheLoadedPictureSetsTheStretch)
{
    Resize(1280, 720);
    auto splash = std::make_shared<SplashScreen>();
    splash->LoadSplash(WriteFilled("splash43.png", {800, 600}, QColor(240, 160, 60)));
    splash->Show();
    splash->Show();
    UpdateLayout();
    Settle(10ms);
    EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
    EXPECT_EQ(splash->CurrentStretch(), Stretch::Uniform);
    SaveScreenshot("splash_4x3_on_16x9");

    Runtime::Forget(HideSplash(splash));
    Settle(599ms);
    EXPECT_FALSE(m_hidden);
    Settle(1ms);
    ASSERT_TRUE(m_hidden);
    EXPECT_TRUE(*m_hidden);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    Runtime::Forget(HideSplash(splash));
    Runtime::RunPendingUiActions();
    EXPECT_FALSE(*m_hidden);
}

// A desktop app ends from its window: the back key neither ends it nor takes the splash
// away before the page behind it has loaded.
TEST_F(SplashScreenTest, BackKey_KeepsTheAppAndTheSplash)
{
    int exits = 0;
    const auto previous = NavigationManager::SetExitApplication([&] { ++exits; });
    auto splash = std::make_shared<SplashScreen>();
    splash->LoadSplash(WriteFilled("splash.png", {90, 160}, Qt::red));
    splash->Show();
    EXPECT_TRUE(AppWindow().RequestBack()) << "the key is taken";
    Runtime::RunPendingUiActions();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(NavigationManager::RootPopup(), splash.get());
    EXPECT_TRUE(splash->IsVisible());
    NavigationManager::SetExitApplication(previous);
}

} // namespace
} // namespace UiTests
