#include "economy/Addons/AddonZipHelper.h"

#include "economy/Addons/AddOnGiftExtensions.h"
#include "economy/Addons/AddonInfoParser.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"

#include <cmath>
#include <fstream>

namespace Veltrix::Parlora::Addons {

namespace {

namespace fs = std::filesystem;
using WinUtils::Compression::ZipArchiveReader;
using WinUtils::Compression::ZipEntry;

// The entry's place below the destination, its folders created. Refuses a place that a
// link already on disk would lead out of the destination.
fs::path PlaceOf(const ZipEntry& entry, const fs::path& destination)
{
    fs::path place = destination;
    for (const std::string& name : entry.Names)
        place /= name;
    const fs::path folder = entry.Kind == ZipEntry::EntryKind::Folder ? place : place.parent_path();
    fs::create_directories(folder);
    if (!Runtime::StorageAddress::IsInside(folder, destination)
        || (fs::is_symlink(fs::symlink_status(place)) && !Runtime::StorageAddress::IsInside(place, destination)))
        throw Runtime::IOException("Refused archive entry '" + entry.Path + "': its place leads out of the add-on folder");
    return place;
}

void WriteEntry(const fs::path& place, const std::string& bytes)
{
    std::ofstream file(place, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file)
        throw Runtime::IOException("Cannot write " + place.string());
}

} // namespace

void AddonZipHelper::UnZipFile(const std::string& archiveUrl, const fs::path& archive, const fs::path& destination,
                               const std::function<void(double)>& progress, WinUtils::Compression::ZipLimits limits)
{
    const std::string archiveName = AddOnGiftExtensions::LastSegment(archiveUrl);
    Runtime::StorageAddress::CheckName(archiveName, "archiveUrl");
    AddonInfo info;
    info.AddonId = archiveName.substr(0, archiveName.find('.'));
    info.RootFolderPath = destination.string();

    ZipArchiveReader reader(archive, limits);
    fs::create_directories(destination);
    const auto& entries = reader.Entries();
    long lastPercent = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        const fs::path place = PlaceOf(entry, destination);
        if (entry.Kind == ZipEntry::EntryKind::File) {
            std::string bytes = reader.Read(entry);
            WriteEntry(place, bytes);
            AddonInfoParser::ParseAddonInfoData(info, entry.Names.back(), entry.Path, [&bytes] { return bytes; });
        }
        const double done = static_cast<double>(i + 1) / static_cast<double>(entries.size());
        const auto percent = static_cast<long>(std::nearbyint(done * 100));
        if (percent != lastPercent && progress) {
            lastPercent = percent;
            progress(done);
        }
    }
    info.FinishUp();
    const std::string infoFilename = AddonInfoParser::CreateJsonFilenameFromUri(archiveUrl);
    if (!AddonInfoParser::SaveToFile(info, infoFilename))
        throw Runtime::IOException("Cannot save the add-on's info file " + infoFilename);
}

} // namespace Veltrix::Parlora::Addons
