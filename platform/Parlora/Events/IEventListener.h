#pragma once

#include "platform/Parlora/Events/EventData.h"

#include <cstdint>

namespace Veltrix::Parlora::Events {

// Receives the event-bus notifications of the ids it was added for. OnEvent runs on the
// thread that fired the event (the UI thread for posted events); it switches on the id
// and reads the payload with data.As<T>() of the id's payload type (see CommonEvents).
class IEventListener {
public:
    virtual ~IEventListener() = default;

    virtual void OnEvent(std::int32_t eventId, const EventData& data) = 0;
};

} // namespace Veltrix::Parlora::Events
