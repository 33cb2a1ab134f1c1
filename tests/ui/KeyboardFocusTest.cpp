// The keyboard on the app's own views: Tab and Shift+Tab go round the top pop-up's
// buttons with a frame on the focused one, Return, Enter and Space press it once, and no
// key reaches a button under the pop-up. Driven with key events on the window.

#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/KeyboardFocus.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::KeyboardFocus;
using Veltrix::Navigation::NavigationManager;
using Veltrix::UI::NinePatchButton;
using Veltrix::XAML::DialogControl;

class KeyboardFocusTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        NativeWindow().requestActivate();
        // A button of the page, which the dialog covers.
        m_pageButton = std::make_shared<NinePatchButton>();
        m_pageButton->setSize({120, 60});
        m_pageButton->SetText("Page");
        m_pageButton->Pressed.connect([this](NinePatchButton*, auto&) { ++m_pagePresses; });
        Element::AppendChild(NavigationManager::CurrentPage(), m_pageButton);
        UpdateLayout();
    }
    // A dialog left open would answer into a later test.
    void TearDown() override
    {
        if (m_task && !m_answer) {
            AppWindow().RequestBack();
            Settle(300ms);
        }
        DialogTest::TearDown();
    }

    DialogControl* Ask()
    {
        m_answer.reset();
        m_task.emplace(Answer());
        Settle(300ms);
        UpdateLayout();
        return dynamic_cast<DialogControl*>(NavigationManager::RootPopup());
    }
    QCoro::Task<> Answer() { m_answer = co_await DialogControl::ShowAsync("Title", "Message", {"Yes", "No"}, true, false); }
    static QQuickItem* Button(DialogControl& dialog, int index)
    {
        return Element::Children(dialog.GetElement<QQuickItem>("ButtonsGridPlaceholderElement")).at(static_cast<std::size_t>(index));
    }
    QQuickItem* Focused() { return NativeWindow().activeFocusItem(); }
    KeyboardFocus& Focus() { return *KeyboardFocus::Of(NativeWindow()); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&NativeWindow(), key, modifiers);
        Settle(300ms);
    }
    void SendKey(Qt::Key key, bool autoRepeat, QEvent::Type type = QEvent::KeyPress,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        event.setTimestamp(m_time += 100);
        QCoreApplication::sendEvent(&NativeWindow(), &event);
        Settle(300ms);
    }

    // A release and a press of the same time: how an X server repeats a held key.
    void ServerRepeat(Qt::Key key)
    {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        release.setTimestamp(m_time += 100);
        press.setTimestamp(m_time);
        QCoreApplication::sendEvent(&NativeWindow(), &release);
        QCoreApplication::sendEvent(&NativeWindow(), &press);
        Settle(300ms);
    }

    std::shared_ptr<NinePatchButton> m_pageButton;
    int m_pagePresses = 0;
    quint64 m_time = 1000;
    std::optional<QCoro::Task<>> m_task;
    std::optional<std::int32_t> m_answer;
};

TEST_F(KeyboardFocusTest, TabGoesRoundTheTopPopupsButtonsOnly_ShiftTabBack_WithAFrameOnTheFocusedOne)
{
    auto* dialog = Ask();
    ASSERT_NE(dialog, nullptr);
    QQuickItem* close = dialog->GetElement<QQuickItem>("CloseButtonElement");
    const std::vector<QQuickItem*> round{Button(*dialog, 0), Button(*dialog, 1), close, Button(*dialog, 0)};
    for (QQuickItem* expected : round) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(Focused(), expected);
        ASSERT_TRUE(Focus().Frame()->isVisible());
        const QRectF frame = Focus().Frame()->mapRectToScene(QRectF(QPointF(), Focus().Frame()->size()));
        EXPECT_TRUE(frame.contains(expected->mapRectToScene(QRectF(QPointF(), expected->size()))));
    }
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), close);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), Button(*dialog, 1));
    SaveScreenshot("keyboard_focus_dialog");

    // A pointer press ends showing the keyboard's focus; the dialog is still unanswered.
    Click(NavigationManager::CurrentPage(), {5, 5});
    Settle(50ms);
    EXPECT_FALSE(Focus().Frame()->isVisible());
    EXPECT_FALSE(m_answer);
}

// Each activation key answers with the focused button, as a click on it does.
TEST_F(KeyboardFocusTest, ReturnEnterSpace_PressTheFocusedButtonOnce)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        auto* dialog = Ask();
        ASSERT_NE(dialog, nullptr);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        Key(key);
        ASSERT_TRUE(m_answer);
        EXPECT_EQ(*m_answer, 1);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    }
    EXPECT_EQ(m_pagePresses, 0);
}

// A held key's repeats press nothing (an answer or a purchase is given once); Escape with
// a button focused closes the dialog as its close button does, never pressing that button.
TEST_F(KeyboardFocusTest, HeldKeyRepeatsPressNothing_EscapeClosesUnanswered)
{
    auto* dialog = Ask();
    ASSERT_NE(dialog, nullptr);
    Key(Qt::Key_Tab);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
        SendKey(key, true);
    EXPECT_FALSE(m_answer);
    ASSERT_EQ(NavigationManager::RootPopup(), dialog);

    Key(Qt::Key_Escape);
    ASSERT_TRUE(m_answer);
    EXPECT_EQ(*m_answer, -1);
}

