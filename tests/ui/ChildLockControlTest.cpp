/*
 * Drives the child lock popup through scripted random draws. ShowLock builds a lock whose
 * generator returns chosen digits, records each FinishedWith result, and shows the lock as a popup
 * task. The helpers press number buttons and read named text blocks of whichever lock m_current
 * points at, so the same helpers work on the lock that ShowChildLockAsync shows itself. The tests
 * check that the drawn pair must be pressed in order, the 900 ms hold before the result, the clear
 * button, keyboard entry, the close paths, redrawing when shown again, the digit words, and how
 * the static entry point sets child mode.
 */
#include "GateTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"

#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TextBlock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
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
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::XAML::ChildLockControl;
using Veltrix::XAML::ChildLockResult;

// The generator's draws for digit d: (d + 0.5) / 6 lies inside d's sixth of [0, 1).
double Draw(int digit) { return (digit + 0.5) / ChildLockControl::ButtonCount; }

class ChildLockControlTest : public GateTest {
protected:
    // Shows a lock whose generator yields the given digits, over and over (the lock
    // draws when it is built and again when it is shown).
    ChildLockControl& ShowLock(std::vector<int> digits)
    {
        SetDigits(std::move(digits));
        // Draw maps each scripted digit into its sixth of [0, 1). Cycling the list modulo its size
        // gives the same pair each time the lock draws. For {3, 5} the draws run 3, 5, 3, 5, so
        // the solution shown after Present is still 3, 5.
        m_lock = std::make_shared<ChildLockControl>([this] { return Draw(m_digits[m_drawn++ % m_digits.size()]); });
        m_lock->FinishedWith.connect([this](ChildLockResult result) { m_finished.push_back(result); });
        m_current = m_lock.get();
        Present();
        return *m_lock;
    }
    // (Again) as a popup of the page.
    void Present()
    {
        m_closed = false;
        // Holding the task in m_popup keeps the coroutine alive while the popup is up; emplace
        // replaces the task of an earlier showing.
        m_popup.emplace(Popup());
        // Waits for the popup to open before layout and presses, so the buttons have their final
        // sizes.
        Settle(300ms);
        UpdateLayout();
    }
    QCoro::Task<> Popup()
    {
        co_await Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(m_lock, 0, true);
        // Runs only once ShowAsPopupAsync has returned, so m_closed tells that the popup has gone,
        // not merely that a result was chosen.
        m_closed = true;
    }
    // m_childMode stays empty until the lock closes and the call returns, which the tests use to
    // see that the call has finished.
    QCoro::Task<> AskToTurnOver() { m_childMode = co_await ChildLockControl::ShowChildLockAsync(); }
    void Tap(const QQuickItem* item)
    {
        // Lays out first so width and height are current and the click lands in the middle of the
        // item.
        UpdateLayout();
        Click(item, {item->width() / 2, item->height() / 2});
    }
    // The number buttons are named numberButton0 to numberButton5, one for each digit the
    // generator can give.
    void PressDigit(int digit) { Tap(m_current->GetElement<QQuickItem>("numberButton" + std::to_string(digit))); }
    std::string Text(const char* name) const
    {
        return m_current->GetElement<Runtime::Xaml::TextBlock>(name)->Text().toStdString();
    }
    bool ClearShown() const
    {
        return Element::GetVisibility(m_current->GetElement<QQuickItem>("clearButton")) == Visibility::Visible;
    }

    void SetDigits(std::vector<int> digits)
    {
        m_digits = std::move(digits);
        m_drawn = 0;
    }

    std::vector<int> m_digits;
    std::size_t m_drawn = 0;
    std::shared_ptr<ChildLockControl> m_lock;
    ChildLockControl* m_current = nullptr;   // the lock the helpers press on
    std::vector<ChildLockResult> m_finished;
    std::optional<QCoro::Task<>> m_popup;
    bool m_closed = false;
    std::optional<bool> m_childMode;
};

