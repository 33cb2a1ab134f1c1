/*
 * Tests MappedFile::Open. The mapped bytes must match the file and stay the same after
 * ReleaseResidentPages, and an empty file maps to no bytes. A missing file fails with
 * FileNotFound, and a folder fails with some nonzero HResult.
 */
#include "runtime/Exceptions.h"
#include "runtime/storage/MappedFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

using Runtime::MappedFile;

namespace {

std::filesystem::path WriteFile(const QTemporaryDir& dir, const char* name, const std::string& contents)
{
    const std::filesystem::path path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// Returns the HResult of the PlatformException that opening throws, or 0 when the open succeeds,
// so 0 means no failure.
int32_t HResultOf(const std::filesystem::path& path)
{
    try {
        MappedFile::Open(path);
    } catch (const Runtime::PlatformException& e) {
        return e.HResult();
    }
    return 0;
}

} // namespace

TEST(MappedFile, ShowsTheFilesBytesAndAnEmptyFileAsNone)
{
    QTemporaryDir dir;
    // The explicit length 12 keeps the embedded zero byte, which a plain C string would end at.
    // The 10000-byte tail makes the mapping span several pages.
    const std::string contents = std::string("mapped\0bytes", 12) + std::string(10000, 'x');
    const auto file = MappedFile::Open(WriteFile(dir, "data.bin", contents));
    EXPECT_EQ(std::string(file->Bytes().begin(), file->Bytes().end()), contents);
    // Pages let go come back from the file unchanged.
    file->ReleaseResidentPages();
    EXPECT_EQ(std::string(file->Bytes().begin(), file->Bytes().end()), contents);
    EXPECT_TRUE(MappedFile::Open(WriteFile(dir, "empty.bin", ""))->Bytes().empty());
}

TEST(MappedFile, AMissingFileOrAFolderFails)
{
    QTemporaryDir dir;
    EXPECT_EQ(HResultOf(dir.filePath("missing.bin").toStdString()), Runtime::HResults::FileNotFound);
    EXPECT_NE(HResultOf(dir.path().toStdString()), 0);
}
