#pragma once

#include "platform/Parlora/Events/IEventTracker.h"

#include <memory>

namespace Veltrix::Parlora::Events {

// Holder of the app-wide analytics tracker. Until the app installs its tracker, Instance
// is a DummyEventTracker, which keeps nothing. Thread-safe: a caller keeps the tracker
// it got alive for its call even when another is installed meanwhile.
class EventTracker {
public:
    EventTracker() = delete;

    // Never null.
    static std::shared_ptr<IEventTracker> Instance();
    // Installs the app's tracker (or a test's); null puts back a do-nothing tracker.
    static void SetInstance(std::shared_ptr<IEventTracker> tracker);
};

} // namespace Veltrix::Parlora::Events
