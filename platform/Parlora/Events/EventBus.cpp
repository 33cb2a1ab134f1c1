/*
 * Implements the bus as a mutex-guarded map from event id to an immutable, shared listener list.
 * Each change copies the id's list, edits the copy and swaps it in. FireEvent only takes the
 * current list under the lock and then walks it unlocked. The Post variants send the same calls to
 * the UI thread through the app's main-thread runner.
 */
#include "platform/Parlora/Events/EventBus.h"

#include "platform/Utils/CommonUtils.h"

#include <algorithm>
#include <utility>

namespace Veltrix::Parlora::Events {

EventBus& EventBus::Instance()
{
    static EventBus instance;
    return instance;
}

// A list replaced under the lock is released after it (`replaced` is declared before the
// lock): dropping the last reference to a listener runs its destructor, which may use
// the bus.

void EventBus::AddListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener)
{
    if (!listener)
        return;
    std::shared_ptr<const ListenerList> replaced;
    std::lock_guard lock(m_mutex);
    // operator[] inserts a null entry for a new id, and the next line treats that entry as an
    // empty list.
    auto& current = m_listeners[eventId];
    // Example: with [A] published, adding B publishes a new [A, B]; a delivery already holding [A]
    // still sees only A.
    auto next = current ? std::make_shared<ListenerList>(*current) : std::make_shared<ListenerList>();
    next->push_back(std::move(listener));
    replaced = std::exchange(current, std::move(next));
}

void EventBus::RemoveListener(std::int32_t eventId, const std::shared_ptr<IEventListener>& listener)
{
    std::shared_ptr<const ListenerList> replaced;
    std::lock_guard lock(m_mutex);
    const auto entry = m_listeners.find(eventId);
    if (entry == m_listeners.end())
        return;
    const ListenerList& current = *entry->second;
    // This matches by pointer identity and stops at the first entry, so a listener added twice
    // keeps one entry after one removal.
    const auto found = std::find(current.begin(), current.end(), listener);
    if (found == current.end())
        return;
    auto next = std::make_shared<ListenerList>(current);
    // The offset is taken from current because found points into the old list, not into the copy.
    next->erase(next->begin() + (found - current.begin()));
    replaced = std::exchange(entry->second, std::move(next));
}

void EventBus::RemoveAllListeners()
{
    std::unordered_map<std::int32_t, std::shared_ptr<const ListenerList>> replaced;
    std::lock_guard lock(m_mutex);
    replaced.swap(m_listeners);
}

void EventBus::RemoveAllListeners(std::int32_t eventId)
{
    std::shared_ptr<const ListenerList> replaced;
    std::lock_guard lock(m_mutex);
    // The id stays in the map with an empty list; an id that was never registered is left absent.
    if (const auto entry = m_listeners.find(eventId); entry != m_listeners.end())
        replaced = std::exchange(entry->second, std::make_shared<ListenerList>());
}

void EventBus::FireEvent(std::int32_t eventId, const EventData& data) const
{
    // Holding this pointer keeps the snapshot alive even if the list is replaced while listeners
    // run.
    const auto listeners = Listeners(eventId);
    if (!listeners)
        return;
    for (const auto& listener : *listeners)
        listener->OnEvent(eventId, data);
}

void EventBus::PostEvent(std::int32_t eventId, EventData data)
{
    // The captured this is the static bus from Instance, the only object the private constructor
    // allows, so the queued work always calls back into that same bus.
    Utils::CommonUtils::RunOnMainThreadAsync(
        [this, eventId, data = std::move(data)] { FireEvent(eventId, data); });
}

void EventBus::PostAddListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener)
{
    Utils::CommonUtils::RunOnMainThreadAsync(
        [this, eventId, listener = std::move(listener)] { AddListener(eventId, listener); });
}

void EventBus::PostRemoveListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener)
{
    Utils::CommonUtils::RunOnMainThreadAsync(
        [this, eventId, listener = std::move(listener)] { RemoveListener(eventId, listener); });
}

std::shared_ptr<const EventBus::ListenerList> EventBus::Listeners(std::int32_t eventId) const
{
    std::lock_guard lock(m_mutex);
    const auto entry = m_listeners.find(eventId);
    return entry == m_listeners.end() ? nullptr : entry->second;
}

} // namespace Veltrix::Parlora::Events
