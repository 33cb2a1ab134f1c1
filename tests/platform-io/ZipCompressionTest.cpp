#include "platform/WinUtils/Compression/ZipCompression.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Veltrix::WinUtils::Compression::ZipCompression;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry of the archive (name and bytes) in archive order, read back with libzip
// after a consistency check; throws when the file is no valid archive.
Entries ReadArchive(const fs::path& archive)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        throw std::runtime_error("zip_open failed with " + std::to_string(error));
    Entries entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        entries.emplace_back(zip_get_name(zip, i, ZIP_FL_ENC_GUESS), bytes);
    }
    zip_discard(zip);
    return entries;
}

class ZipCompressionTest : public ::testing::Test {
protected:
    void SetUp() override { Runtime::StorageRoots::SetAppDataFolder(Root() / "data"); }
    void TearDown() override { Runtime::StorageRoots::SetAppDataFolder({}); }

    fs::path Root() const { return m_dir.path().toStdString(); }
    fs::path Temp() const { return Runtime::StorageRoots::TemporaryFolder(); }
    // The files left in the temporary folder (the working folder's contents included).
    std::vector<std::string> TempContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Temp()))
            names.push_back(entry.path().lexically_relative(Temp()).generic_string());
        std::ranges::sort(names);
        return names;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZipCompressionTest, CompressFolder_RoundTripsTreeWithRelativeNames)
{
    // Given a tree with a subfolder, a non-ASCII name, binary bytes and an empty folder
    const fs::path folder = Root() / "LocalState";
    const std::string binary("\0\x01\xFF\x80zip", 7);
    WriteFile(folder / "b.txt", "second by name");
    WriteFile(folder / "a.txt", "first");
    WriteFile(folder / "sub" / "Käse ✓.bin", binary);
    WriteFile(folder / "sub" / "deeper" / "c.log", std::string(100000, 'c'));
    fs::create_directories(folder / "empty");

    const auto archive = ZipCompression::CompressFolder(folder, "VxLocalDump");

    // Then files come before subfolders, each level in name order, with "/" between names
    ASSERT_TRUE(archive);
    EXPECT_EQ(*archive, Temp() / "VxLocalDump");
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"a.txt", "first"},
                                              {"b.txt", "second by name"},
                                              {"sub/Käse ✓.bin", binary},
                                              {"sub/deeper/c.log", std::string(100000, 'c')}}));
    // No copy stays behind
    EXPECT_EQ(TempContents(), (std::vector<std::string>{"VxCompression", "VxLocalDump"}));
}

TEST_F(ZipCompressionTest, CompressFiles_NamesEntriesByFileNameAndReplacesOldArchive)
{
    WriteFile(Root() / "logs" / "VxNativeLog.txt", "log line\n");
    WriteFile(Root() / "other" / "crash.json", "{}");
    WriteFile(Temp() / "VxNativeLog.zip", "an older archive");

    const auto archive =
        ZipCompression::CompressFiles({Root() / "logs" / "VxNativeLog.txt", Root() / "other" / "crash.json"}, "VxNativeLog.zip");

    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"VxNativeLog.txt", "log line\n"}, {"crash.json", "{}"}}));
}

TEST_F(ZipCompressionTest, CompressFiles_FilesOfOneName_AreAllWrittenUnderNamesOfTheirOwn)
{
    WriteFile(Root() / "one" / "same.txt", "1");
    WriteFile(Root() / "two" / "same.txt", "2");
    WriteFile(Root() / "three" / "same.txt", "3");
    WriteFile(Root() / "one" / "README", "a");
    WriteFile(Root() / "two" / "README", "b");

    const auto archive = ZipCompression::CompressFiles({Root() / "one" / "same.txt", Root() / "two" / "same.txt",
                                                        Root() / "one" / "README", Root() / "three" / "same.txt",
                                                        Root() / "two" / "README"},
                                                       "same.zip");

    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"same.txt", "1"}, {"same (2).txt", "2"}, {"README", "a"},
                                              {"same (3).txt", "3"}, {"README (2)", "b"}}));
}

TEST_F(ZipCompressionTest, EmptyInput_GivesAValidEmptyArchive)
{
    fs::create_directories(Root() / "nothing");

    const auto fromFiles = ZipCompression::CompressFiles({}, "none.zip");
    const auto fromFolder = ZipCompression::CompressFolder(Root() / "nothing", "empty-folder.zip");

    for (const auto& archive : {fromFiles, fromFolder}) {
        ASSERT_TRUE(archive);
        EXPECT_TRUE(fs::exists(*archive));
        EXPECT_TRUE(ReadArchive(*archive).empty());
    }
}

