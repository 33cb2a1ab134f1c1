/*
 * Tests for the age question popup. It shows a column of years, and the row the user picks decides
 * Passed or Failed. The tests cover the arrows and keys that move the column, the stored answer
 * that AcquireUserAgeAsync returns without asking, the grid hook that decides whether to ask, the
 * close button, the privacy link and screenshots. SetUp clears the stored answer, fixes the wall
 * clock and installs a recording event tracker. Most tests build a gate with ShowGate. The acquire
 * tests instead start AcquireUserAgeAsync and find the gate as the root popup.
 */
#include "GateTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"

#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/xaml/Element.h"
#include "tests/support/RecordingEventTracker.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::AgeGateControl;
using Veltrix::XAML::AgeGateResult;

// The results as plain ints, the form that the stored setting and m_acquired hold, so they compare
// directly with Result() and with each other.
constexpr int Passed = static_cast<int>(AgeGateResult::Passed);
constexpr int Failed = static_cast<int>(AgeGateResult::Failed);
constexpr int Unknown = static_cast<int>(AgeGateResult::Unknown);

class AgeGateControlTest : public GateTest {
protected:
    void SetUp() override
    {
        GateTest::SetUp();
        // Each test starts unasked. An answer left by an earlier test would otherwise come
        // straight back without the gate being shown (see AStoredAnswerIsReturnedWithoutAsking).
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(AgeGateControl::SettingKey, Unknown).Clear();
        // Mid-2026 in every time zone.
        Clock().SetWallTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(1781524800000)));
        Veltrix::Parlora::Events::EventTracker::SetInstance(m_tracker);
        // The hook reads m_gridAsks at each call, so a test can set it to false after SetUp has
        // run.
        AgeGateControl::SetGridAsksForAgeGate([this] { return m_gridAsks; });
    }
    void TearDown() override
    {
        // The gate is released before the hooks are cleared and before the base fixture tears the
        // window down.
        m_gate.reset();
        AgeGateControl::SetGridAsksForAgeGate(nullptr);
        Veltrix::Parlora::Events::EventTracker::SetInstance(nullptr);
        GateTest::TearDown();
    }

    // Shows a gate as a popup and lets it set up its column.
    AgeGateControl& ShowGate(bool preventCancel = false, bool waitForColumn = true)
    {
        // Each call makes a fresh gate and zeroes the count, so a loop over cases sees only the
        // Finished signals of its own gate.
        m_gate = std::make_shared<AgeGateControl>(preventCancel);
        m_finished = 0;
        m_gate->Finished.connect([this] { ++m_finished; });
        // The popup's task is kept so the coroutine lives on after ShowGate returns. Emplace
        // replaces the task from an earlier call in the same test.
        m_popup.emplace(Popup());
        Runtime::RunPendingUiActions();
        UpdateLayout();
        // False leaves the column unready, for the test of OK before set-up.
        if (waitForColumn)
            SetUpColumn();
        return *m_gate;
    }
    void SetUpColumn()
    {
        // After these two settles, each followed by a layout pass, IsScrollerReady holds (the
        // first test asserts it). Without them it does not.
        Settle(300ms);
        UpdateLayout();
        Settle(100ms);
        UpdateLayout();
    }
    QCoro::Task<> Popup() { co_await Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(m_gate, 0, true); }
    // m_acquired stays empty until the await completes, which the tests check after the gate has
    // closed.
    QCoro::Task<> Acquire(bool preventCancel) { m_acquired = co_await AgeGateControl::AcquireUserAgeAsync(preventCancel); }

    void Tap(const QQuickItem* item)
    {
        // Lays out first so the item's size and place are current. The click lands at its centre:
        // a 100x40 button is clicked at (50, 20).
        UpdateLayout();
        Click(item, {item->width() / 2, item->height() / 2});
    }
    QQuickItem* Part(AgeGateControl& gate, const char* name) { return gate.GetElement<QQuickItem>(name); }
    // Holds an arrow down for `held`, then lets go; the column comes to rest.
    void HoldArrow(AgeGateControl& gate, const char* arrow, std::chrono::milliseconds held)
    {
        // A 0 ms hold is a tap, which moves one row. The 200 ms after release let the column come
        // to rest before the selection is read.
        QQuickItem* item = Part(gate, arrow);
        Press(item, {item->width() / 2, item->height() / 2});
        Settle(held);
        Release(item, {item->width() / 2, item->height() / 2});
        Settle(200ms);
    }
    static void Store(int value)
    {
        // Writes under the same key and default the gate reads, as if the user had answered
        // before.
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(AgeGateControl::SettingKey, Unknown).SetValue(value);
    }

    std::shared_ptr<Tests::RecordingEventTracker> m_tracker = std::make_shared<Tests::RecordingEventTracker>();
    std::shared_ptr<AgeGateControl> m_gate;
    // Keeps the popup coroutine alive between ShowGate and the end of the test.
    std::optional<QCoro::Task<>> m_popup;
    std::optional<std::int32_t> m_acquired;
    bool m_gridAsks = true;
    int m_finished = 0;
};

