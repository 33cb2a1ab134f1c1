#pragma once

#include "platform/WinUtils/IStorageManager.h"

#include <memory>

namespace Veltrix::WinUtils {

// The process's storage manager.
class StorageManager {
public:
    StorageManager() = delete;

    // Made on first use (once, whichever thread asks first): a WinRTStorageManager.
    // Throws Utils::NotImplementedInReferenceAssembly when none could be made. Any thread.
    static std::shared_ptr<IStorageManager> Current();
    // Tests install their own manager; nullptr makes the next Current() create the default.
    static void SetCurrent(std::shared_ptr<IStorageManager> manager);
};

} // namespace Veltrix::WinUtils
