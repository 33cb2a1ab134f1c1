#pragma once

#include "Parlora/Veltrix/UI/State/UiAction.h"
#include "Parlora/Veltrix/UI/State/UiState.h"

#include <any>
#include <deque>
#include <string>

namespace Veltrix::UI::State {

// Keeps one current state, switches states on request, hands every action to the
// current state, can ignore all input or only the back action, and remembers the last
// ten actions. An action fired while states are switching (from OnEnter or OnExit)
// fails with InvalidOperationException; a hook that throws leaves the manager ready for
// the next action. UI thread only. States and actions stay with the caller.
class UiStateManager {
public:
    // A list that keeps its newest `limit` items (at least one), oldest first.
    template <typename T>
    class FIFOLimitedQueue {
    public:
        explicit FIFOLimitedQueue(int limit) : m_limit(limit <= 0 ? 1 : static_cast<std::size_t>(limit)) {}
        void Add(T item)
        {
            if (m_items.size() >= m_limit)
                m_items.pop_front();
            m_items.push_back(std::move(item));
        }
        auto begin() const { return m_items.begin(); }
        auto end() const { return m_items.end(); }
        std::size_t size() const { return m_items.size(); }

    private:
        std::size_t m_limit;
        std::deque<T> m_items;
    };

    static constexpr const char* Tag = "UiStateManager";

    void FireAction(UiState* newState, const UiAction& action, const std::any& data = {});
    void FireAction(const UiAction& action, const std::any& data = {});

    UiState* GetCurrentState() const { return m_currentState; }
    // "[A.X, B.Y, ]": the remembered actions, oldest first.
    std::string GetLastActions() const;

    bool IgnoreUserInput = false;
    bool PreventBackAction = false;
    const UiAction* BackAction = nullptr;

private:
    void ChangeState(UiState* newState, const UiAction& action);

    UiState* m_currentState = nullptr;
    bool m_stateChanging = false;
    FIFOLimitedQueue<const UiAction*> m_lastActions{10};
};

} // namespace Veltrix::UI::State
