/*
 * Tests unpacking add-on archives: each test builds a zip with Tests::WriteArchive in the app data
 * "download" folder and unpacks it with AddonZipHelper::UnZipFile into the extracted add-ons
 * folder. It then checks the files on disk and the record read back through AddonInfoParser. For
 * refused archives it checks that the app data tree is unchanged. The fixture sets the store
 * height to 960 before each test and back to 0 after it. It also seeds two app files in the local
 * folder, which several tests treat as targets that must never change.
 */
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/AddonZipHelper.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/Compression/ZipArchiveReader.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/economy/AddonTestArchive.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using Tests::ArchiveEntry;
using Veltrix::Parlora::Addons::AddonAnimationCoords;
using Veltrix::Parlora::Addons::AddonInfo;
using Veltrix::Parlora::Addons::AddonInfoParser;
using Veltrix::Parlora::Addons::AddonInfoState;
using Veltrix::Parlora::Addons::AddonZipHelper;
using Veltrix::Parlora::Addons::StoreInventory;
using Veltrix::WinUtils::Compression::ZipArchiveReader;
using Veltrix::WinUtils::Compression::ZipLimits;

namespace {

// The archive file name "hat.960.a.1.zip" matches this URL's last segment. The tests expect the
// record to be saved as "hat.960.a.1.zip.json" and checked as version 1 of "hat".
const std::string ArchiveUrl = "http://127.0.0.1/anims/hat.960.a.1.zip";

// Reads the whole file as bytes. If the file cannot be opened, nothing is copied into the string
// stream, so the result is an empty string and the comparison fails instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class AddonArchiveTest : public ::testing::Test {
protected:
    // The height 960 matches the ".960." in the archive and record names, so the installed checks
    // look for the same names that unpacking writes. The local folder is created first because
    // std::ofstream does not create missing folders.
    void SetUp() override
    {
        StoreInventory::Instance().SetHeight(960);
        fs::create_directories(Local());
        // The app's own files beside the extraction folder.
        std::ofstream(Local() / "bqevents.db") << "events";
        std::ofstream(Local() / "grid_cache.json") << "{\"grid\":1}";
    }
    // Resets the shared inventory so the height does not carry into tests run later in the same
    // process.
    void TearDown() override { StoreInventory::Instance().SetHeight(0); }

    fs::path Local() const { return Runtime::StorageRoots::LocalFolder(); }
    fs::path Addons() const { return AddonInfoParser::ExtractedAddonsFolder(); }
    fs::path Archive() const { return Runtime::StorageRoots::AppDataFolder() / "download" / "hat.960.a.1.zip"; }

    // Unpacks with no progress callback. When no limits are given, the ZipLimits defaults apply.
    void Unzip(const std::vector<ArchiveEntry>& entries, ZipLimits limits = {})
    {
        Tests::WriteArchive(Archive(), entries);
        AddonZipHelper::UnZipFile(ArchiveUrl, Archive(), Addons(), nullptr, limits);
    }

    // Every file and folder of the app data folder but the archive, the settings and the log.
    std::set<std::string> Tree() const
    {
        std::set<std::string> names;
        const fs::path root = Runtime::StorageRoots::AppDataFolder();
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Names are made relative and use forward slashes, so two snapshots compare as plain
            // string sets. The prefix tests also drop anything else whose name merely begins with
            // "download" or "settings.db".
            const std::string name = entry.path().lexically_relative(root).generic_string();
            if (!name.starts_with("download") && !name.starts_with("settings.db") && !name.ends_with("VxNativeLog.txt"))
                names.insert(name);
        }
        return names;
    }

    // Each test gets its own TempSettings instance, created with the fixture and destroyed after
    // TearDown.
    Tests::TempSettings settings;
};

