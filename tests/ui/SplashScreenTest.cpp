#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/SplashScreen.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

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

TEST_F(SplashScreenTest, NoPicture_ShowFails)
{
    auto splash = std::make_shared<SplashScreen>();
    EXPECT_THROW(splash->Show(), Runtime::ArgumentException);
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

TEST_F(SplashScreenTest, BackKey_EndsTheApplication)
{
    int exits = 0;
    const auto previous = NavigationManager::SetExitApplication([&] { ++exits; });
    auto splash = std::make_shared<SplashScreen>();
    splash->LoadSplash(WriteFilled("splash.png", {90, 160}, Qt::red));
    splash->Show();
    AppWindow().RequestBack();
    Runtime::RunPendingUiActions();
    EXPECT_EQ(exits, 1);
    NavigationManager::SetExitApplication(previous);
}

} // namespace
} // namespace UiTests
