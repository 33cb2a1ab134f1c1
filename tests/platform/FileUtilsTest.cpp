#include "platform/Core/ServiceSettings.h"
#include "platform/System/UriExtensions.h"
#include "platform/Utils/FileUtils.h"
#include "platform/Utils/JSONFileStorage.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/storage/InMemoryRandomAccessStream.h"
#include "runtime/storage/StorageRoots.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Veltrix::Utils::FileUtils;
using Veltrix::Utils::JSONFileStorage;
using Veltrix::WinUtils::StorageManager;
using namespace Veltrix::WinUtils::Storage;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the folder's entries.
std::set<std::string> FolderItems(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string ReadAll(Runtime::IRandomAccessStream& stream)
{
    std::string text(stream.Size(), '\0');
    text.resize(stream.Read(text.data(), text.size()));
    return text;
}

} // namespace

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_packageFolder / "Assets" / "Sub");
        std::ofstream(m_packageFolder / "Assets" / "index.txt") << "package file";
        Runtime::StorageRoots::SetAppDataFolder(m_dataFolder);
        Runtime::StorageRoots::SetPackageFolder(m_packageFolder);
        StorageManager::SetCurrent(nullptr);
        m_local = StorageManager::Current()->LocalFolder();
    }
    void TearDown() override
    {
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder({});
        fs::remove_all(m_root);
    }

    const fs::path m_root = fs::temp_directory_path() / ("mimblet-fileutils-" + std::to_string(::getpid()));
    const fs::path m_dataFolder = m_root / "data";
    const fs::path m_packageFolder = m_root / "package";
    std::shared_ptr<IFolder> m_local;
};

TEST(UriExtensionsTest, ContentAddressesAndNativePaths)
{
    using System::UriExtensions;
    const std::vector<std::pair<std::string, std::string>> content = {
        {"Assets/index.txt", "ms-appx:///Assets/index.txt"},
        {"file:///tmp/a.txt", "file:///tmp/a.txt"},
        // An app-data file keeps its own address: the stream cache tells it from a package file.
        {"ms-appdata:///local/a.png", "ms-appdata:///local/a.png"},
        {"ms-appx:///Assets/a%20b.png", "ms-appx:///Assets/a b.png"},
        {"http://example.com/Assets/x.png?size=2", "ms-appx:///Assets/x.png"},
    };
    for (const auto& [address, expected] : content)
        EXPECT_EQ(UriExtensions::GetContentUri(address), expected) << address;

    const std::vector<std::pair<std::string, std::string>> native = {
        {"Assets/a.wav", "./Assets/a.wav"},
        {"/Assets/a.wav", "./Assets/a.wav"},
        {"./Assets/a.wav", "./Assets/a.wav"},
        {"ms-appx:///Assets/a%20b.wav", "./Assets/a%20b.wav"},
        {"file:///tmp/a.wav", "file:///tmp/a.wav"},
        {"ms-appdata:///local/a.png", "ms-appdata:///local/a.png"},
        {"C:/data/a.wav", "C:/data/a.wav"},
    };
    for (const auto& [address, expected] : native)
        EXPECT_EQ(UriExtensions::GetNativeFilePath(address), expected) << address;
}

// What an address or path handed to the native-path functions reaches (the road of the
// character video, the banners' pictures, and the pictures of image buttons): package
// texts stay inside the package however they are written, the app's own stored files
// are reached in their data folder, and nothing climbs out of either.
TEST_F(FileUtilsTest, NativePaths_ResolveToTheirFilesInsideTheirRoots)
{
    // Given the local file the app stored and a package file
    std::ofstream(m_dataFolder / "LocalState" / "grid_button.png") << "stored picture";
    const fs::path local = Runtime::StorageRoots::LocalFolder();
    const std::vector<std::pair<std::string, fs::path>> resolved = {
        {"Assets/index.txt", m_packageFolder / "Assets" / "index.txt"},
        {"/Assets/index.txt", m_packageFolder / "Assets" / "index.txt"},
        {"./Assets/index.txt", m_packageFolder / "Assets" / "index.txt"},
        {"ms-appx:///Assets/index.txt", m_packageFolder / "Assets" / "index.txt"},
        {"ms-appdata:///local/grid_button.png", local / "grid_button.png"},
        {"MS-APPDATA:///local/grid_button.png", local / "grid_button.png"},
        {"ms-appdata:///temp/clip.mp4", Runtime::StorageRoots::TemporaryFolder() / "clip.mp4"},
        {"file:///tmp/a.wav", "/tmp/a.wav"},
    };
    for (const auto& [text, expected] : resolved)
        EXPECT_EQ(FileUtils::ResolveNativePath(System::UriExtensions::GetNativeFilePath(text)), expected) << text;

    // When the stored picture is opened by its address, it is that file
    EXPECT_EQ(ReadAll(*FileUtils::OpenFileStream(std::string("ms-appdata:///local/grid_button.png"))), "stored picture");

    // Then no text leaves its root
    std::ofstream(m_root / "secret.txt") << "outside";
    for (const std::string text : {"../secret.txt", "/../secret.txt", "ms-appx:///../secret.txt", "ms-appdata:///local/../../secret.txt",
                                   "ms-appdata:///local/%2E%2E/%2E%2E/secret.txt", "ms-appdata:///elsewhere/secret.txt",
                                   "ms-appdata://host/local/grid_button.png"})
        EXPECT_THROW(FileUtils::ResolveNativePath(System::UriExtensions::GetNativeFilePath(text)), Runtime::ArgumentException) << text;
}