// An X server's repeats of a held key that Qt did not mark as repeats (presses with no
// release between, or a release and a press of one time) press nothing either; the key
// presses again once it was let go.
TEST_F(KeyboardFocusTest, PressesWithNoReleaseBetween_PressOnce)
{
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), m_pageButton.get());
    for (int press = 0; press < 3; ++press)
        SendKey(Qt::Key_Return, false);
    EXPECT_EQ(m_pagePresses, 1);
    SendKey(Qt::Key_Return, false, QEvent::KeyRelease);
    SendKey(Qt::Key_Return, false);
    EXPECT_EQ(m_pagePresses, 2);

    ServerRepeat(Qt::Key_Return);
    EXPECT_EQ(m_pagePresses, 2);
}

// The page's button had the focus when the dialog opened: no key reaches it under the
// dialog, and with no button of the dialog focused, Return presses nothing.
TEST_F(KeyboardFocusTest, KeysNeverReachAButtonUnderThePopup)
{
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), m_pageButton.get());
    Key(Qt::Key_Return);
    ASSERT_EQ(m_pagePresses, 1) << "the page's own button is pressed while nothing covers it";

    auto* dialog = Ask();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(Focused(), m_pageButton.get());
    EXPECT_FALSE(Focus().Frame()->isVisible());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
        Key(key);
    EXPECT_EQ(m_pagePresses, 1);
    EXPECT_FALSE(m_answer);
    ASSERT_EQ(NavigationManager::RootPopup(), dialog);
    Key(Qt::Key_Escape);
    EXPECT_EQ(m_answer, -1);
}

// A key an item names presses it as a click does, with no modifier but Shift or the
// keypad's, and only while a pointer could press it and no text field or Qt Quick control
// has the keys.
TEST_F(KeyboardFocusTest, ANamedKeyPressesItsItem_OnlyWhenAPointerCould)
{
    KeyboardFocus::SetKey(*m_pageButton, Qt::Key_1, KeyboardFocus::Held::PressesOnce);
    const auto make = [](const char* markup) {
        std::unique_ptr<QObject> made = Runtime::Xaml::Markup::CreateInline(markup);
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(made.release()));
        item->setParentItem(NavigationManager::CurrentPage());
        item->setY(100);
        return item;
    };
    const std::unique_ptr<QQuickItem> field = make("import QtQuick\nTextInput { width: 100; height: 30 }\n");
    const std::unique_ptr<QQuickItem> control = make("import QtQuick.Controls.Basic\nSlider { width: 100; height: 30 }\n");
    const struct {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> arrange;
        int presses;
    } cases[] = {
        {"plain", Qt::NoModifier, nullptr, 1},
        {"on the keypad", Qt::KeypadModifier, nullptr, 1},
        {"with Ctrl", Qt::ControlModifier, nullptr, 0},
        {"with Alt", Qt::AltModifier, nullptr, 0},
        {"hidden", Qt::NoModifier, [&] { m_pageButton->setVisible(false); }, 0},
        {"faded out", Qt::NoModifier, [&] { m_pageButton->setOpacity(0); }, 0},
        {"a text field has the focus", Qt::NoModifier, [&] { field->forceActiveFocus(); }, 0},
        {"a Qt Quick control has the focus", Qt::NoModifier, [&] { control->forceActiveFocus(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pageButton->setVisible(true);
        m_pageButton->setOpacity(1);
        field->setFocus(false);
        control->setFocus(false);
        if (c.arrange)
            c.arrange();
        m_pagePresses = 0;
        SendKey(Qt::Key_1, false, QEvent::KeyPress, c.modifiers);
        SendKey(Qt::Key_1, false, QEvent::KeyRelease, c.modifiers);
        EXPECT_EQ(m_pagePresses, c.presses);
    }
    field->setFocus(false);
    control->setFocus(false);

    m_pagePresses = 0;
    auto* dialog = Ask();
    ASSERT_NE(dialog, nullptr);
    Key(Qt::Key_1);
    EXPECT_EQ(m_pagePresses, 0) << "the key reached the page's button under the dialog";
    Key(Qt::Key_Escape);
}

// Held, a key that presses once presses once, however the held key's repeats come (marked
// as repeats, presses with no release between, or a release and a press of one time); one
// that steps on presses with each repeat.
TEST_F(KeyboardFocusTest, ANamedKeyHeld_PressesOnceOrStepsOn)
{
    enum class Repeats { Marked, WithoutRelease, ReleasedAtOneTime };
    const auto hold = [this](Repeats repeats) {
        SendKey(Qt::Key_Down, false);
        for (int repeat = 0; repeat < 2; ++repeat) {
            if (repeats == Repeats::Marked) {
                SendKey(Qt::Key_Down, true);
            } else if (repeats == Repeats::WithoutRelease) {
                SendKey(Qt::Key_Down, false);
            } else {
                ServerRepeat(Qt::Key_Down);
            }
        }
        SendKey(Qt::Key_Down, false, QEvent::KeyRelease);
    };
    for (const auto held : {KeyboardFocus::Held::PressesOnce, KeyboardFocus::Held::StepsOn}) {
        KeyboardFocus::SetKey(*m_pageButton, Qt::Key_Down, held);
        for (const auto repeats : {Repeats::Marked, Repeats::WithoutRelease, Repeats::ReleasedAtOneTime}) {
            SCOPED_TRACE(::testing::Message() << (held == KeyboardFocus::Held::StepsOn ? "steps on, " : "presses once, ")
                                              << static_cast<int>(repeats));
            m_pagePresses = 0;
            hold(repeats);
            EXPECT_EQ(m_pagePresses, held == KeyboardFocus::Held::StepsOn ? 3 : 1);
        }
    }
}

} // namespace
} // namespace UiTests