// Row 0 is empty, then 2026 down to 1900 (127 years), the separator and a last empty row: 130
// rows. 2013 sits at 14, so the separator at 15 splits 2013 (Failed) from 2012 (Passed).
TEST_F(AgeGateControlTest, TheColumnRunsFromThisYearTo1900WithTheSeparatorAfterTheThirteenthYear)
{
    AgeGateControl& gate = ShowGate();
    const auto years = gate.YearTexts();
    ASSERT_EQ(years.size(), static_cast<std::size_t>(2026 - 1900 + 4));
    EXPECT_EQ(years.front(), "");
    EXPECT_EQ(years[1], "2026");
    EXPECT_EQ(years[14], "2013");
    EXPECT_EQ(years[15], "---");
    EXPECT_EQ(years[16], "2012");
    EXPECT_EQ(years[years.size() - 2], "1900");
    EXPECT_EQ(years.back(), "");
    // It opens on the separator, which is no answer.
    ASSERT_TRUE(gate.IsScrollerReady());
    EXPECT_EQ(gate.SelectedText(), "---");
    // OK on the separator neither finishes the gate nor sets a result.
    Tap(Part(gate, "OkButton"));
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(gate.Result(), Unknown);
}

// A tap on an arrow moves one row; a hold scrolls on and stops at the ends, where the
// empty end rows let the first and the last year reach the middle.
TEST_F(AgeGateControlTest, ArrowsChooseTheYearAndTheYearDecides)
{
    // Each case starts from the separator on a new gate. A 3000 ms hold gives 55 ticks plus one on
    // release, past the 14 rows up to 2026, and stops there. A 10000 ms hold gives 195 plus one,
    // past the 113 rows down to 1900.
    const struct {
        const char* arrow;
        std::chrono::milliseconds held;
        const char* year;
        int result;
    } cases[] = {
        {"ArrowUp", 0ms, "2013", Failed},
        {"ArrowDown", 0ms, "2012", Passed},
        {"ArrowUp", 3000ms, "2026", Failed},
        {"ArrowDown", 10000ms, "1900", Passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        AgeGateControl& gate = ShowGate();
        HoldArrow(gate, c.arrow, c.held);
        EXPECT_EQ(gate.SelectedText(), c.year);
        // The second OK must raise no second Finished and must not change the result.
        Tap(Part(gate, "OkButton"));
        Tap(Part(gate, "OkButton"));
        EXPECT_EQ(m_finished, 1) << "a second OK does nothing";
        EXPECT_EQ(gate.Result(), c.result);
        Settle(600ms);
    }
}

// Held, the arrow waits 250 ms, then scrolls a row per 50 ms tick; letting go adds one.
TEST_F(AgeGateControlTest, HoldingAnArrowScrollsAfter250MsAndThenOneRowPerTick)
{
    AgeGateControl& gate = ShowGate();
    QQuickItem* down = Part(gate, "ArrowDown");
    // At 249 ms nothing has moved. At 250 ms the first row comes (2012). Another 150 ms is three
    // ticks, down to 2009. Releasing adds one, 2008.
    Press(down, {10, 10});
    Settle(249ms);
    EXPECT_EQ(gate.SelectedText(), "---");
    Settle(1ms);
    EXPECT_EQ(gate.SelectedText(), "2012");
    Settle(150ms);
    EXPECT_EQ(gate.SelectedText(), "2009");
    Release(down, {10, 10});
    Settle(200ms);
    EXPECT_EQ(gate.SelectedText(), "2008");
}

// Up and Down step the column as taps on its arrows do, and a held key's repeats step on.
TEST_F(AgeGateControlTest, UpAndDownKeysStepTheYears)
{
    AgeGateControl& gate = ShowGate();
    // Sends the press and the release straight to the window, with the autorepeat flag as given,
    // then settles so the column can move.
    const auto key = [this](Qt::Key key, bool repeat) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&NativeWindow(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&NativeWindow(), &release);
        Settle(200ms);
    };
    key(Qt::Key_Down, false);
    EXPECT_EQ(gate.SelectedText(), "2012");
    // Each repeat steps as well: two of them take 2012 to 2010.
    key(Qt::Key_Down, true);
    key(Qt::Key_Down, true);
    EXPECT_EQ(gate.SelectedText(), "2010");
    // Up steps back to 2011, still below the separator, so OK gives Passed.
    key(Qt::Key_Up, false);
    EXPECT_EQ(gate.SelectedText(), "2011");
    Tap(Part(gate, "OkButton"));
    EXPECT_EQ(gate.Result(), Passed);
}

// OK before the column is set up must not answer for the user (the middle row would read
// this year, a failure).
TEST_F(AgeGateControlTest, OkBeforeTheColumnIsSetUpTakesNoAnswer)
{
    // Without the column set-up, the selection is empty and neither the arrow nor OK has anything
    // to act on.
    AgeGateControl& gate = ShowGate(false, false);
    ASSERT_FALSE(gate.IsScrollerReady());
    EXPECT_EQ(gate.SelectedText(), "");
    Tap(Part(gate, "ArrowUp"));   // nothing to scroll yet
    Tap(Part(gate, "OkButton"));
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(gate.Result(), Unknown);
    // Once set up, the same button answers.
    SetUpColumn();
    // One row down from the separator is 2012, so this OK gives Passed.
    HoldArrow(gate, "ArrowDown", 0ms);
    Tap(Part(gate, "OkButton"));
    EXPECT_EQ(m_finished, 1);
    EXPECT_EQ(gate.Result(), Passed);
}

