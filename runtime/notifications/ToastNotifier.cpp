#include "runtime/notifications/ToastNotifier.h"

#include "runtime/ServiceSlot.h"
#include "runtime/notifications/DBusToastNotifier.h"

namespace Runtime {

namespace {

ServiceSlot<IToastNotifier>& Slot()
{
    static ServiceSlot<IToastNotifier> slot;
    return slot;
}

} // namespace

std::shared_ptr<IToastNotifier> ToastNotifier::Current()
{
    return Slot().GetOrCreate([] { return DBusToastNotifier::Create(); });
}

void ToastNotifier::SetCurrent(std::shared_ptr<IToastNotifier> notifier) { Slot().Set(std::move(notifier)); }

} // namespace Runtime
