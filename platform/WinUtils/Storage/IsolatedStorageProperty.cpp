#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/StorageManager.h"

namespace Veltrix::WinUtils::Storage::Detail {

// StorageManager::Current() is looked up on each call, so each property binds to the manager that
// is current when it is constructed.
std::shared_ptr<IProperty> LocalSettingsValues() { return StorageManager::Current()->LocalSettings()->Values(); }

void ReportUnreadableValue(std::string_view tag, std::string_view key, const std::exception& error)
{
    Log::Logger::ErrorT(tag, error, "The stored value of '{0}' cannot be read; the default is used until it is written again",
                        key);
}

void WriteOrReport(std::string_view key, const std::function<void()>& write)
{
    try {
        write();
    } catch (const Runtime::PlatformException& e) {
        Log::Logger::WarnT("IsolatedStorageProperty", "The setting '{0}' is not saved: {1}", key, std::string(e.what()));
    }
}

} // namespace Veltrix::WinUtils::Storage::Detail
