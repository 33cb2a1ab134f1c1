/*
 * Checks the busy indicator as a modal view: repeated showings give one view, a delayed hide
 * removes it only after the delay and a fade, a showing inside the delay keeps it up, the back key
 * closes it without exiting the app, and its ring is drawn. The fixture counts modal presentations
 * through the navigation manager's signal and swaps in an exit hook that counts exits, putting the
 * previous hook back in TearDown. Settle lets the given span of time pass, so timed hides and
 * fades are checked at exact boundaries.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/InfiniteProgressControl.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::InfiniteProgressControl;

class InfiniteProgressControlTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The scoped connection drops this lambda when the fixture is destroyed, so its capture of
        // this does not outlive the test.
        m_presented = NavigationManager::ModalViewPresented.connect([this](QQuickItem*) { ++m_presentations; });
        // SetExitApplication returns the hook it replaces; keeping it lets TearDown put it back.
        m_previousExit = NavigationManager::SetExitApplication([this] { ++m_exits; });
    }
    void TearDown() override
    {
        // Restored before the base TearDown so the counting lambda, which captures this, is not
        // left installed.
        NavigationManager::SetExitApplication(m_previousExit);
        DialogTest::TearDown();
    }

    // A fresh indicator for each test; RootPopup is compared with its raw pointer.
    std::shared_ptr<InfiniteProgressControl> m_busy = std::make_shared<InfiniteProgressControl>();
    int m_presentations = 0;
    int m_exits = 0;
    boost::signals2::scoped_connection m_presented;
    std::function<void()> m_previousExit;
};

TEST_F(InfiniteProgressControlTest, ShownTwice_OneView_HiddenAfterDelayAndFade)
{
    m_busy->Show();
    m_busy->Show();
    EXPECT_EQ(m_presentations, 1);
    EXPECT_EQ(NavigationManager::RootPopup(), m_busy.get());
    m_busy->Hide(500);
    // Hide(500) followed by 799 ms still shows it and 1 ms more removes it: the 500 ms delay plus
    // the fade comes to exactly 800 ms.
    Settle(799ms);
    EXPECT_EQ(NavigationManager::RootPopup(), m_busy.get());
    Settle(1ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(InfiniteProgressControlTest, ShownAgainInsideTheHideDelay_StaysAsOneView)
{
    m_busy->Show();
    m_busy->Hide(500);
    Settle(200ms);
    m_busy->Show();
    // 2000 ms is far past the 500 ms delay plus fade, so a hide timer still armed from before
    // would have removed the view by now.
    Settle(2000ms);
    EXPECT_EQ(NavigationManager::RootPopup(), m_busy.get()) << "the pending hide left the new showing alone";
    EXPECT_EQ(m_presentations, 1);
    EXPECT_TRUE(m_busy->IsVisible());
    m_busy->Hide(0);
    // Hide(0) has no delay, so 300 ms covers only the fade.
    Settle(300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

// The back key closes the wait (its owner hears it), never the app; under a view above
// it the key is that view's.
TEST_F(InfiniteProgressControlTest, BackKey_ClosesTheWaitOnTop_NeverTheApp)
{
    int closed = 0;
    const boost::signals2::scoped_connection heard = m_busy->ClosedByBackKey.connect([&] { ++closed; });
    m_busy->Show();
    auto above = std::make_shared<QQuickItem>();
    NavigationManager::ShowAsModal(above);

    // Both back requests are expected to be handled, so neither falls through to the app's exit
    // hook.
    EXPECT_TRUE(AppWindow().RequestBack());
    // The checks read state only after the pending UI actions have run.
    Runtime::RunPendingUiActions();
    EXPECT_EQ(closed, 0) << "the view above took the key";
    EXPECT_EQ(NavigationManager::RootPopup(), m_busy.get());

    EXPECT_TRUE(AppWindow().RequestBack());
    Runtime::RunPendingUiActions();
    EXPECT_EQ(closed, 1);
    // The indicator is no longer visible right after the key, yet it stays the root popup until
    // its fade ends, hence the 300 ms settle.
    EXPECT_FALSE(m_busy->IsVisible());
    Settle(300ms);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    EXPECT_EQ(m_exits, 0);
}

TEST_F(InfiniteProgressControlTest, Screenshots)
{
    ASSERT_TRUE(UseGeneratedTheme());
    m_busy->Show();
    Settle(300ms);
    // The ring is drawn in full at once, light on the dimmed page.
    ShootBothSizes("busy_indicator", [](const QImage& shot) {
        const QPoint centre = shot.rect().center();
        int light = 0;
        // Counts pixels with lightness above 200 in a 100 by 100 square about the centre (10000
        // pixels); more than 100 light ones, over 1 percent, means the ring was drawn.
        for (int y = centre.y() - 50; y < centre.y() + 50; ++y)
            for (int x = centre.x() - 50; x < centre.x() + 50; ++x)
                light += QColor(shot.pixel(x, y)).lightness() > 200;
        EXPECT_GT(light, 100) << "the ring is missing or faint";
    });
}

} // namespace
} // namespace UiTests
