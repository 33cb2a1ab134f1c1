/*
 * Keeps the process's single IStorageManager in a function-local static holder guarded by a mutex.
 * Current creates a WinRTStorageManager under the lock on first use, and SetCurrent replaces
 * whatever is held.
 */
#include "platform/WinUtils/StorageManager.h"

#include "platform/WinUtils/Utils/NotImplementedInReferenceAssembly.h"
#include "platform/WinUtils/WinRTStorageManager.h"

#include <mutex>

namespace Veltrix::WinUtils {

namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<IStorageManager> manager;
};

Holder& TheHolder()
{
    static Holder holder;
    return holder;
}

std::shared_ptr<IStorageManager> CreateStorageManager() { return std::make_shared<WinRTStorageManager>(); }

} // namespace

std::shared_ptr<IStorageManager> StorageManager::Current()
{
    auto& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    // Creation happens under the lock, so threads asking at the same time all receive the same
    // manager.
    if (!holder.manager)
        holder.manager = CreateStorageManager();
    if (!holder.manager)
        throw Utils::NotImplementedInReferenceAssembly();
    return holder.manager;
}

void StorageManager::SetCurrent(std::shared_ptr<IStorageManager> manager)
{
    auto& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    // Callers that already hold the previous manager keep it alive through their own shared_ptr.
    holder.manager = std::move(manager);
}

} // namespace Veltrix::WinUtils
