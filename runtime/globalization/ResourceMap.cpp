/*
 * Loads translated strings from per-language folders of JSON files into one table keyed by
 * resource name and lowercased language, and picks the best translation for a ranked language
 * list. ReadJson feeds the constructor file by file; Lookup ranks candidates through IsFormOf and
 * PrimarySubtag. Current builds one shared map lazily; SetCurrent swaps it.
 */
#include "runtime/globalization/ResourceMap.h"

#include "runtime/Ascii.h"
#include "runtime/storage/StorageRoots.h"

#include <QtGlobal>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

namespace Runtime {

namespace {

std::string_view PrimarySubtag(std::string_view tag)
{
    return tag.substr(0, tag.find('-'));
}

// "en" and "en-us" are forms of each other; "en" and "eng" are not.
bool IsFormOf(std::string_view a, std::string_view b)
{
    // Only a hyphen right after the shorter tag counts: "en-us" over "en" passes, "eng" over "en"
    // fails.
    const auto startsWithTag = [](std::string_view longer, std::string_view shorter) {
        return longer.size() > shorter.size() && longer.substr(0, shorter.size()) == shorter &&
               longer[shorter.size()] == '-';
    };
    return startsWithTag(a, b) || startsWithTag(b, a);
}

std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    // No exceptions: a malformed, missing or unreadable file comes back discarded, so one bad file
    // costs only its own strings.
    auto json = nlohmann::json::parse(stream, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        qWarning("ResourceMap: %s is not a JSON object; skipped", file.c_str());
        return std::nullopt;
    }
    return json;
}

struct CurrentHolder {
    std::mutex mutex;
    std::shared_ptr<const ResourceMap> map;
};

CurrentHolder& TheCurrent()
{
    static CurrentHolder holder;
    return holder;
}

} // namespace

ResourceMap::ResourceMap(const std::filesystem::path& stringsFolder, std::string defaultLanguage)
    : m_defaultLanguage(Ascii::ToLower(defaultLanguage))
{
    std::error_code error;
    // Errors land in `error` instead of throwing, so a missing folder leaves the map empty.
    for (const auto& languageFolder : std::filesystem::directory_iterator(stringsFolder, error)) {
        if (!languageFolder.is_directory())
            continue;
        const std::string language = languageFolder.path().filename().string();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(languageFolder.path(), error)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            const auto json = ReadJson(entry.path());
            if (!json)
                continue;
            // de-AT/Sub/Main.json with key Title gives "Sub/Main/Title".
            std::string prefix = entry.path().lexically_relative(languageFolder.path()).replace_extension().generic_string();
            for (const auto& [key, text] : json->items()) {
                if (!text.is_string())
                    continue;
                // Keyed lowercased so lookups ignore case, while the candidate keeps the folder's
                // spelling; a later file with the same name and language overwrites an earlier
                // one.
                m_resources[prefix + "/" + key][Ascii::ToLower(language)] = Candidate{text.get<std::string>(), language};
            }
        }
    }
}

std::optional<ResourceMap::Candidate> ResourceMap::Lookup(std::string_view name,
                                                          const std::vector<std::string>& languages) const
{
    const auto found = m_resources.find(name);
    if (found == m_resources.end())
        return std::nullopt;
    const auto& translations = found->second;

    // Three tiers per wanted language before the next one: exact, a form of it, then the same
    // primary subtag; "de-CH" against de-de and en-us finds de-de in the third.
    for (const std::string& wanted : languages) {
        const std::string tag = Ascii::ToLower(wanted);
        if (const auto exact = translations.find(tag); exact != translations.end())
            return exact->second;
        for (const auto& [language, candidate] : translations)
            if (IsFormOf(language, tag))
                return candidate;
        for (const auto& [language, candidate] : translations)
            if (PrimarySubtag(language) == PrimarySubtag(tag))
                return candidate;
    }
    if (const auto fallback = translations.find(m_defaultLanguage); fallback != translations.end())
        return fallback->second;
    // Each entry got a translation when it was inserted, so begin() is valid here.
    return translations.begin()->second;
}

std::shared_ptr<const ResourceMap> ResourceMap::Current()
{
    CurrentHolder& holder = TheCurrent();
    std::lock_guard lock(holder.mutex);
    // Built while the lock is held; a null map set through SetCurrent makes the next call rebuild
    // from disk.
    if (!holder.map)
        holder.map = std::make_shared<const ResourceMap>(StorageRoots::PackageFolder() / "Assets" / "Strings");
    return holder.map;
}

void ResourceMap::SetCurrent(std::shared_ptr<const ResourceMap> map)
{
    CurrentHolder& holder = TheCurrent();
    std::lock_guard lock(holder.mutex);
    holder.map = std::move(map);
}

} // namespace Runtime
