#include "platform/WinUtils/Compression/ZipCompression.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/internal/StorageOps.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"

#include <zip.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

namespace Veltrix::WinUtils::Compression {

namespace {

namespace fs = std::filesystem;
using Log::Logger;

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

[[noreturn]] void ThrowZipError(std::string_view call, zip_error_t* error)
{
    throw std::runtime_error(std::string(call) + ": " + zip_error_strerror(error));
}

// A folder of its own under "VxCompression" for one call's copies, removed with it.
class WorkingFolder {
public:
    WorkingFolder()
    {
        const fs::path parent = Runtime::StorageRoots::TemporaryFolder() / ZipCompression::WorkingFolderName;
        fs::create_directories(parent);
        std::string pattern = (parent / "XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw fs::filesystem_error("mkdtemp", parent, std::error_code(errno, std::generic_category()));
        m_path = pattern;
    }
    ~WorkingFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Builds one archive. libzip reads the entries' files only when the archive is closed,
// so the copies stay in the working folder until then, each under its own number.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const fs::path& archivePath) : m_path(archivePath)
    {
        // Replace, never update: an existing file of the name is removed first.
        fs::remove(archivePath);
        int errorCode = 0;
        m_archive.reset(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_EXCL, &errorCode));
        if (!m_archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, errorCode);
            const std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw std::runtime_error("zip_open: " + text);
        }
    }

    void Add(const fs::path& inputFile, const std::string& wantedName)
    {
        const std::string entryName = FreeName(wantedName);
        m_names.insert(entryName);
        const fs::path copy = m_workingFolder.Path() / std::to_string(m_names.size());
        fs::copy_file(inputFile, copy, fs::copy_options::overwrite_existing);

        zip_source_t* source = zip_source_file(m_archive.get(), copy.c_str(), 0, -1 /* to the end */);
        if (!source)
            ThrowZipError("zip_source_file", zip_get_error(m_archive.get()));
        if (zip_file_add(m_archive.get(), entryName.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(source);
            ThrowZipError("zip_file_add", zip_get_error(m_archive.get()));
        }
    }

    void Close()
    {
        if (m_names.empty()) {
            // libzip writes no file for an archive without entries; an empty archive is
            // its end-of-central-directory record alone.
            m_archive.reset();
            WriteEmptyArchive();
            return;
        }
        if (zip_close(m_archive.get()) != 0)
            ThrowZipError("zip_close", zip_get_error(m_archive.get()));
        m_archive.release(); // zip_close freed it
    }

private:
    // The name, or for a name already in the archive the first free "name (n).ext".
    std::string FreeName(const std::string& name) const
    {
        std::string free = name;
        for (int number = 2; m_names.contains(free); ++number)
            free = Storage::Internal::NumberedName(name, number, true);
        return free;
    }

    void WriteEmptyArchive() const
    {
        // "PK\5\6", then disk numbers, entry counts, directory size and offset, and the
        // comment length, all zero.
        std::array<char, 22> record{'P', 'K', 5, 6};
        std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
        file.write(record.data(), record.size());
        file.close();
        if (!file)
            throw fs::filesystem_error("write empty archive", m_path, std::make_error_code(std::errc::io_error));
    }

    fs::path m_path;
    ZipHandle m_archive;
    WorkingFolder m_workingFolder;
    std::set<std::string> m_names;
};

// Files in name order, then each subfolder in name order; entry names relative to base.
// Files whose entry name is in leftOut are skipped, with the temporary copies their
// replacement makes (they hold the same contents), and so are symbolic links.
void AddFolder(ArchiveWriter& writer, const fs::path& folder, const fs::path& base, const std::vector<std::string>& leftOut)
{
    std::vector<fs::path> files;
    std::vector<fs::path> subfolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // A link is never followed: to a folder it could loop, to a file it could put
        // what lies outside the folder (another user's file, a key) into the archive.
        if (entry.is_symlink())
            continue;
        if (entry.is_directory())
            subfolders.push_back(entry.path());
        else if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::ranges::sort(files);
    std::ranges::sort(subfolders);
    for (const fs::path& file : files) {
        const std::string name = file.lexically_relative(base).generic_string();
        const bool left = std::ranges::any_of(leftOut, [&](const std::string& out) {
            return name == out || Veltrix::Utils::FileUtils::IsTemporaryOf(name, out);
        });
        if (!left)
            writer.Add(file, name);
    }
    for (const fs::path& subfolder : subfolders)
        AddFolder(writer, subfolder, base, leftOut);
}

std::optional<fs::path> Compress(std::string_view archiveName, const std::function<void(ArchiveWriter&)>& addEntries)
{
    try {
        Runtime::StorageAddress::CheckName(archiveName, "outputFileName");
        const fs::path archivePath = Runtime::StorageRoots::TemporaryFolder() / archiveName;
        ArchiveWriter writer(archivePath);
        addEntries(writer);
        writer.Close();
        return archivePath;
    } catch (const std::exception& e) {
        Logger::WarnT(ZipCompression::Tag, e, "Exception while compressing file(s)");
        return std::nullopt;
    }
}

} // namespace

std::optional<fs::path> ZipCompression::CompressFiles(const std::vector<fs::path>& inputFiles,
                                                      std::string_view outputFileName)
{
    return Compress(GenerateFileName(outputFileName), [&](ArchiveWriter& writer) {
        for (const fs::path& file : inputFiles)
            writer.Add(file, file.filename().string());
    });
}

std::optional<fs::path> ZipCompression::CompressFolder(const std::optional<fs::path>& inputFolder,
                                                       std::string_view outputFileName, const std::vector<std::string>& leftOut)
{
    if (!inputFolder)
        return std::nullopt;
    return Compress(GenerateFileName(outputFileName), [&](ArchiveWriter& writer) {
        if (!fs::is_directory(*inputFolder))
            throw fs::filesystem_error("not a folder", *inputFolder, std::make_error_code(std::errc::not_a_directory));
        AddFolder(writer, *inputFolder, *inputFolder, leftOut);
    });
}

QCoro::Task<std::optional<fs::path>> ZipCompression::CompressFilesAsync(std::vector<fs::path> inputFiles,
                                                                        std::string outputFileName)
{
    auto job = [files = std::move(inputFiles), name = std::move(outputFileName)] { return CompressFiles(files, name); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<std::optional<fs::path>> ZipCompression::CompressFolderAsync(std::optional<fs::path> inputFolder,
                                                                         std::string outputFileName, std::vector<std::string> leftOut)
{
    auto job = [folder = std::move(inputFolder), name = std::move(outputFileName), leftOut = std::move(leftOut)] {
        return CompressFolder(folder, name, leftOut);
    };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

std::string ZipCompression::GenerateFileName(std::string_view outputFileName)
{
    if (!outputFileName.empty())
        return std::string(outputFileName);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d-%H-%M-%S", &local);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.zip", static_cast<int>(millis));
    return std::string(text.data(), length) + suffix;
}

} // namespace Veltrix::WinUtils::Compression
