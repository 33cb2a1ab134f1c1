#include "engine/Gamelogic/Actions.h"
#include "engine/Gamelogic/StateManager.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Veltrix::Core::Gamelogic;

namespace {

// A state that logs its calls into a shared journal and moves to the state mapped to an
// action (itself for unmapped actions, none for action 99).
class JournalState : public State {
public:
    JournalState(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}

    void OnEnter(std::optional<int32_t> action, const std::shared_ptr<State>& previous) override
    {
        State::OnEnter(action, previous);
        journal.push_back(name + ".OnEnter(" + Text(action) + ")");
    }
    void OnExit(std::optional<int32_t> action, const std::shared_ptr<State>& next) override
    {
        State::OnExit(action, next);
        journal.push_back(name + ".OnExit(" + Text(action) + ")");
    }
    std::shared_ptr<State> OnAction(int32_t action) override
    {
        journal.push_back(name + ".OnAction(" + std::to_string(action) + ")");
        ++actionCount;
        if (action == 99)
            return nullptr;
        const auto next = transitions.find(action);
        return next == transitions.end() ? shared_from_this() : next->second;
    }
    std::shared_ptr<Veltrix::Core::Animations::AnimationBase> NewIdleAnimation() override { return nullptr; }

    std::map<int32_t, std::shared_ptr<State>> transitions;
    int actionCount = 0;

private:
    static std::string Text(std::optional<int32_t> action) { return action ? std::to_string(*action) : "none"; }

    std::string name;
    std::vector<std::string>& journal;
};

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.StateChanged.connect([this](StateManager&) { ++changes; });
        start->transitions[7] = play;
    }

    std::vector<std::string> journal;
    std::shared_ptr<JournalState> start = std::make_shared<JournalState>("start", journal);
    std::shared_ptr<JournalState> play = std::make_shared<JournalState>("play", journal);
    StateManager manager;
    int changes = 0;
};

} // namespace

TEST_F(StateManagerTest, ActionsMoveBetweenStatesInOrder)
{
    // Given the start state made current and started with RESUME
    manager.ChangeState(start);
    manager.Start(Actions::RESUME);

    // When an action leads to another state
    manager.FireAction(7);

    // Then the old state leaves and the new one enters with the action, and the change is raised
    EXPECT_EQ(journal, (std::vector<std::string>{"start.OnEnter(-4)", "start.OnEnter(-2)", "start.OnAction(-2)", "start.OnAction(7)",
                                                 "start.OnExit(7)", "play.OnEnter(7)"}));
    EXPECT_EQ(manager.CurrentState(), play);
    EXPECT_EQ(manager.LastActiveState(), start);
    EXPECT_EQ(changes, 2);
}

TEST_F(StateManagerTest, StayingOrReenteringRaisesNoChange)
{
    manager.ChangeState(start);
    changes = 0;
    journal.clear();

    // An action that keeps the state: no transition
    manager.FireAction(3);
    // Changing to the current state: it leaves and enters again, still no change raised
    manager.ChangeState(start);

    EXPECT_EQ(journal, (std::vector<std::string>{"start.OnAction(3)", "start.OnExit(-4)", "start.OnEnter(-4)"}));
    EXPECT_EQ(changes, 0);
}

TEST_F(StateManagerTest, BlockedManagerPassesNoAction)
{
    manager.ChangeState(start);
    manager.SetBlocked(true);

    manager.FireAction(7);

    EXPECT_EQ(start->actionCount, 0);
    EXPECT_EQ(manager.CurrentState(), start);
}

TEST_F(StateManagerTest, InvalidActionIsAnErrorAndKeepsTheState)
{
    manager.ChangeState(start);

    try {
        manager.FireAction(99);
        FAIL() << "no error";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Invalid action 99 There is no state for specified action!");
    }
    EXPECT_EQ(manager.CurrentState(), start);

    StateManager empty;
    EXPECT_THROW(empty.FireAction(1), Runtime::InvalidOperationException);
}

TEST_F(StateManagerTest, StopLeavesOnlyAnEnteredState)
{
    // A state that was never entered stays current
    start->OnExit(std::nullopt, nullptr);
    manager.ChangeState(play);
    play->OnExit(std::nullopt, nullptr);
    journal.clear();
    manager.Stop();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.CurrentState(), play);

    // An entered one leaves with no action and is remembered
    manager.ChangeState(start);
    journal.clear();
    manager.Stop();
    EXPECT_EQ(journal, std::vector<std::string>{"start.OnExit(none)"});
    EXPECT_EQ(manager.CurrentState(), nullptr);
    EXPECT_EQ(manager.LastActiveState(), start);

    manager.Reset();
    EXPECT_EQ(manager.LastActiveState(), nullptr);
}

TEST_F(StateManagerTest, ActionsFromManyThreadsReachTheStateOneAtATime)
{
    manager.ChangeState(start);
    journal.clear();

    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 250; ++i)
                manager.FireAction(1);
        });
    threads.clear();

    EXPECT_EQ(start->actionCount, 1000);
    EXPECT_EQ(journal.size(), 1000u);
}