TEST_F(ChildLockControlTest, TwoDigitsInTheNamedOrderPassAndAnyOtherEntryFails)
{
    const struct {
        std::vector<int> drawn;
        std::vector<int> pressed;
        ChildLockResult result;
    } cases[] = {
        {{3, 5}, {3, 5}, ChildLockResult::Success},
        {{2, 2}, {2, 2}, ChildLockResult::Success},   // the same digit twice
        {{2, 4}, {4, 2}, ChildLockResult::Failed},    // right digits, wrong order
        {{0, 5}, {0, 4}, ChildLockResult::Failed},
    };
    for (const auto& c : cases) {
        // Traces the pressed pair so a failure names the case.
        SCOPED_TRACE(::testing::PrintToString(c.pressed));
        m_finished.clear();
        ChildLockControl& lock = ShowLock(c.drawn);
        // Checks that the scripted draw became the lock's first solution digit.
        EXPECT_EQ(lock.Solution()[0], c.drawn[0]);
        EXPECT_EQ(Text("number1text"), ChildLockControl::TextForNumber(c.drawn[0]));
        EXPECT_EQ(Text("number2text"), ChildLockControl::TextForNumber(c.drawn[1]));
        PressDigit(c.pressed[0]);
        PressDigit(c.pressed[1]);
        EXPECT_EQ(lock.Result(), c.result);
        EXPECT_EQ(Text("field1"), std::to_string(c.pressed[0]));
        EXPECT_EQ(Text("field2"), std::to_string(c.pressed[1]));
        EXPECT_FALSE(ClearShown());
        // The outcome stays on screen 900 ms; a press meanwhile adds no third digit.
        PressDigit(1);
        // 899 ms and then 1 ms pin the boundary: no result at 899 ms, exactly one at 900 ms.
        Settle(899ms);
        EXPECT_TRUE(m_finished.empty());
        EXPECT_EQ(lock.PressedNumbers().size(), 2u);
        Settle(1ms);
        EXPECT_EQ(m_finished, std::vector<ChildLockResult>{c.result});
        // A further 600 ms lets the popup finish closing before m_closed and the root popup are
        // checked.
        Settle(600ms);
        EXPECT_TRUE(m_closed);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    }
}

TEST_F(ChildLockControlTest, TheClearButtonShowsAfterOneDigitAndEmptiesTheEntry)
{
    ChildLockControl& lock = ShowLock({1, 2});
    EXPECT_FALSE(ClearShown());
    PressDigit(4);
    EXPECT_EQ(Text("field1"), "4");
    EXPECT_EQ(Text("field2"), "");
    ASSERT_TRUE(ClearShown());
    UpdateLayout();
    // The clear button is found on the lock itself, since it is only tapped once it is visible.
    Tap(lock.GetElement<QQuickItem>("clearButton"));
    EXPECT_EQ(Text("field1"), "");
    EXPECT_FALSE(ClearShown());
    // After clearing, the right pair still passes, so clearing empties the entry without ending
    // the attempt.
    PressDigit(1);
    PressDigit(2);
    EXPECT_EQ(lock.Result(), ChildLockResult::Success);
}

// Digits typed on the main row or the keypad press the number buttons; a held digit
// enters once, and a shortcut or a digit with no button enters nothing.
TEST_F(ChildLockControlTest, TypedDigitsPressTheNumberButtons)
{
    ChildLockControl& lock = ShowLock({3, 5});
    // Each event goes to the native window, as a real key would, followed by 50 ms for the lock to
    // react.
    const auto send = [this](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(&NativeWindow(), &event);
        Settle(50ms);
    };
    // Control+3 is a shortcut and must enter nothing, like the 7 that has no button.
    send(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier, false);
    send(QEvent::KeyRelease, Qt::Key_3, Qt::ControlModifier, false);
    send(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, false);   // no such button
    send(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, false);
    EXPECT_TRUE(lock.PressedNumbers().empty());
    send(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, false);
    // The auto-repeat press of a held 3 must not add a second digit.
    send(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, true);
    send(QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, false);
    EXPECT_EQ(Text("field1"), "3");
    EXPECT_EQ(Text("field2"), "");
    // The keypad 5 counts like the main-row 5 and completes the correct pair.
    send(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, false);
    EXPECT_EQ(Text("field2"), "5");
    EXPECT_EQ(lock.Result(), ChildLockResult::Success);
    // 1500 ms covers the 900 ms hold plus the 600 ms close.
    Settle(1500ms);
    EXPECT_EQ(m_finished, std::vector<ChildLockResult>{ChildLockResult::Success});
    EXPECT_TRUE(m_closed);
}

