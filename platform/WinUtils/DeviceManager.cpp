/*
 * Holds one shared IDeviceManager behind a mutex; Current creates a WinRTDeviceManager when none
 * is set, including after SetCurrent(nullptr).
 */
#include "platform/WinUtils/DeviceManager.h"

#include "platform/WinUtils/WinRTDeviceManager.h"

#include <mutex>

namespace Veltrix::WinUtils {

namespace {

std::mutex currentMutex;
std::shared_ptr<IDeviceManager> current;

} // namespace

std::shared_ptr<IDeviceManager> DeviceManager::Current()
{
    std::lock_guard lock(currentMutex);
    // Creation runs under the lock, so concurrent first calls share one instance.
    if (!current)
        current = std::make_shared<WinRTDeviceManager>();
    return current;
}

void DeviceManager::SetCurrent(std::shared_ptr<IDeviceManager> manager)
{
    std::lock_guard lock(currentMutex);
    current = std::move(manager);
}

} // namespace Veltrix::WinUtils