TEST_F(AgeGateControlTest, AStoredAnswerIsReturnedWithoutAsking)
{
    // Each stored answer comes straight back with no popup. The tracker sees no event in the whole
    // loop.
    for (const int stored : {Failed, Passed}) {
        Store(stored);
        m_acquired.reset();
        auto task = Acquire(false);
        Runtime::RunPendingUiActions();
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
        ASSERT_TRUE(m_acquired);
        EXPECT_EQ(*m_acquired, stored);
    }
    EXPECT_TRUE(m_tracker->Events().empty());
}

TEST_F(AgeGateControlTest, WithoutTheGridsAskingSharingIsAllowedAndNothingStored)
{
    // With the grid not asking and cancel allowed, Passed comes back at once, no popup is shown
    // and the setting stays Unknown.
    m_gridAsks = false;
    auto task = Acquire(false);
    Runtime::RunPendingUiActions();
    ASSERT_TRUE(m_acquired);
    EXPECT_EQ(*m_acquired, Passed);
    EXPECT_EQ(AgeGateControl::CurrentAgeGateResult(), Unknown);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

TEST_F(AgeGateControlTest, ClosedWithoutAnswerStoresUnknownAndAsksAgain)
{
    auto task = Acquire(false);
    SetUpColumn();
    // The gate that AcquireUserAgeAsync shows is the root popup.
    auto* gate = dynamic_cast<AgeGateControl*>(NavigationManager::RootPopup());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Element::GetVisibility(Part(*gate, "CloseButton")), Visibility::Visible);
    Tap(Part(*gate, "CloseButton"));
    Settle(600ms);
    ASSERT_TRUE(m_acquired);
    EXPECT_EQ(*m_acquired, Unknown);
    EXPECT_EQ(AgeGateControl::CurrentAgeGateResult(), Unknown);
    // The question event comes first, then the sharing answer "no" for a close without an answer.
    const auto events = m_tracker->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventId, "sharing-question");
    EXPECT_EQ(events[1].eventId, "sharing-enabled");
    EXPECT_EQ(events[1].param1, "no");
}

// The start-up question: no close button, the grid not consulted; the answer is stored.
TEST_F(AgeGateControlTest, PreventCancelAsksEvenWithoutTheGridAndStoresTheAnswer)
{
    // preventCancel asks even though the grid says no.
    m_gridAsks = false;
    auto task = Acquire(true);
    SetUpColumn();
    auto* gate = dynamic_cast<AgeGateControl*>(NavigationManager::RootPopup());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Element::GetVisibility(Part(*gate, "CloseButton")), Visibility::Collapsed);
    HoldArrow(*gate, "ArrowDown", 0ms);
    Tap(Part(*gate, "OkButton"));
    Settle(600ms);
    ASSERT_TRUE(m_acquired);
    EXPECT_EQ(*m_acquired, Passed);
    EXPECT_EQ(AgeGateControl::CurrentAgeGateResult(), Passed);
    EXPECT_EQ(m_tracker->Events().back().param1, "yes");
}

// The privacy link is drawn only where the maker's site is configured, and opens its page.
TEST_F(AgeGateControlTest, ThePrivacyLinkShowsAndOpensTheMakersPageOnlyWhenOneIsSet)
{
    std::vector<std::string> opened;
    // The opener records each URL instead of opening it, and reports success.
    Veltrix::WinUtils::Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    TestSupport::ScopedEnvironment environment;
    // First with no site and then with one. Only the second draws the link, and the tap on the
    // hidden link opens nothing, so exactly one URL is opened: the site with privacy-policy/
    // appended.
    for (const char* site : {"", "https://maker.example/"}) {
        SCOPED_TRACE(site);
        environment.Set("MIMBLET_MAKER_SITE_URL", site);
        // Reloads so the gate built next reads the new variable.
        Veltrix::Core::ServiceSettings::Reload();
        AgeGateControl& gate = ShowGate();
        QQuickItem* link = Part(gate, "PrivacyPolicyButtonElement");
        EXPECT_EQ(Element::GetVisibility(link) == Visibility::Visible, *site != '\0');
        Tap(link);
        Settle(600ms);
    }
    // Puts the variable back and reloads, so later tests see the settings they began with.
    environment.Restore();
    Veltrix::Core::ServiceSettings::Reload();
    Veltrix::WinUtils::Launcher::SetOpener(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example/privacy-policy/"});
    EXPECT_EQ(m_finished, 0) << "the link is no answer";
}

TEST_F(AgeGateControlTest, Screens)
{
    ShowGate();
    // Checks only that each shot exists.
    ShootBothSizes("age_gate", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
}

} // namespace
} // namespace UiTests
