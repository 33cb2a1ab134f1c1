/*
 * Exercises the dialog through its static ShowAsync. Ask starts a coroutine that awaits the
 * dialog, lets the popup open, and returns the shown dialog from the navigation root; m_answer
 * receives the returned index once it closes. The tests check the button columns, that only the
 * first press answers, that close and back answer -1, that empty title and message collapse, the
 * phone or desktop cutoff, the themed button font, and that long messages wrap and fit each window
 * size. Closed waits out the closing and checks that an answer arrived and no popup remains.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "appframework/StorageNotices.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/Window.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::UI::NinePatchButton;
using Veltrix::XAML::DialogControl;
using Strings = std::vector<std::string>;

class DialogControlTest : public DialogTest {
protected:
    DialogControl* Ask(const std::string& title, const std::string& message, Strings texts, bool close = true)
    {
        // Cleared first, so Closed can tell that this dialog, not an earlier one, answered.
        m_answer.reset();
        m_task.emplace(Answer(title, message, std::move(texts), close));
        // Runs the queued show before waiting 300 ms for the popup to open.
        Runtime::RunPendingUiActions();
        Settle(300ms);
        UpdateLayout();
        // Gives nullptr when the root popup is not a DialogControl, which each test asserts
        // against.
        return dynamic_cast<DialogControl*>(NavigationManager::RootPopup());
    }
    QCoro::Task<> Answer(std::string title, std::string message, Strings texts, bool close)
    {
        m_answer = co_await DialogControl::ShowAsync(std::move(title), std::move(message), std::move(texts), close, false);
    }
    static std::vector<NinePatchButton*> Buttons(DialogControl& dialog)
    {
        std::vector<NinePatchButton*> buttons;
        // The buttons are the children of the placeholder grid, in column order; any child that is
        // not a NinePatchButton appears as nullptr.
        for (auto* child : Element::Children(dialog.GetElement<QQuickItem>("ButtonsGridPlaceholderElement")))
            buttons.push_back(dynamic_cast<NinePatchButton*>(child));
        return buttons;
    }
    void Tap(const QQuickItem* item) { Click(item, {item->width() / 2, item->height() / 2}); }
    void Closed()
    {
        Settle(300ms);
        // A failed ASSERT here ends only Closed, not the calling test.
        ASSERT_TRUE(m_answer);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    }

    std::optional<QCoro::Task<>> m_task;
    std::optional<std::int32_t> m_answer;
};

TEST_F(DialogControlTest, ThreeEqualColumns_TheThirdAnswers2_AndTheFirstPressWins)
{
    // The message holds a literal backslash and n, which the dialog removes along with the space
    // after it.
    auto* dialog = Ask("Reminder", "Remind me\\n daily?", {"Yes", "Later", "No"});
    ASSERT_NE(dialog, nullptr);
    const auto buttons = Buttons(*dialog);
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Runtime::Xaml::Grid::GetColumn(buttons[i]), i);
    EXPECT_DOUBLE_EQ(buttons[0]->width(), buttons[2]->width());
    EXPECT_EQ(dialog->Message(), "Remind me daily?") << "backslash-n removed";
    // The title is shown upper-cased.
    EXPECT_EQ(dialog->Title(), "REMINDER");

    int finished = 0;
    dialog->Finished.connect([&] { ++finished; });
    Tap(buttons[2]);
    Tap(buttons[0]);
    Tap(dialog->GetElement<QQuickItem>("CloseButtonElement"));
    // The later tap on the first button and the tap on close add no second Finished and do not
    // change the answer.
    EXPECT_EQ(finished, 1);
    Closed();
    // The answer is the zero-based index of the pressed button, so the third gives 2.
    EXPECT_EQ(*m_answer, 2);
}

TEST_F(DialogControlTest, CloseButtonOrBackKey_AnswersMinusOne)
{
    for (const bool back : {false, true}) {
        auto* dialog = Ask("Title", "", {"OK"});
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ShowCloseButton());
        if (back)
            AppWindow().RequestBack();
        else
            Tap(dialog->GetElement<QQuickItem>("CloseButtonElement"));
        Closed();
        EXPECT_EQ(*m_answer, -1) << back;
    }
}

TEST_F(DialogControlTest, TitleAndMessage_CollapsedWhenEmpty)
{
    // Built directly and never shown, since only the element visibilities are checked.
    DialogControl dialog;
    dialog.SetTitle("");
    dialog.SetMessage("");
    EXPECT_EQ(Element::GetVisibility(dialog.GetElement<QQuickItem>("TitleElement")), Visibility::Collapsed);
    EXPECT_EQ(Element::GetVisibility(dialog.GetElement<QQuickItem>("MessageElement")), Visibility::Collapsed);
    dialog.SetShowCloseButton(false);
    EXPECT_FALSE(dialog.ShowCloseButton());
}

TEST_F(DialogControlTest, DeviceType_StrictlyBelow450By700IsPhone)
{
    struct Case {
        double width, height;
        const char* type;
    };
    // Either side below its limit makes a phone: width 449 or height 699 do, and 450 x 700 exactly
    // is a desktop.
    for (const auto& [width, height, type] : {Case{449, 2000, "phone"}, Case{2000, 699, "phone"}, Case{450, 700, "desktop"},
                                              Case{1280, 800, "desktop"}})
        EXPECT_STREQ(DialogControl::DeviceTypeFor(width, height), type) << width << "x" << height;
}

// The theme's button font is a font file of the package: the buttons draw their text in
// the family that file holds, not in the application's default face.
TEST_F(DialogControlTest, ThemeFontAddress_ReachesTheButtonText)
{
    ASSERT_TRUE(UseGeneratedTheme());
    auto* dialog = Ask("Reminder", "Daily?", {"Yes"});
    ASSERT_NE(dialog, nullptr);
    // The NinePatchButton draws its label in a child item named text, whose font is read.
    auto* text = Buttons(*dialog).at(0)->findChild<QQuickItem*>("text");
    ASSERT_NE(text, nullptr);
    const QString family = text->property("font").value<QFont>().family();
    // The family comes from the font file at the theme's ExtraBold address.
    const QString themed = Runtime::Xaml::FontFamily::Instance().family(
        QString::fromStdString(Veltrix::UI::Themes::UITheme::Values().ExtraBold));
    EXPECT_EQ(family, themed);
    // Also requires the family to differ from the default, so the check cannot pass by chance.
    EXPECT_NE(family, QGuiApplication::font().family());
    // Closes the dialog so no popup is left for the next test.
    AppWindow().RequestBack();
    Settle(300ms);
}

TEST_F(DialogControlTest, Screenshots_ThreeButtons)
{
    ASSERT_TRUE(UseGeneratedTheme());
    Ask("Daily reminder", "Shall I remind you to come and play every day?", {"Yes", "Later", "No"});
    ShootBothSizes("dialog_control", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();
    Settle(300ms);
}

// A long message, a long path without spaces in it included, wraps at the dialog's width
// (anywhere inside a word that does not fit) and the dialog grows to hold it: the text
// keeps its size (but in the smallest window the app allows, where the body is taller
// than the window), every line of it and the button lie inside the window.
TEST_F(DialogControlTest, LongMessage_WrapsAtFullSize_AndFitsTheWindowWithItsButton)
{
    using Veltrix::Core::StorageNotices;
    ASSERT_TRUE(UseGeneratedTheme());
    // Ninety letters with no space force the wrap to break inside a word.
    const std::string longName(90, 'x');
    struct Case {
        const char* name;
        std::string title, message;
    };
    const Case cases[] = {
        {"unsaved", "Progress not saved",
         StorageNotices::UnsavedProgressMessage("/home/someone/.local/share/Mimblet/LocalState")},
        {"damaged", "Saved data damaged",
         StorageNotices::DamagedStoreMessage("/home/someone/.local/share/Mimblet/LocalState/settings.db.damaged-" + longName)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown without a close button, so only the message and the OK button take space.
        auto* dialog = Ask(c.title, c.message, {"OK"}, false);
        ASSERT_NE(dialog, nullptr);
        auto* message = dialog->GetElement<QQuickItem>("MessageElement");
        auto* text = message->findChild<QQuickItem*>();
        ASSERT_NE(text, nullptr);
        auto* button = Buttons(*dialog).at(0);
        ShootWindowSizes(std::string("dialog_long_message_") + c.name, [&](const QImage&, QSizeF window) {
            const QRectF inWindow(QPointF(0, 0), window);
            const QRectF shown = message->mapRectToScene(QRectF(0, 0, message->width(), message->height()));
            // Only the smallest window, shorter than the body, shrinks it (to its height).
            const double least = window.height() < 700 ? 0.75 : 0.95;
            EXPECT_GE(shown.width() / message->width(), least) << "the text is scaled down";
            // The half-pixel allowance absorbs rounding between the box and the text's content
            // size.
            EXPECT_GE(message->height() + 0.5, text->property("contentHeight").toDouble()) << "lines cut off";
            EXPECT_LE(text->property("contentWidth").toDouble(), message->width() + 0.5) << "a line runs past the box";
            EXPECT_TRUE(inWindow.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                                  << shown.height();
            const QRectF buttonShown = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            EXPECT_TRUE(inWindow.contains(buttonShown)) << buttonShown.y() << "+" << buttonShown.height();
            // The button must keep a usable height of at least 40 px even when space is tight.
            EXPECT_GE(buttonShown.height(), 40);
        });
        AppWindow().RequestBack();
        Settle(300ms);
    }
}

} // namespace
} // namespace UiTests
