#pragma once

#include "platform/WinUtils/IStorageManager.h"

namespace Veltrix::WinUtils {

// IStorageManager over the storage roots of the runtime (Runtime::StorageRoots), each
// folder its own root, so nothing reached from the local folder lies outside it; and over
// the settings store (Runtime::SettingsStore::Current()).
class WinRTStorageManager final : public IStorageManager {
public:
    std::shared_ptr<Storage::IFolder> InstallFolder() override;
    std::shared_ptr<Storage::IFolder> LocalFolder() override;
    std::shared_ptr<Storage::IFolder> RoamingFolder() override;
    std::shared_ptr<Storage::IFolder> TemporaryFolder() override;
    std::shared_ptr<Storage::ISettings> LocalSettings() override;
    std::shared_ptr<Storage::ISettings> RoamingSettings() override;
};

} // namespace Veltrix::WinUtils