TEST_F(ZipCompressionTest, EmptyName_IsTheLocalTimeStamp)
{
    WriteFile(Root() / "a.txt", "a");

    const auto archive = ZipCompression::CompressFiles({Root() / "a.txt"}, "");

    ASSERT_TRUE(archive);
    EXPECT_TRUE(std::regex_match(archive->filename().string(), std::regex(R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d-\d{3}\.zip)")))
        << *archive;
    EXPECT_EQ(archive->parent_path(), Temp());
}

TEST_F(ZipCompressionTest, NoFolder_GivesNothingAndCreatesNothing)
{
    EXPECT_EQ(ZipCompression::CompressFolder(std::nullopt, "x.zip"), std::nullopt);
    EXPECT_TRUE(TempContents().empty());
}

TEST_F(ZipCompressionTest, Failures_GiveNoArchive)
{
    WriteFile(Root() / "one" / "same.txt", "1");
    WriteFile(Root() / "two" / "same.txt", "2");
    const struct {
        const char* what;
        std::vector<fs::path> files;
        std::string name;
    } cases[] = {
        {"missing input", {Root() / "absent.txt"}, "a.zip"},
        {"name leaving the temporary folder", {Root() / "one" / "same.txt"}, "../escaped.zip"},
        {"name with a folder", {Root() / "one" / "same.txt"}, "sub/c.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZipCompression::CompressFiles(c.files, c.name), std::nullopt);
    }
    EXPECT_FALSE(fs::exists(Temp().parent_path() / "escaped.zip"));
    EXPECT_EQ(ZipCompression::CompressFolder(Root() / "no-such-folder", "d.zip"), std::nullopt);
}

TEST_F(ZipCompressionTest, CompressFolder_DoesNotFollowLinkedFolders)
{
    // Given a folder holding a link to itself
    const fs::path folder = Root() / "loop";
    WriteFile(folder / "x.txt", "x");
    fs::create_directory_symlink(folder, folder / "again");

    const auto archive = ZipCompression::CompressFolder(folder, "loop.zip");

    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"x.txt", "x"}}));
}

// A link to a file, inside the folder or outside it, is not followed: the archive holds
// the folder's own files, never what a link points at (a user's key elsewhere).
TEST_F(ZipCompressionTest, CompressFolder_DoesNotFollowLinkedFiles)
{
    const fs::path folder = Root() / "linked";
    WriteFile(folder / "own.txt", "own");
    WriteFile(Root() / "outside" / "secret.txt", "outside secret");
    fs::create_symlink(Root() / "outside" / "secret.txt", folder / "secret.txt");
    fs::create_symlink(folder / "own.txt", folder / "again.txt");

    const auto archive = ZipCompression::CompressFolder(folder, "linked.zip");

    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"own.txt", "own"}}));
}

// Files left out by name are not archived, at any depth; a folder of that name is.
TEST_F(ZipCompressionTest, CompressFolder_LeavesOutNamedFiles)
{
    const fs::path folder = Root() / "state";
    WriteFile(folder / "token.json", "secret");
    WriteFile(folder / "keep.txt", "k");
    WriteFile(folder / "sub" / "token.json", "other");
    WriteFile(folder / "sub" / "gone.txt", "g");

    const auto archive = ZipCompression::CompressFolder(folder, "left-out.zip", {"token.json", "sub/gone.txt"});

    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadArchive(*archive), (Entries{{"keep.txt", "k"}, {"sub/token.json", "other"}}));
}

TEST_F(ZipCompressionTest, AsyncForms_CompleteWithTheArchive)
{
    WriteFile(Root() / "tree" / "f.txt", "f");

    const auto fromFolder = RuntimeTests::Await(ZipCompression::CompressFolderAsync(Root() / "tree", "tree.zip"));
    const auto fromFiles = RuntimeTests::Await(ZipCompression::CompressFilesAsync({Root() / "tree" / "f.txt"}, "files.zip"));

    ASSERT_TRUE(fromFolder && fromFiles);
    EXPECT_EQ(ReadArchive(*fromFolder), (Entries{{"f.txt", "f"}}));
    EXPECT_EQ(ReadArchive(*fromFiles), (Entries{{"f.txt", "f"}}));
}
