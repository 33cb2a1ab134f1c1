/*
 * Checks how StorageRoots picks the app's data, local, roaming, temporary, settings and package
 * locations from environment variables or from folders set in code. The folder getters create
 * their folders with owner-only mode on each call, and RestrictFolders tightens folders that
 * already exist. It also checks how StorageAddress turns app-scheme addresses and relative names
 * into paths under those roots and refuses any that could reach outside them. The fixture points
 * the data and package roots at a temporary folder and clears them afterwards, so tests that read
 * the environment see no leftover setting.
 */
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

using Runtime::StorageAddress;
using Runtime::StorageRoots;
using TestSupport::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

// QTemporaryDir removes its folder when destroyed, so every path built from it is gone after the
// test.
fs::path TempPath(const QTemporaryDir& dir) { return dir.path().toStdString(); }

// Points the roots at a temporary folder for one test.
class StorageRootsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before the roots are pointed at a folder that does not
        // exist.
        ASSERT_TRUE(m_dir.isValid());
        StorageRoots::SetAppDataFolder(Root() / "data");
        StorageRoots::SetPackageFolder(Root() / "package");
    }
    void TearDown() override
    {
        // Empty paths clear the settings, so later tests fall back to the environment again.
        StorageRoots::SetAppDataFolder({});
        StorageRoots::SetPackageFolder({});
    }
    fs::path Root() const { return TempPath(m_dir); }

    QTemporaryDir m_dir;
};

} // namespace

TEST(StorageRoots, AppDataFolder_FollowsEnvironment)
{
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    struct Case {
        // A nullopt field unsets the variable for that case; the third case shows that an empty
        // MIMBLET_DATA_DIR counts as unset.
        std::optional<std::string> dataDir, xdgDataHome, xdgCacheHome;
        fs::path expected, expectedTemp;
    };
    const fs::path home = root / "home";
    // For example, the second case has no data dir and XDG_DATA_HOME set to root/xdg, so data goes
    // to root/xdg plus the app folder and temp goes under root/cache. In the fourth case the
    // relative values are ignored, so both fall back to HOME.
    const Case cases[] = {
        // A chosen data folder keeps the temporary folder inside it.
        {root / "explicit", (root / "xdg").string(), (root / "cache").string(), root / "explicit", root / "explicit" / "TempState"},
        {std::nullopt, (root / "xdg").string(), (root / "cache").string(), root / "xdg" / "mimblet", root / "cache" / "mimblet" / "TempState"},
        {std::string(), (root / "xdg").string(), std::nullopt, root / "xdg" / "mimblet", home / ".cache" / "mimblet" / "TempState"},
        // Relative XDG folders are invalid and ignored.
        {std::nullopt, std::string("relative/xdg"), std::string("relative/cache"), home / ".local" / "share" / "mimblet",
         home / ".cache" / "mimblet" / "TempState"},
        {std::nullopt, std::nullopt, std::nullopt, home / ".local" / "share" / "mimblet", home / ".cache" / "mimblet" / "TempState"},
    };
    // HOME is fixed for all cases, so the fallback folders land inside the temporary root and can
    // be predicted.
    ScopedEnvironment homeEnv("HOME", home.string());
    for (const auto& c : cases) {
        ScopedEnvironment dataDir("MIMBLET_DATA_DIR", c.dataDir);
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnvironment cache("XDG_CACHE_HOME", c.xdgCacheHome);
        SCOPED_TRACE(c.expected);

        // The same process gets different answers per case, so each getter reads the environment
        // when it is called.
        EXPECT_EQ(StorageRoots::AppDataFolder(), c.expected);
        EXPECT_EQ(StorageRoots::LocalFolder(), c.expected / "LocalState");
        EXPECT_EQ(StorageRoots::TemporaryFolder(), c.expectedTemp);
        EXPECT_EQ(StorageRoots::SettingsFile(), c.expected / "settings.db");
        // Asking for a folder creates it, so the folders exist without any separate create step.
        EXPECT_TRUE(fs::is_directory(c.expected / "LocalState"));
        EXPECT_TRUE(fs::is_directory(c.expectedTemp));
    }
}