TEST_F(FileUtilsTest, Streams_ByAddressAndPath_StayInsideTheirRoots)
{
    EXPECT_EQ(ReadAll(*FileUtils::GetFileStream("ms-appx:///Assets/index.txt")), "package file");
    EXPECT_EQ(ReadAll(*FileUtils::GetFileStream("Assets/index.txt")), "package file");
    EXPECT_EQ(ReadAll(*FileUtils::OpenFileStream("/Assets/index.txt")), "package file");
    EXPECT_EQ(ReadAll(*FileUtils::OpenFileStream(fs::path("Assets/index.txt"))), "package file");
    std::ofstream(m_dataFolder / "LocalState" / "saved.txt") << "local file";
    EXPECT_EQ(ReadAll(*FileUtils::GetFileStream("ms-appdata:///local/saved.txt")), "local file");

    // Missing files are not-found errors; ".." cannot climb out of the package
    try {
        FileUtils::GetFileStream("ms-appx:///Assets/missing.txt");
        FAIL();
    } catch (const Runtime::PlatformException& e) {
        EXPECT_EQ(e.HResult(), Runtime::HResults::FileNotFound);
    }
    std::ofstream(m_root / "secret.txt") << "outside";
    EXPECT_THROW(FileUtils::GetFileStream("ms-appx:///../secret.txt"), Runtime::ArgumentException);
    EXPECT_THROW(FileUtils::OpenFileStream("../secret.txt"), Runtime::ArgumentException);
    EXPECT_THROW(FileUtils::OpenFileStream("Assets/%2E%2E/../secret.txt"), Runtime::ArgumentException);

    // A new file once; the second time it exists
    auto created = FileUtils::CreateFileStream("Assets/new.bin");
    created->Write("xy", 2);
    created.reset();
    EXPECT_THROW(FileUtils::CreateFileStream("Assets/new.bin"), Runtime::IOException);
    EXPECT_EQ(ReadText(m_packageFolder / "Assets" / "new.bin"), "xy");
    EXPECT_THROW(FileUtils::OpenFileStreamForWrite(m_packageFolder / "Assets" / "none.bin"), Runtime::PlatformException);
    EXPECT_FALSE(fs::exists(m_packageFolder / "Assets" / "none.bin"));
}

TEST_F(FileUtilsTest, CachedStream_IsTheSameObjectAtPositionZero)
{
    auto first = FileUtils::GetCachedFileStream("ms-appx:///Assets/index.txt");
    char c;
    first->Read(&c, 1);
    auto second = FileUtils::GetCachedFileStream("Assets/index.txt"); // the same content address
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Position(), 0u);

    // An app-data file of the same path is a file of its own, never the package's.
    fs::create_directories(m_packageFolder / "local");
    std::ofstream(m_packageFolder / "local" / "same.txt") << "package file";
    std::ofstream(m_dataFolder / "LocalState" / "same.txt") << "local file";
    EXPECT_EQ(ReadAll(*FileUtils::GetCachedFileStream("ms-appx:///local/same.txt")), "package file");
    EXPECT_EQ(ReadAll(*FileUtils::GetCachedFileStream("ms-appdata:///local/same.txt")), "local file");
}

