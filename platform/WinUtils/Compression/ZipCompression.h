#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Compression {

// Packs files or a folder tree into one zip archive (deflate entries) in the app's
// temporary folder, for attaching logs and local storage to a support mail.
//
// The archive is named `outputFileName` as given (no ".zip" is added), or after the local
// time ("2024-05-01-12-00-00-123.zip") when the name is empty; an existing file of that
// name is replaced. Each input file is copied into a working folder under
// "VxCompression" in the temporary folder and read from the copy, so a file that changes
// meanwhile goes in whole. Every failure is logged at Warn and gives no archive; a partly
// written archive may stay behind.
//
// The blocking forms run on any thread but the UI thread; the ...Async forms run them on
// the pool and complete on the UI thread. Concurrent calls are independent.
class ZipCompression {
public:
    static constexpr std::string_view Tag = "ZipCompression";
    // The working folder's name in the temporary folder.
    static constexpr std::string_view WorkingFolderName = "VxCompression";

    // One entry per file, named by the file name alone, in list order. An empty list gives
    // a valid empty archive. Every file goes in: a file whose name is already in the
    // archive is named as the desktop names copies, "name (2).ext", "name (3).ext", ...
    // (an archive holding one name twice extracts differently from tool to tool, and
    // most tools would keep only one of the files).
    static std::optional<std::filesystem::path> CompressFiles(const std::vector<std::filesystem::path>& inputFiles,
                                                              std::string_view outputFileName);
    // One entry per regular file of the folder and its subfolders, named by its path
    // relative to the folder with "/" between folder names (the zip format's separator).
    // Files come before subfolders, each in name order. Symbolic links are left out, to
    // files as to folders (they could point out of the folder, or loop). No folder: no archive, nothing created. Files named in
    // `leftOut` (paths relative to the folder, "/" between names) are not archived, nor are
    // the temporary copies that replacing them makes (Utils::FileUtils::IsTemporaryOf).
    static std::optional<std::filesystem::path> CompressFolder(const std::optional<std::filesystem::path>& inputFolder,
                                                               std::string_view outputFileName,
                                                               const std::vector<std::string>& leftOut = {});

    static QCoro::Task<std::optional<std::filesystem::path>> CompressFilesAsync(std::vector<std::filesystem::path> inputFiles,
                                                                                std::string outputFileName);
    static QCoro::Task<std::optional<std::filesystem::path>> CompressFolderAsync(std::optional<std::filesystem::path> inputFolder,
                                                                                 std::string outputFileName,
                                                                                 std::vector<std::string> leftOut = {});

private:
    static std::string GenerateFileName(std::string_view outputFileName);
};

} // namespace Veltrix::WinUtils::Compression
