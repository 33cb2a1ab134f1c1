/*
 * Backs PushNotificationManager's static accessors with a single function-local ServiceHolder,
 * built on first call, so Instance yields a DummyPushNotificationManager until SetInstance
 * installs a manager, and again after null is installed.
 */
#include "platform/Parlora/Events/PushNotificationManager.h"

#include "platform/Parlora/Events/DummyPushNotificationManager.h"
#include "platform/Parlora/Events/ServiceHolder.h"

namespace Veltrix::Parlora::Events {

namespace {

ServiceHolder<IPushNotificationManager, DummyPushNotificationManager>& PushManagerHolder()
{
    static ServiceHolder<IPushNotificationManager, DummyPushNotificationManager> holder;
    return holder;
}

} // namespace

std::shared_ptr<IPushNotificationManager> PushNotificationManager::Instance() { return PushManagerHolder().Get(); }

void PushNotificationManager::SetInstance(std::shared_ptr<IPushNotificationManager> manager)
{
    PushManagerHolder().Set(std::move(manager));
}

} // namespace Veltrix::Parlora::Events
