#include "runtime/notifications/ToastNotifier.h"

#include "runtime/notifications/DBusToastNotifier.h"

#include <mutex>

namespace Runtime {

namespace {

struct NotifierSlot {
    std::mutex mutex;
    std::shared_ptr<IToastNotifier> notifier;
};

NotifierSlot& Slot()
{
    static NotifierSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<IToastNotifier> ToastNotifier::Current()
{
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.notifier)
        slot.notifier = DBusToastNotifier::Create();
    return slot.notifier;
}

void ToastNotifier::SetCurrent(std::shared_ptr<IToastNotifier> notifier)
{
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.notifier.swap(notifier);
    // The previous notifier is released after the lock, in `notifier`'s destructor.
}

} // namespace Runtime
