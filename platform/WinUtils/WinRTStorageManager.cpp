/*
 * Hands out folders and settings as fresh wrapper objects. Each call builds a new Storage::Folder
 * over one of the runtime's storage root paths, or a new WinRTSettings over one container of the
 * current settings store, and nothing is cached between calls.
 */
#include "platform/WinUtils/WinRTStorageManager.h"

#include "platform/WinUtils/Storage/Folder.h"
#include "platform/WinUtils/Storage/WinRTSettings.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

namespace Veltrix::WinUtils {

using Runtime::StorageRoots;

std::shared_ptr<Storage::IFolder> WinRTStorageManager::InstallFolder()
{
    return std::make_shared<Storage::Folder>(StorageRoots::PackageFolder());
}

std::shared_ptr<Storage::IFolder> WinRTStorageManager::LocalFolder()
{
    return std::make_shared<Storage::Folder>(StorageRoots::LocalFolder());
}

std::shared_ptr<Storage::IFolder> WinRTStorageManager::RoamingFolder()
{
    return std::make_shared<Storage::Folder>(StorageRoots::RoamingFolder());
}

std::shared_ptr<Storage::IFolder> WinRTStorageManager::TemporaryFolder()
{
    return std::make_shared<Storage::Folder>(StorageRoots::TemporaryFolder());
}

std::shared_ptr<Storage::ISettings> WinRTStorageManager::LocalSettings()
{
    // The store is looked up again on every call, so the next wrapper always sees whichever store
    // is current at that moment.
    return std::make_shared<Storage::WinRTSettings>(Runtime::SettingsStore::Current()->LocalSettings());
}

std::shared_ptr<Storage::ISettings> WinRTStorageManager::RoamingSettings()
{
    return std::make_shared<Storage::WinRTSettings>(Runtime::SettingsStore::Current()->RoamingSettings());
}

} // namespace Veltrix::WinUtils