TEST_F(AddonArchiveTest, GoodArchive_WritesItsTreeAndSavesTheRecord)
{
    // Given an archive with frames, coordinates, a default frame, a sound and responses
    const std::vector<ArchiveEntry> entries = {
        {"blink/", "", std::nullopt},
        {"blink/hat/", "", std::nullopt},
        {"blink/hat/hat_0001.png", "png1", std::nullopt},
        {"blink/hat/hat_0000.png", "png0", std::nullopt},
        {"blink/hat/coordsIpad.csv", "10,20,30,40\r\n\r\n11, 21 ,30,40,2\n", std::nullopt},
        {"blink/hat/coords.csv", "99,99,99,99\n", std::nullopt},
        {"default/hat/d.png", "def", std::nullopt},
        {"default/hat/coordsIpad.csv", "1,2,3,4\n5,6,7,8,9\n", std::nullopt},
        {"sounds/hat/hat.wav", "RIFF", std::nullopt},
        {"texts/hat/responses.txt", "hello\n  \nworld\n", std::nullopt},
        {"texts/hat/other.txt", "ignored", std::nullopt},
    };
    // The callback is called once per entry, folder entries included, so 11 entries give 11
    // values, and the last value must be exactly 1.0.
    std::vector<double> progress;
    Tests::WriteArchive(Archive(), entries);
    AddonZipHelper::UnZipFile(ArchiveUrl, Archive(), Addons(), [&](double p) { progress.push_back(p); });

    // Then the files are in place and the record reads back from its remembered info file
    EXPECT_EQ(ReadText(Addons() / "blink" / "hat" / "hat_0000.png"), "png0");
    // Only the iPad coordinate file is read. None of the 99s from coords.csv appear in the
    // expected coordinates, and other.txt does not show up in the responses.
    EXPECT_EQ(ReadText(Addons() / "sounds" / "hat" / "hat.wav"), "RIFF");
    EXPECT_EQ(progress.size(), entries.size());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 1), AddonInfoState::Installed);
    const AddonInfo info = AddonInfoParser::ReadFromFile("hat.960.a.1.zip.json");
    const std::string root = Addons().string();
    EXPECT_EQ(info.AddonId, "hat");
    EXPECT_EQ(info.RootFolderPath, root);
    // Addressed in the local folder, as the app's pictures are loaded
    EXPECT_EQ(info.SoundUri, QUrl("ms-appdata:///local/Addons/sounds/hat/hat.wav"));
    EXPECT_EQ(AddonInfo::PathOfUri(info.SoundUri), Addons() / "sounds" / "hat" / "hat.wav");
    EXPECT_EQ(info.ResponsesUri, QUrl("ms-appdata:///local/Addons/texts/hat/responses.txt"));
    // The whitespace-only middle line of responses.txt is dropped, leaving two responses.
    EXPECT_EQ(info.Responses, (std::vector<std::string>{"hello", "world"}));
    EXPECT_EQ(info.DefaultFrameUri, QUrl("ms-appdata:///local/Addons/default/hat/d.png"));
    // The default folder has two coordinate lines, and the expected {5, 6, 9} comes from the
    // second, five-field line.
    EXPECT_EQ(info.DefaultFrameCoords, (AddonAnimationCoords{5, 6, 9}));
    const auto& blink = info.AddonAnimations.at("blink");
    // Blank lines between \r\n endings are skipped, and spaces around numbers are trimmed. A
    // four-field line gets 0 as its third value, while "11, 21 ,30,40,2" takes its fifth field, 2.
    EXPECT_EQ(blink.AddonAnimationFrameCoords, (std::vector<AddonAnimationCoords>{{10, 20, 0}, {11, 21, 2}}));
    ASSERT_EQ(blink.AddonAnimationFrameUris.size(), 2u);
    // hat_0001.png was stored before hat_0000.png in the archive, but the frame URIs come out in
    // name order.
    EXPECT_TRUE(blink.AddonAnimationFrameUris[0].path().endsWith("hat_0000.png"));
    EXPECT_TRUE(blink.AddonAnimationFrameUris[1].path().endsWith("hat_0001.png"));
}

