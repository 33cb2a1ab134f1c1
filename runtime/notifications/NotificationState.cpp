/*
 * Reads and writes JSON state as text among the local settings values of the current settings
 * store, turning every failure into a log line instead of an exception.
 */
#include "runtime/notifications/NotificationState.h"

#include "runtime/settings/SettingsStore.h"

#include <QtGlobal>

#include <exception>
#include <string>

namespace Runtime::NotificationState {

std::optional<nlohmann::json> Load(std::string_view key)
{
    try {
        const auto text = SettingsStore::Current()->LocalSettings().Values().TryLookup<std::string>(key);
        if (!text)
            return std::nullopt;
        // Malformed text makes parse throw, which the catch below turns into none.
        return nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        qWarning("Notification state %s not read: %s", std::string(key).c_str(), e.what());
        return std::nullopt;
    }
}

void Save(std::string_view key, const nlohmann::json& state)
{
    try {
        // The JSON is stored as its compact dumped text.
        SettingsStore::Current()->LocalSettings().Values().Insert(key, SettingValue(state.dump()));
    } catch (const std::exception& e) {
        qWarning("Notification state %s not stored: %s", std::string(key).c_str(), e.what());
    }
}

} // namespace Runtime::NotificationState