TEST_F(FileUtilsTest, FolderPaths_CreateFoldersButNeverTheLastElement)
{
    auto b = FileUtils::GetOrCreateFolderFromPath(m_local, "a/b/");
    EXPECT_EQ(b->Name(), "b");
    EXPECT_TRUE(fs::is_directory(m_dataFolder / "LocalState" / "a" / "b"));

    auto same = FileUtils::GetOrCreateFolderFromPath(m_local, "a/b/f.txt");
    EXPECT_EQ(same->Path(), b->Path());
    EXPECT_FALSE(fs::exists(m_dataFolder / "LocalState" / "a" / "b" / "f.txt"));
    EXPECT_EQ(FileUtils::GetOrCreateFolderFromPath(m_local, "f.txt")->Path(), m_local->Path());

    // An archive-style path cannot climb out
    EXPECT_THROW(FileUtils::GetOrCreateFolderFromPath(m_local, "a/../../x/"), Runtime::ArgumentException);
    EXPECT_FALSE(fs::exists(m_dataFolder / "x"));

    // Files along a path: null for a missing folder or file
    b->CreateFile("f.txt");
    EXPECT_EQ(FileUtils::OpenFileFromPath(m_local, "a/b/f.txt")->Path(), b->Path() + "/f.txt");
    EXPECT_EQ(FileUtils::OpenFileFromPath(m_local, "missing/f.txt"), nullptr);
    EXPECT_EQ(FileUtils::OpenFileFromPath(m_local, "a/b/missing.txt"), nullptr);
    EXPECT_EQ(FileUtils::OpenFileFromPath(m_local, "a/../a/b/f.txt"), nullptr);
    EXPECT_EQ(FileUtils::OpenFileFromPath(nullptr, "a/b/f.txt"), nullptr);

    EXPECT_EQ(FileUtils::GetRecursiveFolderFromInstalledLocation("Assets/Sub")->Path(), (m_packageFolder / "Assets" / "Sub").string());
    EXPECT_THROW(FileUtils::GetRecursiveFolderFromInstalledLocation("Assets/None"), Runtime::PlatformException);
}

TEST_F(FileUtilsTest, JSONFileStorage_KeepsTheListAcrossInstances_AndSurvivesABadFile)
{
    {
        JSONFileStorage<std::string> list("list.json");
        list.Add("a");
        list.Add("b", false);
        list.Insert(0, "z");
        EXPECT_EQ(list.IndexOf("b"), 2);
        EXPECT_TRUE(list.Remove("a"));
    }
    JSONFileStorage<std::string> reloaded("list.json");
    ASSERT_EQ(reloaded.Count(), 2u);
    EXPECT_EQ(reloaded[0], "z");
    EXPECT_EQ(reloaded[1], "b");

    std::ofstream(m_dataFolder / "LocalState" / "bad.json") << "{not json";
    JSONFileStorage<int> bad("bad.json");
    EXPECT_EQ(bad.Count(), 0u);
    bad.Add(1);
    EXPECT_EQ(ReadText(m_dataFolder / "LocalState" / "bad.json"), "[1]");
    EXPECT_THROW(JSONFileStorage<int>("../escape.json"), Runtime::ArgumentException);
}

// A writer killed at random moments while it replaces a file leaves the old contents or
// the new, never a mix or a shortened file.
TEST_F(FileUtilsTest, ReplaceFileContents_KilledWriterLeavesOldOrNew)
{
    const fs::path file = m_dataFolder / "LocalState" / "state.json";
    constexpr size_t size = 4 << 20;
    const std::string a(size, 'a');
    const std::string b(size, 'b');
    FileUtils::ReplaceFileContents(file, a);

    std::mt19937 random(42);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                FileUtils::ReplaceFileContents(file, i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const std::string text = ReadText(file);
        ASSERT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes, starting '"
                                           << text.substr(0, 1) << "' and ending '" << (text.empty() ? "" : text.substr(text.size() - 1)) << "'";
        // Nothing of the killed writer stays once the file is replaced again
        FileUtils::ReplaceFileContents(file, text);
        EXPECT_EQ(FolderItems(file.parent_path()), std::set<std::string>{"state.json"}) << "round " << round;
    }
}

// The file gets the mode asked for, also where an older file had a wider one.
TEST_F(FileUtilsTest, ReplaceFileContents_GivesTheFileItsMode)
{
    const fs::path file = m_dataFolder / "LocalState" / "tokens.json";
    const struct {
        std::optional<fs::perms> mode;
        unsigned expected;
    } cases[] = {{std::nullopt, 0644}, {fs::perms::owner_read | fs::perms::owner_write, 0600}, {std::nullopt, 0644}};
    for (const auto& c : cases) {
        if (c.mode)
            FileUtils::ReplaceFileContents(file, "secret", *c.mode);
        else
            FileUtils::ReplaceFileContents(file, "plain");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected);
    }
}