TEST_F(AddonArchiveTest, HostileArchives_AreRefusedBeforeAnythingIsWritten)
{
    // Each case appends one hostile entry to the same two good entries and may also tighten the
    // limits.
    struct Case {
        const char* what;
        ArchiveEntry hostile;
        ZipLimits limits;
    };
    // Judging by these cases, the first field caps the entry count, the second the size of one
    // entry, and the third the total. The good entries hold 700 + 7 bytes, so a 900-byte third
    // entry reaches 1607, which is over 1500. A 1001-byte entry is one byte over 1000.
    const ZipLimits small{3, 1000, 1500};
    const std::vector<Case> cases = {
        {"parent folder", {"../grid_cache.json", "owned", std::nullopt}, {}},
        {"parent of the local folder", {"../../evil.txt", "owned", std::nullopt}, {}},
        {"absolute path", {"/tmp/mimblet-evil.txt", "owned", std::nullopt}, {}},
        {"back out of a folder", {"a/../../bqevents.db", "owned", std::nullopt}, {}},
        {"backslashes", {"a\\..\\..\\bqevents.db", "owned", std::nullopt}, {}},
        {"current folder", {"./blink/x.png", "owned", std::nullopt}, {}},
        {"empty name", {"blink//x.png", "owned", std::nullopt}, {}},
        {"symbolic link", {"blink/hat/link", "../../../grid_cache.json", S_IFLNK | 0777}, {}},
        {"pipe", {"blink/hat/pipe", "", S_IFIFO | 0644}, {}},
        {"device", {"blink/hat/dev", "", S_IFCHR | 0644}, {}},
        {"folder mode on a file name", {"blink/hat/x.png", "", S_IFDIR | 0755}, {}},
        {"oversized entry", {"blink/hat/big.png", std::string(1001, 'b'), std::nullopt}, small},
        {"too much in total", {"blink/hat/b.png", std::string(900, 'b'), std::nullopt}, small},
        {"too many entries", {"blink/hat/c.png", "c", std::nullopt}, ZipLimits{2, 1000, 1500}},
    };
    // The snapshot is taken once for all cases. Anything one case leaves behind would also break
    // the comparisons of every later case.
    const auto before = Tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given a good entry first and the hostile one after it
        const std::vector<ArchiveEntry> entries = {{"blink/hat/a.png", std::string(700, 'a'), std::nullopt},
                                                   {"blink/hat/coordsIpad.csv", "1,2,3,4", std::nullopt},
                                                   c.hostile};
        // Then unpacking fails and nothing at all was written, inside or outside
        EXPECT_THROW(Unzip(entries, c.limits), Runtime::IOException);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(ReadText(Local() / "grid_cache.json"), "{\"grid\":1}");
        EXPECT_EQ(ReadText(Local() / "bqevents.db"), "events");
        // This is where the absolute-path case would have written if the path had been honoured.
        EXPECT_FALSE(fs::exists("/tmp/mimblet-evil.txt"));
        EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 1), AddonInfoState::NotInstalled);
    }
}

// A symbolic link already sitting at the destination name must not be followed when the archive's
// file is written.
TEST_F(AddonArchiveTest, LinkAlreadyOnDisk_IsNotFollowedOutOfTheFolder)
{
    // Given a link inside the extraction folder that points at the app's own file
    fs::create_directories(Addons() / "blink" / "hat");
    fs::create_symlink(Local() / "grid_cache.json", Addons() / "blink" / "hat" / "a.png");

    // Then the archive's file replaces the link and the app's file is untouched
    Unzip({{"blink/hat/a.png", "owned", std::nullopt}});
    EXPECT_EQ(ReadText(Local() / "grid_cache.json"), "{\"grid\":1}");
    // Passing requires the link itself to be replaced by a regular file, not written through.
    EXPECT_FALSE(fs::is_symlink(Addons() / "blink" / "hat" / "a.png"));
    EXPECT_EQ(ReadText(Addons() / "blink" / "hat" / "a.png"), "owned");
}

