#include "economy/Addons/AddonInfoParser.h"

#include "economy/Addons/StoreInventory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/FileNotFoundException.h"
#include "runtime/Format.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

namespace Veltrix::Parlora::Addons {

namespace {

constexpr std::string_view JsonFilenameSuffix = ".zip.json";

constexpr const char* InstalledNamesKey = "InstalledAddonInfoJSONFilenames";

std::set<std::string> InstalledAddonInfoJSONFilenames()
{
    return Veltrix::Utils::JSONStorageProperty<std::set<std::string>>(InstalledNamesKey, {}).Value();
}

// An info file name: id, asset height, version.
const std::regex& InfoFilePattern()
{
    static const std::regex pattern(R"(([^\.]+)\.([\d]+)\.a\.([\d]+)\.zip\.json)");
    return pattern;
}

bool IsBundledId(const std::string& id, const std::regex& bundled)
{
    constexpr std::string_view GiftPrefix = "gift_";
    if (std::regex_search(id, bundled))
        return true;
    return id.starts_with(GiftPrefix) && std::regex_search(id.substr(GiftPrefix.size()), bundled);
}

// "<id>.<height>.a.", what every info file name of the add-on starts with.
std::string JsonFilenamePrefix(const std::string& addOnId)
{
    return Runtime::Format("{0}.{1}.a.", addOnId, StoreInventory::Instance().Height());
}

// The version of a name that starts with the prefix, when the rest is a version of 1 or
// more followed by the suffix, written as CreateJsonFilename writes it.
std::optional<std::int32_t> PositiveVersion(std::string_view name, std::string_view prefix)
{
    if (name.size() < prefix.size() + JsonFilenameSuffix.size() || !name.ends_with(JsonFilenameSuffix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - JsonFilenameSuffix.size());
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return std::nullopt;
    std::int32_t version = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return version;
}

} // namespace

std::string AddonInfoParser::CreateJsonFilename(const std::string& addOnId, std::int32_t version)
{
    return JsonFilenamePrefix(addOnId) + Runtime::ToText(version) + std::string(JsonFilenameSuffix);
}

AddonInfoState AddonInfoParser::IsAddOnInstalled(const std::string& addOnId, std::int32_t version)
{
    const std::set<std::string> installed = InstalledAddonInfoJSONFilenames();
    if (installed.contains(CreateJsonFilename(addOnId, version)))
        return AddonInfoState::Installed;
    // The add-on's names sort together, right after its prefix.
    const std::string prefix = JsonFilenamePrefix(addOnId);
    for (auto it = installed.lower_bound(prefix); it != installed.end() && it->starts_with(prefix); ++it) {
        const auto older = PositiveVersion(*it, prefix);
        if (older && *older < version)
            return AddonInfoState::InstalledButUpdatable;
    }
    return AddonInfoState::NotInstalled;
}

AddonInfo AddonInfoParser::ReadFromFile(const std::string& filename)
{
    Runtime::StorageAddress::CheckName(filename, "filename");
    const auto path = Runtime::StorageRoots::LocalFolder() / filename;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw WinUtils::Utils::FileNotFoundException(Runtime::Format("Could not find file '{0}'.", path.string()));
    return nlohmann::json::parse(file).get<AddonInfo>();
}

void AddonInfoParser::ClearBundledAddonInfoData()
{
    using WinUtils::Log::Logger;
    const auto bundled = Core::AppConfiguration::BundledAddonIdsRegex();
    if (!bundled)
        return;
    Logger::InfoT(TAG, "Clearing bundled addons .zip.json data.");
    std::set<std::string> remove;
    std::set<std::string> keep;
    for (const std::string& name : InstalledAddonInfoJSONFilenames()) {
        std::smatch match;
        if (!std::regex_match(name, match, InfoFilePattern()))
            continue;
        (IsBundledId(match[1].str(), *bundled) ? remove : keep).insert(name);
    }
    Veltrix::Utils::JSONStorageProperty<std::set<std::string>>(InstalledNamesKey, {}).SetValue(keep);
    for (const auto& entry : std::filesystem::directory_iterator(Runtime::StorageRoots::LocalFolder())) {
        const std::string name = entry.path().filename().string();
        if (remove.contains(name)) {
            Logger::InfoT(TAG, "Deleting .zip.json file: {0}", name);
            std::filesystem::remove(entry.path());
        } else {
            Logger::VerboseT(TAG, "Skipping file: {0}", name);
        }
    }
}

} // namespace Veltrix::Parlora::Addons
