/*
 * Tests the UI state manager through logging states: the order of entering and leaving, dispatch
 * of actions to the current state, the ten-action history, the back and input filters, and firing
 * an action during a switch. LoggingState appends "name:enter", "name:exit" and "name:action" to a
 * log the fixture owns. Its optional OnEntering hook lets a test run code in the middle of a
 * switch. A separate test checks WardrobeAction names, values and lookup.
 */
#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "runtime/Exceptions.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace Veltrix::UI::State;
using ::testing::ElementsAre;

// A state that logs what reaches it and may run a hook as it is entered.
class LoggingState : public UiState {
public:
    // Holds the log by reference; the fixture declares Log before the states, so the log is built
    // before them and destroyed after them.
    LoggingState(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void OnAction(const UiAction& action, const std::any&) override { m_log.push_back(m_name + ":" + action.Name); }
    std::string ToString() const override { return m_name; }
    std::function<void()> OnEntering;

protected:
    void Entering() override
    {
        m_log.push_back(m_name + ":enter");
        // The hook runs after the enter entry is logged, while the manager is still switching.
        if (OnEntering)
            OnEntering();
    }
    void Leaving() override { m_log.push_back(m_name + ":exit"); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class UiStateManagerTest : public ::testing::Test {
protected:
    std::vector<std::string> Log;
    LoggingState Gallery{"Gallery", Log};
    LoggingState Category{"Category", Log};
    UiStateManager Manager;
};

// Action names carry a type prefix, and values rise with the type order, so JUMP_TO_OFFERS is 20
// above FORWARD. Of returns the very same static instance. An unnamed action prints its numeric
// value.
TEST(WardrobeActionTest, ActionsAreNamedAndNumberedInTypeOrder)
{
    EXPECT_EQ(WardrobeAction::FORWARD.ToString(), "WardrobeAction.FORWARD");
    EXPECT_EQ(WardrobeAction::JUMP_TO_OFFERS.Value - WardrobeAction::FORWARD.Value, 20);
    EXPECT_EQ(WardrobeAction::BACK.Type, WardrobeActionType::Back);
    EXPECT_EQ(&WardrobeAction::Of(WardrobeActionType::Close), &WardrobeAction::CLOSE);
    const UiAction unnamed("");
    EXPECT_EQ(unnamed.ToString(), "UiAction (" + std::to_string(unnamed.Value) + ")");
}

// An action fired while no state is current is dropped, as the first CLOSE shows. Firing with a
// state leaves the old state, enters the new one, then dispatches. A null state leaves the current
// state without dispatching and ends with none, so Category records Gallery as previous and
// nothing as new.
TEST_F(UiStateManagerTest, SwitchesStatesAndDispatches)
{
    Manager.FireAction(WardrobeAction::CLOSE);
    Manager.FireAction(&Gallery, WardrobeAction::FORWARD);
    Manager.FireAction(WardrobeAction::OPEN_CATEGORY);
    Manager.FireAction(&Category, WardrobeAction::OPEN_CATEGORY);
    Manager.FireAction(nullptr, WardrobeAction::CLOSE);

    EXPECT_THAT(Log, ElementsAre("Gallery:enter", "Gallery:FORWARD", "Gallery:OPEN_CATEGORY", "Gallery:exit",
                                 "Category:enter", "Category:OPEN_CATEGORY", "Category:exit"));
    EXPECT_EQ(Category.PreviousState, &Gallery);
    EXPECT_EQ(Category.NewState, nullptr);
    EXPECT_FALSE(Category.Entered);
    EXPECT_EQ(Manager.GetCurrentState(), nullptr);
}

// Eleven actions are fired and the history keeps the last ten, so FORWARD drops out. Every entry,
// including the last, ends with ", ". A queue with limit 0 still keeps its newest element.
TEST_F(UiStateManagerTest, RemembersTheLastTenActions)
{
    EXPECT_EQ(Manager.GetLastActions(), "[]");
    Manager.FireAction(&Gallery, WardrobeAction::FORWARD);
    for (int i = 0; i < 9; ++i)
        Manager.FireAction(WardrobeAction::OPEN_CATEGORY);
    Manager.FireAction(WardrobeAction::BACK);

    std::string expected = "[";
    for (int i = 0; i < 9; ++i)
        expected += "WardrobeAction.OPEN_CATEGORY, ";
    EXPECT_EQ(Manager.GetLastActions(), expected + "WardrobeAction.BACK, ]");

    UiStateManager::FIFOLimitedQueue<int> one(0);
    one.Add(1);
    one.Add(2);
    EXPECT_THAT(std::vector<int>(one.begin(), one.end()), ElementsAre(2));
}

// With PreventBackAction set, the action matching BackAction is neither dispatched nor recorded.
// IgnoreUserInput drops everything, including a switch request, so Gallery stays current.
TEST_F(UiStateManagerTest, FiltersBackOrAllInput)
{
    Manager.FireAction(&Gallery, WardrobeAction::FORWARD);
    Manager.PreventBackAction = true;
    Manager.BackAction = &WardrobeAction::BACK;
    Manager.FireAction(WardrobeAction::BACK);
    Manager.FireAction(WardrobeAction::CLOSE);
    Manager.IgnoreUserInput = true;
    Manager.FireAction(&Category, WardrobeAction::CLOSE);

    EXPECT_THAT(Log, ElementsAre("Gallery:enter", "Gallery:FORWARD", "Gallery:CLOSE"));
    EXPECT_EQ(Manager.GetLastActions(), "[WardrobeAction.FORWARD, WardrobeAction.CLOSE, ]");
    EXPECT_EQ(Manager.GetCurrentState(), &Gallery);
}

// Firing from inside a switch throws InvalidOperationException, naming the action and the state
// being entered. A throwing hook escapes FireAction, yet Gallery becomes current and the next
// action reaches it.
TEST_F(UiStateManagerTest, AnActionFromASwitchFailsAndTheManagerStaysUsable)
{
    std::string inner;
    Category.OnEntering = [&] {
        try {
            Manager.FireAction(WardrobeAction::BACK);
        } catch (const Runtime::InvalidOperationException& e) {
            inner = e.what();
        }
    };
    Manager.FireAction(&Category, WardrobeAction::OPEN_CATEGORY);
    EXPECT_EQ(inner, "Firing action WardrobeAction.BACK while state [Category] is changing");

    // A hook that throws: the switch fails, and the next action still works.
    Gallery.OnEntering = [] { throw std::runtime_error("hook failed"); };
    EXPECT_THROW(Manager.FireAction(&Gallery, WardrobeAction::FORWARD), std::runtime_error);
    Log.clear();
    Manager.FireAction(WardrobeAction::CLOSE);
    EXPECT_THAT(Log, ElementsAre("Gallery:CLOSE"));
}

} // namespace
} // namespace UiTests
