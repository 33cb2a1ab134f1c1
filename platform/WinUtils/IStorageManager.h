#pragma once

#include "platform/WinUtils/Storage/IFolder.h"
#include "platform/WinUtils/Storage/ISettings.h"

#include <memory>

namespace Veltrix::WinUtils {

// The app's storage: the package's install folder, the local, roaming and temporary
// folders, and the local and roaming settings. Every call returns a new wrapper. Any
// thread.
class IStorageManager {
public:
    virtual ~IStorageManager() = default;

    virtual std::shared_ptr<Storage::IFolder> InstallFolder() = 0;
    virtual std::shared_ptr<Storage::IFolder> LocalFolder() = 0;
    virtual std::shared_ptr<Storage::IFolder> RoamingFolder() = 0;
    virtual std::shared_ptr<Storage::IFolder> TemporaryFolder() = 0;
    virtual std::shared_ptr<Storage::ISettings> LocalSettings() = 0;
    virtual std::shared_ptr<Storage::ISettings> RoamingSettings() = 0;
};

} // namespace Veltrix::WinUtils