// A stream's whole contents, from its start whatever its position, larger than one read.
TEST_F(FileUtilsTest, ReplaceFileContents_FromAStreamWritesAllOfIt)
{
    const fs::path file = m_dataFolder / "LocalState" / "Pictures" / "picture.png";
    fs::create_directories(file.parent_path());
    std::string bytes(300 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    Runtime::InMemoryRandomAccessStream stream(bytes);
    stream.Seek(1000);
    FileUtils::ReplaceFileContents(file, stream);
    EXPECT_EQ(ReadText(file), bytes);
    EXPECT_EQ(FolderItems(file.parent_path()), (std::set<std::string>{"picture.png"}));
}

TEST_F(FileUtilsTest, ReplaceFileContents_RemovesTemporariesOfDeadWritersOnly)
{
    const fs::path folder = m_dataFolder / "LocalState";
    const fs::path file = folder / "state.json";
    // A dead writer's file, a live writer's (it holds the lock), and another file's
    for (const char* name : {".state.json.a1B2c3", ".state.json.LIVE00", ".other.json.a1B2c3", ".state.json.tooLong7"})
        std::ofstream(folder / name) << "partial";
    const int live = ::open((folder / ".state.json.LIVE00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    FileUtils::ReplaceFileContents(file, "new");

    EXPECT_EQ(ReadText(file), "new");
    EXPECT_EQ(FolderItems(folder),
              (std::set<std::string>{"state.json", ".state.json.LIVE00", ".other.json.a1B2c3", ".state.json.tooLong7"}));
    ::close(live);
}

// A configuration file is read whole only below the limit: a runaway one (here a sparse
// 50 MB service-settings file) is ignored with a warning, unread, as a broken one would be.
TEST_F(FileUtilsTest, ConfigurationFiles_OverTheLimitOrNotAFile_AreIgnoredWithAWarning)
{
    using Veltrix::WinUtils::Log::Logger;
    const Logger::LogLevel level = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::WARN);
    const fs::path small = m_root / "small.json";
    std::ofstream(small) << "{\"a\": \"b\"}";
    const fs::path huge = m_dataFolder / "LocalState" / std::string(Veltrix::Core::ServiceSettings::FileName);
    fs::create_directories(huge.parent_path());
    std::ofstream(huge) << "{\"FileUtilsTestKey\": \"local\"}";
    fs::resize_file(huge, 50'000'000);
    std::ofstream(m_packageFolder / "Assets" / std::string(Veltrix::Core::ServiceSettings::FileName))
        << "{\"FileUtilsTestKey\": \"package\"}";
    const fs::path fifo = m_root / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        fs::path file;
        std::uintmax_t limit;
        std::optional<std::string> text;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {small, 10, "{\"a\": \"b\"}", ""},                  // exactly at the limit
        {small, 9, std::nullopt, "is larger than 9 bytes"},
        {m_root / "missing.json", 10, std::nullopt, ""},     // missing: no word
        {m_root, 10, std::nullopt, "is not a file"},         // a folder
        {fifo, 10, std::nullopt, "is not a file"},           // would block reading
        {huge, FileUtils::MaxConfigurationBytes, std::nullopt, "is larger than 8388608 bytes"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(FileUtils::ReadConfigurationFile(c.file, c.limit), c.text) << c.file;
        const std::string warnings = testing::internal::GetCapturedStderr();
        if (c.warning.empty())
            EXPECT_EQ(warnings, "") << c.file;
        else
            EXPECT_NE(warnings.find("WARN "), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }

    // The service settings keep the package's value and say why the local file was left out.
    testing::internal::CaptureStderr();
    Veltrix::Core::ServiceSettings::Reload();
    EXPECT_EQ(Veltrix::Core::ServiceSettings::Get("FileUtilsTestKey"), "package");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find(huge.string() + " is larger than"), std::string::npos) << warnings;
    Veltrix::Core::ServiceSettings::Reload();
    Logger::SetLevel(level);
}

// A local service-settings file that is garbage is the machine's problem, not the app's:
// one warning that names the file (no stack, no error), and the package's values hold.
TEST_F(FileUtilsTest, ServiceSettings_GarbageLocalFile_IsOneWarning)
{
    using Veltrix::Core::ServiceSettings;
    std::ofstream(m_packageFolder / "Assets" / std::string(ServiceSettings::FileName)) << "{\"FileUtilsTestKey\": \"package\"}";
    const fs::path local = m_dataFolder / "LocalState" / std::string(ServiceSettings::FileName);
    fs::create_directories(local.parent_path());
    struct Case {
        std::string text;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"garbage {\"", " is not a JSON object; ignored"},
        {"[\"FileUtilsTestKey\", \"local\"]", " is not a JSON object; ignored"},
        {"{\"FileUtilsTestKey\": 7}", ": the value of \"FileUtilsTestKey\" is not a text; ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(local, std::ios::trunc) << c.text;
        testing::internal::CaptureStderr();
        ServiceSettings::Reload();
        EXPECT_EQ(ServiceSettings::Get("FileUtilsTestKey"), "package");
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_TRUE(errors.starts_with("WARN ")) << errors;
        EXPECT_NE(errors.find("#ServiceSettings -- " + local.string() + c.warning), std::string::npos) << errors;
    }
    ServiceSettings::Reload();
}