TEST_F(ChildLockControlTest, TheCloseButtonAndTheBackgroundDismissAndLeaveTheResultUnknown)
{
    for (const char* closer : {"CloseButton", "Background"}) {
        SCOPED_TRACE(closer);
        m_finished.clear();
        ChildLockControl& lock = ShowLock({1, 2});
        PressDigit(1);
        Click(lock.GetElement<QQuickItem>(closer), {5, 5});
        Settle(600ms);
        EXPECT_EQ(m_finished, std::vector<ChildLockResult>{ChildLockResult::Dismissed});
        EXPECT_EQ(lock.Result(), ChildLockResult::Unknown);
        EXPECT_TRUE(m_closed);
    }
}

// A lock passed once and shown again must not read as passed when it is then closed.
TEST_F(ChildLockControlTest, ShownAgainItDrawsNewDigitsAndForgetsTheLastSuccess)
{
    ChildLockControl& lock = ShowLock({3, 5});
    PressDigit(3);
    PressDigit(5);
    Settle(1500ms);
    ASSERT_TRUE(m_closed);
    ASSERT_EQ(lock.Result(), ChildLockResult::Success);

    // Resetting m_drawn makes the next draws start at 0, 4 rather than continuing the old list.
    SetDigits({0, 4});
    Present();
    EXPECT_EQ(lock.Solution(), (std::array<int, 2>{0, 4}));
    EXPECT_EQ(Text("number1text"), ChildLockControl::TextForNumber(0));
    EXPECT_EQ(Text("field1"), "");
    EXPECT_EQ(Text("field2"), "");
    EXPECT_EQ(lock.Result(), ChildLockResult::Unknown);
    // Escape acts as the back key: it closes the lock, and the result stays Unknown, not the
    // earlier Success.
    KeyClick(Qt::Key_Escape);   // the back key
    Settle(600ms);
    EXPECT_TRUE(m_closed);
    EXPECT_EQ(lock.Result(), ChildLockResult::Unknown);
}

TEST_F(ChildLockControlTest, OnlyDigitsZeroToFiveHaveWords)
{
    EXPECT_EQ(ChildLockControl::TextForNumber(0), "zero");
    EXPECT_EQ(ChildLockControl::TextForNumber(5), "five");
    // -1 and 6 lie just outside 0 to 5; ADD_FAILURE is reached only if no exception is thrown.
    for (int wrong : {-1, 6}) {
        try {
            ChildLockControl::TextForNumber(wrong);
            ADD_FAILURE() << wrong;
        } catch (const Runtime::ArgumentException& e) {
            EXPECT_STREQ(e.what(), "Invalid number requested.");
        }
    }
}

// The real lock, drawn from the time: read what it asks for and answer it.
TEST_F(ChildLockControlTest, ShowChildLockAsyncTurnsChildModeOverOnlyWhenPassed)
{
    for (const bool pass : {false, true}) {
        SCOPED_TRACE(pass);
        m_childMode.reset();
        m_popup.emplace(AskToTurnOver());
        Settle(300ms);
        UpdateLayout();
        auto* shown = dynamic_cast<ChildLockControl*>(NavigationManager::RootPopup());
        ASSERT_NE(shown, nullptr);
        m_current = shown;
        // The shown lock draws from the time, so the answer is read from its own solution rather
        // than scripted.
        const auto solution = shown->Solution();
        PressDigit(solution[0]);
        // (solution[1] + 1) % 6 always differs from solution[1], so it fails the lock. For
        // example, 5 becomes 0.
        PressDigit(pass ? solution[1] : (solution[1] + 1) % ChildLockControl::ButtonCount);
        // Waits out the hold and the close, so the awaited call has returned before m_childMode is
        // checked.
        Settle(1500ms);
        ASSERT_TRUE(m_childMode);
        EXPECT_EQ(*m_childMode, pass);
        EXPECT_EQ(ParloraApplicationSettings::IsChildMode(), pass);
    }
}

TEST_F(ChildLockControlTest, Screens)
{
    ShowLock({3, 5});
    // One digit pressed leaves the screenshots showing a filled first field and the clear button.
    PressDigit(3);
    ShootBothSizes("child_lock", [](const QImage& image) { EXPECT_FALSE(image.isNull()); });
}

} // namespace
} // namespace UiTests
