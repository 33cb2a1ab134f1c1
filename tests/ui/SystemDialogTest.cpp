/*
 * Exercises the system dialog in two ways. As a plain object, it checks how button texts are laid
 * out and when the title and message show. Through the static ShowAsync question, it checks the
 * fades, the answered index, the back key and the case with no page. Ask starts Answer as a
 * coroutine held in m_task, runs pending UI actions so the dialog reaches the navigation root
 * popup, and returns that dialog. Answer stores the awaited index in m_answer, which stays empty
 * until the dialog has closed.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/SystemDialog.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/Window.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Navigation::NavigationManager;
using Veltrix::XAML::SystemDialog;
using Strings = std::vector<std::string>;

class SystemDialogTest : public DialogTest {
protected:
    // Starts the static question and returns the dialog it put on screen.
    SystemDialog* Ask(const std::string& title, const std::string& message, Strings texts)
    {
        // Cleared so that a question asked again in a loop cannot pass on the previous answer.
        m_answer.reset();
        // Kept in the fixture so the task lives past this call while the dialog stays open.
        m_task.emplace(Answer(title, message, std::move(texts)));
        Runtime::RunPendingUiActions();
        // Null when nothing reached the root popup or when the popup is of another type.
        return dynamic_cast<SystemDialog*>(NavigationManager::RootPopup());
    }
    QCoro::Task<> Answer(std::string title, std::string message, Strings texts)
    {
        m_answer = co_await SystemDialog::ShowAsync(std::move(title), std::move(message), std::move(texts));
    }
    // Entries are null for children that are not buttons, which is why callers check with
    // ASSERT_NE.
    static std::vector<Runtime::Xaml::Button*> Buttons(SystemDialog& dialog, const char* holder)
    {
        std::vector<Runtime::Xaml::Button*> buttons;
        for (auto* child : Element::Children(dialog.GetElement<QQuickItem>(holder)))
            buttons.push_back(dynamic_cast<Runtime::Xaml::Button*>(child));
        return buttons;
    }
    // Clicks the button's centre, so layout must already have given it a width and height; the
    // tests call UpdateLayout first.
    void ClickButton(Runtime::Xaml::Button* button) { Click(button, {button->width() / 2, button->height() / 2}); }

    std::optional<QCoro::Task<>> m_task;
    std::optional<std::int32_t> m_answer;
};

TEST_F(SystemDialogTest, ButtonCount_ChoosesTheTwoColumnGridOrTheStack)
{
    struct Case {
        Strings texts;
        std::size_t inGrid;
        std::size_t inStack;
    };
    // Two texts go to the two-column grid, one per column. One or three texts go to the stack, and
    // none leaves both empty. Each case first sets three other texts, so the check also shows that
    // the old buttons are gone.
    for (const auto& [texts, inGrid, inStack] : {Case{{"Yes", "No"}, 2, 0}, Case{{"OK"}, 0, 1},
                                                 Case{{"Send", "Later", "Never"}, 0, 3}, Case{{}, 0, 0}}) {
        SystemDialog dialog;
        dialog.SetButtonTexts({"old", "er", "three"});
        dialog.SetButtonTexts(texts);
        const auto grid = Buttons(dialog, "ButtonsGridPlaceholderElement");
        const auto stack = Buttons(dialog, "ButtonsStackPanelPlaceholderElement");
        ASSERT_EQ(grid.size(), inGrid) << texts.size();
        ASSERT_EQ(stack.size(), inStack) << texts.size();
        const auto& made = inGrid ? grid : stack;
        for (std::size_t i = 0; i < made.size(); ++i) {
            ASSERT_NE(made[i], nullptr);
            EXPECT_EQ(made[i]->ContentText().toStdString(), texts[i]);
            // Every button made from the texts has font size 20.
            EXPECT_EQ(made[i]->FontSize(), 20) << "the dialog's button style";
            if (inGrid) {
                EXPECT_EQ(Runtime::Xaml::Grid::GetColumn(made[i]), static_cast<int>(i));
            }
        }
    }
}

// The title and message start collapsed, and an empty text keeps them so. A non-empty title makes
// the title visible, and setting it back to empty does not collapse it again.
TEST_F(SystemDialogTest, TitleAndMessage_CollapsedUntilANonEmptyText)
{
    SystemDialog dialog;
    auto* title = dialog.GetElement<QQuickItem>("TitleElement");
    auto* message = dialog.GetElement<QQuickItem>("MessageElement");
    EXPECT_EQ(Element::GetVisibility(title), Visibility::Collapsed);
    dialog.SetTitle("");
    dialog.SetMessage("");
    EXPECT_EQ(Element::GetVisibility(title), Visibility::Collapsed);
    EXPECT_EQ(Element::GetVisibility(message), Visibility::Collapsed);
    dialog.SetTitle("Question");
    EXPECT_EQ(Element::GetVisibility(title), Visibility::Visible);
    EXPECT_EQ(dialog.Title(), "Question");
    dialog.SetTitle("");
    EXPECT_EQ(Element::GetVisibility(title), Visibility::Visible) << "never hidden again";
    EXPECT_EQ(Element::GetVisibility(message), Visibility::Collapsed);
}

// Runs once for each button. The background fades in over 300 ms: partway at 150 ms, fully opaque
// at 300 ms. The first click fixes the index and raises Finished once, and later clicks change
// nothing. The awaited answer arrives only after a further 300 ms fade-out, by which time the root
// popup is empty.
TEST_F(SystemDialogTest, PressedButton_AnswersItsIndexOnceAfterTheFades)
{
    for (const int pressed : {0, 1}) {
        auto* dialog = Ask("Delete?", "All local settings go.", {"Delete", "Keep"});
        ASSERT_NE(dialog, nullptr);
        auto* background = dialog->GetElement<QQuickItem>("PopupBackground");
        Settle(150ms);
        EXPECT_GT(background->opacity(), 0.2);
        EXPECT_LT(background->opacity(), 0.8);
        Settle(150ms);
        EXPECT_DOUBLE_EQ(background->opacity(), 1.0);

        int finished = 0;
        dialog->Finished.connect([&] { ++finished; });
        const auto buttons = Buttons(*dialog, "ButtonsGridPlaceholderElement");
        UpdateLayout();
        ClickButton(buttons[pressed]);
        ClickButton(buttons[1 - pressed]);   // later presses change nothing
        ClickButton(buttons[pressed]);
        EXPECT_EQ(dialog->PressedButtonIndex(), pressed);
        EXPECT_EQ(finished, 1);

        Settle(299ms);
        EXPECT_FALSE(m_answer) << "still fading out";
        Settle(1ms);
        ASSERT_TRUE(m_answer);
        EXPECT_EQ(*m_answer, pressed);
        EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
    }
}

// With two equal texts, clicking the second button answers 0, the first index that has that text.
TEST_F(SystemDialogTest, SameTextTwice_AnswersTheFirstIndex)
{
    auto* dialog = Ask("", "", {"Same", "Same"});
    Settle(300ms);
    UpdateLayout();
    ClickButton(Buttons(*dialog, "ButtonsGridPlaceholderElement")[1]);
    Settle(300ms);
    ASSERT_TRUE(m_answer);
    EXPECT_EQ(*m_answer, 0);
}

// A back request closes the dialog with -1 and empties the root popup.
TEST_F(SystemDialogTest, BackKey_AnswersMinusOne)
{
    Ask("Send a report?", "", {"Send", "Later", "Never"});
    Settle(300ms);
    AppWindow().RequestBack();
    Settle(300ms);
    ASSERT_TRUE(m_answer);
    EXPECT_EQ(*m_answer, -1);
    EXPECT_EQ(NavigationManager::RootPopup(), nullptr);
}

// With navigation reset there is no page to host the dialog. The question still completes with -1
// within a second.
TEST_F(SystemDialogTest, NoPage_AnswersMinusOneInsteadOfHanging)
{
    NavigationManager::Reset();
    Ask("Send a report?", "", {"Send", "Later"});
    Settle(1000ms);
    ASSERT_TRUE(m_answer);
    EXPECT_EQ(*m_answer, -1);
}

// Shoots both screen sizes of a two-button and a three-button dialog under the generated theme.
// Each dialog is closed with back and given 300 ms, so the next Ask starts from an empty root
// popup.
TEST_F(SystemDialogTest, Screenshots_TwoButtonsAndThreeStacked)
{
    ASSERT_TRUE(UseGeneratedTheme());
    Ask("Delete local settings", "Your local settings will be deleted. Continue?", {"Delete", "Cancel"});
    Settle(300ms);
    ShootBothSizes("system_dialog_two_buttons", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();
    Settle(300ms);

    Ask("Oops", "The app closed unexpectedly last time. Send a report?", {"Send", "Later", "Never"});
    Settle(300ms);
    ShootBothSizes("system_dialog_three_buttons", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    AppWindow().RequestBack();
    Settle(300ms);
}

} // namespace
} // namespace UiTests
