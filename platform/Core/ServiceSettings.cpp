/*
 * Resolves service settings by key. An environment variable is checked first; otherwise the key is
 * looked up in a map merged from the package file and then the local file, so local entries
 * replace shipped ones key by key. The merged map is built under one mutex on the first lookup
 * that reaches it and kept until Reload clears it.
 */
#include "platform/Core/ServiceSettings.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Ascii.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace Veltrix::Core {

namespace {

constexpr std::string_view Tag = "ServiceSettings";

using SettingValues = std::map<std::string, std::string, std::less<>>;

// Adds the texts of one settings file to `values`, replacing what is there.
void ReadFile(const std::filesystem::path& file, SettingValues& values)
{
    const std::optional<std::string> text = Utils::FileUtils::ReadConfigurationFile(file);
    if (!text)
        return;
    // With exceptions disabled, malformed text parses to a discarded value, which is not an
    // object, so bad JSON gets the same warning instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_object()) {
        WinUtils::Log::Logger::WarnT(Tag, "{0} is not a JSON object; ignored", file.string());
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            WinUtils::Log::Logger::WarnT(Tag, "{0}: the value of \"{1}\" is not a text; ignored", file.string(), key);
            continue;
        }
        values[key] = value.get<std::string>();
    }
}

std::mutex s_mutex;
std::optional<SettingValues> s_values;

const SettingValues& LoadedValues()
{
    if (!s_values) {
        SettingValues values;
        // The package file is read first and the local file second, so the local file's entries
        // overwrite it.
        ReadFile(Runtime::StorageRoots::PackageFolder() / "Assets" / std::string(ServiceSettings::FileName), values);
        ReadFile(Runtime::StorageRoots::LocalFolder() / std::string(ServiceSettings::FileName), values);
        s_values = std::move(values);
    }
    return *s_values;
}

} // namespace

std::string ServiceSettings::EnvironmentName(std::string_view key)
{
    // An underscore goes only where a lower-case letter meets an upper-case one. "ServerUrl" gives
    // SERVER_URL, while "URLValue" gives URLVALUE, because L to V is upper to upper.
    std::string name = "MIMBLET_";
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && Runtime::Ascii::IsUpper(key[i]) && Runtime::Ascii::IsLower(key[i - 1]))
            name += '_';
        name += Runtime::Ascii::ToUpper(key[i]);
    }
    return name;
}

std::optional<std::string> ServiceSettings::Find(std::string_view key)
{
    // The environment is checked before the lock and never triggers file reading. A variable set
    // to an empty text still wins over the files.
    if (const char* fromEnvironment = std::getenv(EnvironmentName(key).c_str()))
        return std::string(fromEnvironment);
    std::lock_guard lock(s_mutex);
    const SettingValues& values = LoadedValues();
    if (const auto it = values.find(key); it != values.end())
        return it->second;
    return std::nullopt;
}

std::string ServiceSettings::Get(std::string_view key, std::string_view defaultValue)
{
    return Find(key).value_or(std::string(defaultValue));
}

void ServiceSettings::Reload()
{
    std::lock_guard lock(s_mutex);
    s_values.reset();
}

} // namespace Veltrix::Core
