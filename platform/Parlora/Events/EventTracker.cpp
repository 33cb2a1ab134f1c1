#include "platform/Parlora/Events/EventTracker.h"

#include "platform/Parlora/Events/DummyEventTracker.h"

#include <mutex>
#include <utility>

namespace Veltrix::Parlora::Events {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<IEventTracker> tracker = std::make_shared<DummyEventTracker>();
};

Holder& TheHolder()
{
    static Holder holder;
    return holder;
}

} // namespace

std::shared_ptr<IEventTracker> EventTracker::Instance()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.tracker;
}

void EventTracker::SetInstance(std::shared_ptr<IEventTracker> tracker)
{
    if (!tracker)
        tracker = std::make_shared<DummyEventTracker>();
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    // The previous tracker is released after the lock, in `tracker`'s destructor.
    std::swap(holder.tracker, tracker);
}

} // namespace Veltrix::Parlora::Events
