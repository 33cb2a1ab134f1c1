#pragma once

#include "platform/WinUtils/IDeviceManager.h"

#include <memory>

namespace Veltrix::WinUtils {

// The process-wide device service.
class DeviceManager {
public:
    DeviceManager() = delete;

    // The launch address of the maker's apps, filled with an app's GUID.
    static constexpr const char* VxLaunchUriFormat = "vx-{0}://";

    // Created on first use (thread-safe) and kept for the life of the process.
    static std::shared_ptr<IDeviceManager> Current();
    // Tests install their own manager; null makes the next Current() create the real one.
    static void SetCurrent(std::shared_ptr<IDeviceManager> manager);
};

} // namespace Veltrix::WinUtils
