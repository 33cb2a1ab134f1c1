#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include "platform/WinUtils/Storage/WinRTSettings.h"
#include "runtime/settings/SettingsStore.h"

namespace Veltrix::WinUtils::Storage::Detail {

std::shared_ptr<IProperty> LocalSettingsValues()
{
    return WinRTSettings(Runtime::SettingsStore::Current()->LocalSettings()).Values();
}

void ReportUnreadableValue(std::string_view key, const std::exception& error)
{
    (void)key;
    (void)error;
}

} // namespace Veltrix::WinUtils::Storage::Detail
