/*
 * Forwards each IProperty operation one to one to the held SettingsValues (Lookup, Insert,
 * InsertAll, HasKey, Remove), with no caching or checks of its own, so missing keys behave as that
 * store decides.
 */
#include "platform/WinUtils/Storage/WinRTProperty.h"

namespace Veltrix::WinUtils::Storage {

std::optional<Runtime::SettingValue> WinRTProperty::GetItem(std::string_view key) const { return m_values.Lookup(key); }

void WinRTProperty::SetItem(std::string_view key, const Runtime::SettingValue& value) { m_values.Insert(key, value); }

void WinRTProperty::SetItems(const std::vector<std::pair<std::string, Runtime::SettingValue>>& items) { m_values.InsertAll(items); }

bool WinRTProperty::Contains(std::string_view key) const { return m_values.HasKey(key); }

bool WinRTProperty::Remove(std::string_view key) { return m_values.Remove(key); }

} // namespace Veltrix::WinUtils::Storage
