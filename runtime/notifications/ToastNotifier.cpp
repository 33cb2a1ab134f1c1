/*
 * Keeps the process's toast notifier in one function-local slot shared by Current and SetCurrent.
 */
#include "runtime/notifications/ToastNotifier.h"

#include "runtime/ServiceSlot.h"
#include "runtime/notifications/DBusToastNotifier.h"

namespace Runtime {

namespace {

ServiceSlot<IToastNotifier>& NotifierSlot()
{
    static ServiceSlot<IToastNotifier> slot;
    return slot;
}

} // namespace

std::shared_ptr<IToastNotifier> ToastNotifier::Current()
{
    // The factory builds the session-bus notifier only when the slot needs one.
    return NotifierSlot().GetOrCreate([] { return DBusToastNotifier::Create(); });
}

void ToastNotifier::SetCurrent(std::shared_ptr<IToastNotifier> notifier) { NotifierSlot().Set(std::move(notifier)); }

} // namespace Runtime