TEST_F(StorageRootsFixture, Folders_AreCreatedAgainWhenRemoved)
{
    const auto local = StorageRoots::LocalFolder();
    // Removing the whole data root after the first call checks that the next call makes the folder
    // again rather than relying on an earlier result.
    fs::remove_all(Root() / "data");

    EXPECT_EQ(StorageRoots::LocalFolder(), local);
    EXPECT_TRUE(fs::is_directory(local));
}

namespace {

unsigned ModeOf(const fs::path& path)
{
    // The mask keeps only the permission bits, so 0700 means read, write and execute for the owner
    // alone.
    return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

} // namespace

// The folders hold the settings, sign-in tokens and capability addresses: the user's
// alone, when made and, for folders an older version made, from the start on.
TEST(StorageRoots, Folders_AreTheUsersAlone)
{
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    ScopedEnvironment homeEnv("HOME", (root / "home").string());
    ScopedEnvironment dataDir("MIMBLET_DATA_DIR", std::nullopt);
    ScopedEnvironment xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    const fs::path data = root / "home" / ".local" / "share" / "mimblet";
    const fs::path cacheFolder = root / "home" / ".cache" / "mimblet";
    // The data and cache roots themselves are checked as well as their subfolders.
    const fs::path folders[] = {data, data / "LocalState", data / "RoamingState", cacheFolder, cacheFolder / "TempState"};

    // Made by the app
    StorageRoots::LocalFolder();
    StorageRoots::RoamingFolder();
    StorageRoots::TemporaryFolder();
    for (const auto& folder : folders)
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    // ".local" is created on the way to the data folder but is not the app's, so it keeps the
    // process's default mode.
    EXPECT_NE(ModeOf(root / "home" / ".local"), 0700u) << "a parent that is not the app's keeps the default";

    // Made wider by an older version: tightened at start
    for (const auto& folder : folders)
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                                    | fs::perms::others_exec);
    // Every folder has been widened to 0755 first, so a result of 0700 shows RestrictFolders set
    // each mode back.
    StorageRoots::RestrictFolders();
    for (const auto& folder : folders)
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
}

TEST(StorageRoots, PackageFolder_IsExecutableFolderUnlessOverridden)
{
    ScopedEnvironment unset("MIMBLET_PACKAGE_DIR", std::nullopt);
    // With no override, the package folder is the directory of the running executable, read
    // through the Linux /proc/self/exe link.
    EXPECT_EQ(StorageRoots::PackageFolder(), fs::read_symlink("/proc/self/exe").parent_path());
    {
        ScopedEnvironment env("MIMBLET_PACKAGE_DIR", "/opt/mimblet/share");
        EXPECT_EQ(StorageRoots::PackageFolder(), "/opt/mimblet/share");
        // A folder set in code takes precedence over the environment variable.
        StorageRoots::SetPackageFolder("/srv/pkg");
        EXPECT_EQ(StorageRoots::PackageFolder(), "/srv/pkg");
        StorageRoots::SetPackageFolder({});
    }
}

TEST(StorageAddress, CheckName_RefusesWhatCouldLeaveAFolder)
{
    // The explicit length of 3 keeps the embedded NUL; a plain literal would end at it and give
    // just "a".
    const std::string refused[] = {"", ".", "..", "a/b", "/", "a\\b", "\\", std::string("a\0b", 3)};
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        try {
            // The second argument comes back as the exception's ParamName, so callers can name
            // their own parameter.
            StorageAddress::CheckName(name, "desiredName");
            ADD_FAILURE() << "accepted";
        } catch (const Runtime::ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), "desiredName");
        }
    }
    // Only "." and ".." exactly are refused; other names made of or containing dots are accepted.
    for (const std::string name : {"index.txt", "..a", "a..", ".hidden", "a b", "Grüße 🐱.json", "..."})
        EXPECT_NO_THROW(StorageAddress::CheckName(name)) << name;
}

