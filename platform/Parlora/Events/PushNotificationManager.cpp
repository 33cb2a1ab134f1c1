#include "platform/Parlora/Events/PushNotificationManager.h"

#include "platform/Parlora/Events/DummyPushNotificationManager.h"

#include <mutex>
#include <utility>

namespace Veltrix::Parlora::Events {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<IPushNotificationManager> manager = std::make_shared<DummyPushNotificationManager>();
};

Holder& TheHolder()
{
    static Holder holder;
    return holder;
}

} // namespace

std::shared_ptr<IPushNotificationManager> PushNotificationManager::Instance()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.manager;
}

void PushNotificationManager::SetInstance(std::shared_ptr<IPushNotificationManager> manager)
{
    if (!manager)
        manager = std::make_shared<DummyPushNotificationManager>();
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    // The previous manager is released after the lock, in `manager`'s destructor.
    std::swap(holder.manager, manager);
}

} // namespace Veltrix::Parlora::Events