TEST_F(AddonArchiveTest, LinksAlreadyOnDisk_AreNeverWrittenThrough)
{
    const fs::path outside = Runtime::StorageRoots::AppDataFolder() / "outside";
    fs::create_directories(outside);
    fs::create_directories(Addons());
    // Planted links accumulate across cases. They sit under different subfolders ("blink" and
    // "wave"), so each case unpacks onto its own link.
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string entry;
    };
    const std::vector<Case> cases = {
        // A folder on the way is a link out: not even a folder may be made behind it.
        {"folder link", [&] { fs::create_symlink(outside, Addons() / "blink"); }, "blink/hat/a.png"},
        // A hard link is a plain file inside the folder that shares the app's file.
        {"hard link",
         [&] {
             fs::create_directories(Addons() / "wave" / "hat");
             fs::create_hard_link(Local() / "grid_cache.json", Addons() / "wave" / "hat" / "a.png");
         },
         "wave/hat/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Exceptions are swallowed because either refusing or writing a fresh file is acceptable
        // here. The test only checks what happens outside the extraction folder.
        try {
            Unzip({{c.entry, "owned", std::nullopt}});
        } catch (const std::exception&) {
        }
        // An empty "outside" folder shows that no folder or file was created behind the folder
        // link.
        EXPECT_TRUE(fs::is_empty(outside));
        // The hard link shares its content with grid_cache.json, so writing into the existing file
        // in place would change this text.
        EXPECT_EQ(ReadText(Local() / "grid_cache.json"), "{\"grid\":1}");
    }
}

TEST_F(AddonArchiveTest, ReaderSplitsSafePaths)
{
    EXPECT_EQ(ZipArchiveReader::SplitEntryPath("a/b/c.png"), (std::vector<std::string>{"a", "b", "c.png"}));
    // A trailing slash, as on folder entries, yields no empty last part.
    EXPECT_EQ(ZipArchiveReader::SplitEntryPath("a/b/"), (std::vector<std::string>{"a", "b"}));
    // ".." is refused only as a whole part, so names that merely contain two dots are kept.
    EXPECT_EQ(ZipArchiveReader::SplitEntryPath("..a/b..c"), (std::vector<std::string>{"..a", "b..c"}));
    // Refused here: empty names, root-only or absolute paths, "." and ".." parts, backslashes, and
    // empty parts between slashes.
    for (const char* bad : {"", "/", "..", "a/..", "a/./b", "/a", "a\\b", "a//b", "a/../b"})
        EXPECT_THROW(ZipArchiveReader::SplitEntryPath(bad), Runtime::IOException) << bad;
}

TEST_F(AddonArchiveTest, BrokenArchive_Throws)
{
    // The download folder is created first, since the fixture does not make it and std::ofstream
    // will not.
    fs::create_directories(Archive().parent_path());
    std::ofstream(Archive()) << "PK not really";
    // The file starts with the zip signature letters but is not a zip. Unreadable contents and a
    // missing file both must raise IOException.
    EXPECT_THROW(AddonZipHelper::UnZipFile(ArchiveUrl, Archive(), Addons(), nullptr), Runtime::IOException);
    EXPECT_THROW(AddonZipHelper::UnZipFile(ArchiveUrl, Archive().parent_path() / "missing.zip", Addons(), nullptr),
                 Runtime::IOException);
}

TEST_F(AddonArchiveTest, CoordinatesWithoutImages_FailTheInstall)
{
    // A coordinate file with no frame image fails, and so does a layout with files directly in the
    // animation folder and no add-on subfolder. Any exception type is accepted.
    EXPECT_ANY_THROW(Unzip({{"blink/hat/coordsIpad.csv", "1,2,3,4", std::nullopt}}));
    EXPECT_ANY_THROW(Unzip({{"blink/coordsIpad.csv", "1,2,3,4", std::nullopt}, {"blink/x.png", "x", std::nullopt}}));
    // Neither failed attempt may leave a record behind.
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 1), AddonInfoState::NotInstalled);
}

} // namespace
