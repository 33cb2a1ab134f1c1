#pragma once

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tests {

// One entry of an archive a test builds: a file (bytes), a folder (name ending in "/"),
// or anything else through a Unix file mode (a link, a pipe).
struct ArchiveEntry {
    std::string Name;
    std::string Bytes;
    std::optional<mode_t> UnixMode;
};

// Writes the entries, names exactly as given (however hostile), to a zip file.
inline void WriteArchive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries)
{
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        throw std::runtime_error("zip_open failed");
    for (const ArchiveEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.Name.empty() && entry.Name.back() == '/' && entry.Bytes.empty()) {
            index = zip_dir_add(zip, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(zip, entry.Bytes.data(), entry.Bytes.size(), 0);
            index = zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            throw std::runtime_error("cannot add " + entry.Name + ": " + zip_strerror(zip));
        if (entry.UnixMode)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(*entry.UnixMode) << 16);
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error(std::string("zip_close: ") + zip_strerror(zip));
}

} // namespace Tests