TEST_F(StorageRootsFixture, ToPath_MapsAddressesIntoTheirRoots)
{
    const auto package = Root() / "package";
    const auto data = Root() / "data";
    // Schemes and the first ms-appdata segment match regardless of case, percent escapes are
    // undone inside a name, and backslashes split ms-appx paths. The local, temp and roaming
    // segments map to LocalState, TempState and RoamingState under the data root.
    const std::pair<std::string, fs::path> cases[] = {
        {"ms-appx:///Assets/index.txt", package / "Assets" / "index.txt"},
        {"ms-appx:///Assets\\Sounds\\purr_F-03.wav", package / "Assets" / "Sounds" / "purr_F-03.wav"},
        {"MS-APPX:///Assets/a%20b.png", package / "Assets" / "a b.png"},
        {"ms-appx:///Assets/", package / "Assets"},
        {"ms-appx:///", package},
        {"ms-appdata:///local/grid_cache.json", data / "LocalState" / "grid_cache.json"},
        {"ms-appdata:///local/Addons/x/coords.csv", data / "LocalState" / "Addons" / "x" / "coords.csv"},
        {"ms-appdata:///LOCAL", data / "LocalState"},
        {"ms-appdata:///temp/clip.mp4", data / "TempState" / "clip.mp4"},
        {"ms-appdata:///roaming/x", data / "RoamingState" / "x"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(StorageAddress::ToPath(address), expected) << address;
}

TEST_F(StorageRootsFixture, ToPath_RefusesEscapesAndForeignAddresses)
{
    const char* refused[] = {
        "ms-appx:///../etc/passwd",
        "ms-appx:///Assets/../../etc/passwd",
        "ms-appx:///Assets\\..\\..\\etc\\passwd", // backslashes become "/" first
        "ms-appx:////etc/passwd",                 // an absolute path after the root
        "ms-appx:///Assets//index.txt",
        "ms-appx:///%2E%2E/etc/passwd",           // escapes are undone only within a name
        "ms-appx:///Assets%2F..%2F..%2Fx",
        "ms-appx:///a%00b",
        "ms-appx://other.package/Assets/index.txt",
        "ms-appx:Assets/index.txt",
        "ms-appdata:///local/../settings.db",
        "ms-appdata:///local/./x",
        "ms-appdata:///local/a\\b",               // not a separator outside the package
        "ms-appdata:///local//etc/passwd",
        "ms-appdata:///elsewhere/x",
        "ms-appdata:///",
        "file:///etc/passwd",
        "/etc/passwd",
        "",
    };
    for (const char* address : refused)
        EXPECT_THROW(StorageAddress::ToPath(address), Runtime::ArgumentException) << address;
    // No refused address left a folder behind under the root.
    EXPECT_FALSE(fs::exists(Root() / "etc"));
}

TEST(StorageAddress, Combine_JoinsCheckedNames)
{
    const fs::path root = "/r";
    // A trailing slash is dropped and an empty name gives the root itself; passing true as the
    // third argument lets backslashes separate names.
    EXPECT_EQ(StorageAddress::Combine(root, "a/b.txt"), "/r/a/b.txt");
    EXPECT_EQ(StorageAddress::Combine(root, "a/b/"), "/r/a/b");
    EXPECT_EQ(StorageAddress::Combine(root, ""), "/r");
    EXPECT_EQ(StorageAddress::Combine(root, "a\\b", true), "/r/a/b");
    // Plain names: no escapes are undone.
    EXPECT_EQ(StorageAddress::Combine(root, "100%2E.txt"), "/r/100%2E.txt");
    for (const char* path : {"../x", "a/../../x", "/etc", "a//b", "a\\b", "./a"})
        EXPECT_THROW(StorageAddress::Combine(root, path), Runtime::ArgumentException) << path;
}

TEST(StorageAddress, IsAppAddress_KnowsTheSchemes)
{
    // Only the two app schemes count, in any letter case; a plain relative path is not an app
    // address.
    EXPECT_TRUE(StorageAddress::IsAppAddress("ms-appx:///Assets/index.txt"));
    EXPECT_TRUE(StorageAddress::IsAppAddress("MS-AppData:///local/x"));
    EXPECT_FALSE(StorageAddress::IsAppAddress("file:///x"));
    EXPECT_FALSE(StorageAddress::IsAppAddress("Assets/index.txt"));
}
