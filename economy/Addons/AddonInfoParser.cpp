#include "economy/Addons/AddonInfoParser.h"

#include "economy/Addons/StoreInventory.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Utils/FileNotFoundException.h"
#include "runtime/Format.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace Veltrix::Parlora::Addons {

namespace {

std::set<std::string> InstalledAddonInfoJSONFilenames()
{
    return Veltrix::Utils::JSONStorageProperty<std::set<std::string>>("InstalledAddonInfoJSONFilenames", {}).Value();
}

} // namespace

std::string AddonInfoParser::CreateJsonFilename(const std::string& addOnId, std::int32_t version)
{
    return Runtime::Format("{0}.{1}.a.{2}.zip.json", addOnId, StoreInventory::Instance().Height(), version);
}

AddonInfoState AddonInfoParser::IsAddOnInstalled(const std::string& addOnId, std::int32_t version)
{
    const std::set<std::string> installed = InstalledAddonInfoJSONFilenames();
    if (installed.contains(CreateJsonFilename(addOnId, version)))
        return AddonInfoState::Installed;
    for (std::int32_t older = version - 1; older >= 1; --older) {
        if (installed.contains(CreateJsonFilename(addOnId, older)))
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

} // namespace Veltrix::Parlora::Addons
