#pragma once

#include "platform/Parlora/Events/EventData.h"
#include "platform/Parlora/Events/IEventListener.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Veltrix::Parlora::Events {

// The process-wide publish/subscribe bus: components fire a notification under an event
// id (CommonEvents) with an optional payload, and every listener added for that id
// receives it, in the order the listeners were added. A listener added twice receives
// each event twice.
//
// The bus holds its listeners (strong references) until they are removed; listeners are
// compared by identity. Every method may be called from any thread. FireEvent delivers
// on the caller's thread to a snapshot of the id's listeners taken when it starts, with
// no lock held while a listener runs: a listener may add or remove listeners (itself
// included) while handling an event; that changes later deliveries, not the current
// one. An exception thrown by a listener ends the delivery and reaches the caller.
class EventBus {
public:
    // The one bus of the process, created on first use and never replaced.
    static EventBus& Instance();

    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Appends the listener to the id's list. A null listener is ignored.
    void AddListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener);
    // Removes the first entry of the id's list that is this listener; a listener or an
    // id that is not registered is ignored.
    void RemoveListener(std::int32_t eventId, const std::shared_ptr<IEventListener>& listener);
    void RemoveAllListeners();
    void RemoveAllListeners(std::int32_t eventId);

    // Calls OnEvent of each listener of the id on the calling thread and returns when
    // all have returned. An id without listeners does nothing.
    void FireEvent(std::int32_t eventId, const EventData& data = {}) const;

    // Queue the matching call on the UI thread and return at once; the work runs after
    // the UI thread's current work item, also when called on the UI thread.
    void PostEvent(std::int32_t eventId, EventData data = {});
    void PostAddListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener);
    void PostRemoveListener(std::int32_t eventId, std::shared_ptr<IEventListener> listener);

private:
    // An id's listeners. A list is never changed once published: changes publish a new
    // one, so a delivery keeps the list it started with without copying it.
    using ListenerList = std::vector<std::shared_ptr<IEventListener>>;

    EventBus() = default;

    std::shared_ptr<const ListenerList> Listeners(std::int32_t eventId) const;

    mutable std::mutex m_mutex;
    std::unordered_map<std::int32_t, std::shared_ptr<const ListenerList>> m_listeners;
};

} // namespace Veltrix::Parlora::Events
