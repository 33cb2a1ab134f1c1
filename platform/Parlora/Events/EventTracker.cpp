/*
 * Backs EventTracker's static accessors with a single ServiceHolder kept as a function-local
 * static, built thread-safely on first call, so Instance yields a DummyEventTracker until
 * SetInstance installs another tracker, and again after null is installed.
 */
#include "platform/Parlora/Events/EventTracker.h"

#include "platform/Parlora/Events/DummyEventTracker.h"
#include "platform/Parlora/Events/ServiceHolder.h"

namespace Veltrix::Parlora::Events {

namespace {

ServiceHolder<IEventTracker, DummyEventTracker>& TrackerHolder()
{
    static ServiceHolder<IEventTracker, DummyEventTracker> holder;
    return holder;
}

} // namespace

std::shared_ptr<IEventTracker> EventTracker::Instance() { return TrackerHolder().Get(); }

void EventTracker::SetInstance(std::shared_ptr<IEventTracker> tracker) { TrackerHolder().Set(std::move(tracker)); }

} // namespace Veltrix::Parlora::Events
