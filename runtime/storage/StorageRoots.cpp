#include "runtime/storage/StorageRoots.h"

#include "runtime/storage/SystemError.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace Runtime {

namespace fs = std::filesystem;

namespace {

struct Overrides {
    std::mutex mutex;
    fs::path appDataFolder;
    fs::path packageFolder;
};

Overrides& TheOverrides()
{
    static Overrides overrides;
    return overrides;
}

fs::path Overridden(fs::path Overrides::*member)
{
    auto& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    return overrides.*member;
}

void Override(fs::path Overrides::*member, fs::path folder)
{
    auto& overrides = TheOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.*member = std::move(folder);
}

fs::path Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

fs::path HomeFolder()
{
    if (auto home = Environment("HOME"); !home.empty())
        return home;
    // No HOME (a service or a stripped environment): the password database knows it.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return fs::current_path();
}

fs::path DefaultAppDataFolder()
{
    if (auto dir = Environment("MIMBLET_DATA_DIR"); !dir.empty())
        return dir;
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (auto xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "mimblet";
    return HomeFolder() / ".local" / "share" / "mimblet";
}

fs::path ExecutableFolder()
{
    std::error_code error;
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::current_path();
    return exe.parent_path();
}

// The folder, made user-only (0700) when this call creates it; missing parents that are
// not the app's get the default mode.
fs::path Created(const fs::path& folder)
{
    int result = ::mkdir(folder.c_str(), 0700);
    if (result != 0 && errno == ENOENT) {
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        if (error)
            ThrowSystemError("create_directories " + folder.parent_path().string(), error);
        result = ::mkdir(folder.c_str(), 0700);
    }
    const int failure = result == 0 ? 0 : errno;
    std::error_code error;
    if (fs::is_directory(folder, error))
        return folder;
    // Not made (no right, a read-only disk, a file in the way): why, as the system says it.
    const int reason = failure == 0 || failure == EEXIST ? ENOTDIR : failure;
    ThrowSystemError("create_directories " + folder.string(), std::error_code(reason, std::generic_category()));
}

// The app's own folder of the cache, which holds the temporary folder.
fs::path CacheFolder()
{
    if (auto xdg = Environment("XDG_CACHE_HOME"); xdg.is_absolute())
        return xdg / "mimblet";
    return HomeFolder() / ".cache" / "mimblet";
}

bool ChosenDataFolder() { return !Overridden(&Overrides::appDataFolder).empty() || !Environment("MIMBLET_DATA_DIR").empty(); }

// Takes the group's and others' rights off an existing folder.
void MakeUserOnly(const fs::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        ThrowSystemError("stat " + folder.string(), std::error_code(errno, std::generic_category()));
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), info.st_mode & 07700) != 0)
        ThrowSystemError("chmod " + folder.string(), std::error_code(errno, std::generic_category()));
}

} // namespace

fs::path StorageRoots::AppDataFolder()
{
    auto folder = Overridden(&Overrides::appDataFolder);
    if (folder.empty())
        folder = DefaultAppDataFolder();
    return Created(fs::absolute(folder));
}

fs::path StorageRoots::LocalFolder() { return Created(AppDataFolder() / "LocalState"); }

fs::path StorageRoots::TemporaryFolder()
{
    // A chosen data folder keeps everything together (tests, MIMBLET_DATA_DIR); otherwise
    // temporary files are cache, which the desktop keeps under XDG_CACHE_HOME.
    if (ChosenDataFolder())
        return Created(AppDataFolder() / "TempState");
    return Created(Created(CacheFolder()) / "TempState");
}

fs::path StorageRoots::RoamingFolder() { return Created(AppDataFolder() / "RoamingState"); }

void StorageRoots::RestrictFolders()
{
    std::vector<fs::path> folders {AppDataFolder(), LocalFolder(), TemporaryFolder(), RoamingFolder()};
    if (!ChosenDataFolder())
        folders.push_back(CacheFolder());
    for (const auto& folder : folders)
        MakeUserOnly(folder);
}

fs::path StorageRoots::SettingsFile() { return AppDataFolder() / "settings.db"; }

fs::path StorageRoots::PackageFolder()
{
    auto folder = Overridden(&Overrides::packageFolder);
    if (folder.empty())
        folder = Environment("MIMBLET_PACKAGE_DIR");
    if (folder.empty())
        folder = ExecutableFolder();
    return fs::absolute(folder);
}

void StorageRoots::SetAppDataFolder(fs::path folder) { Override(&Overrides::appDataFolder, std::move(folder)); }

void StorageRoots::SetPackageFolder(fs::path folder) { Override(&Overrides::packageFolder, std::move(folder)); }

} // namespace Runtime
