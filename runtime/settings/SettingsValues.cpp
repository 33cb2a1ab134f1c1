/*
 * Forwards every read and write of one container's values to the shared SettingsStore, tagging
 * each call with the container id the handle was made with, so the handle itself holds no values.
 * ThrowTypeMismatch builds the message TryLookup throws when a stored type differs from the one
 * asked for.
 */
#include "runtime/settings/SettingsValues.h"

#include "runtime/settings/SettingsStore.h"

namespace Runtime {

std::optional<SettingValue> SettingsValues::Lookup(std::string_view key) const { return m_store->ReadValue(m_containerId, key); }

void SettingsValues::Insert(std::string_view key, const SettingValue& value) { m_store->WriteValue(m_containerId, key, value); }

void SettingsValues::InsertAll(const std::vector<std::pair<std::string, SettingValue>>& values)
{
    m_store->WriteValues(m_containerId, values);
}

bool SettingsValues::HasKey(std::string_view key) const { return m_store->HasValue(m_containerId, key); }

bool SettingsValues::Remove(std::string_view key) { return m_store->RemoveValue(m_containerId, key); }

std::vector<std::string> SettingsValues::Keys() const { return m_store->ValueKeys(m_containerId); }

// Counts by fetching the whole key list from the store, so it costs as much as Keys().
size_t SettingsValues::Size() const { return Keys().size(); }

void SettingsValues::Clear() { m_store->ClearValues(m_containerId); }

void SettingsValues::ThrowTypeMismatch(std::string_view key, SettingType stored, SettingType asked)
{
    // The key goes into the message as given, with both types named through
    // SettingValue::TypeName.
    throw InvalidCastException("The setting '" + std::string(key) + "' is of type " + SettingValue::TypeName(stored)
                               + " and cannot be read as " + SettingValue::TypeName(asked) + ".");
}

} // namespace Runtime
