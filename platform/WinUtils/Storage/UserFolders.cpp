/*
 * Resolves the Videos and Pictures folders. A folder set through SetVideosFolder or
 * SetPicturesFolder wins; otherwise Qt's writable standard location for movies or pictures is
 * used. One process-wide Overrides record, guarded by its mutex, holds both choices. Each public
 * method passes a pointer to one member, so the same helpers serve both folders. Open also creates
 * the folder tree before wrapping it in a Folder.
 */
#include "platform/WinUtils/Storage/UserFolders.h"

#include "platform/WinUtils/Storage/Folder.h"
#include "runtime/Exceptions.h"

#include <QStandardPaths>

#include <mutex>

namespace Veltrix::WinUtils::Storage {

namespace {

// An empty path means no override, so Choose with an empty path returns the folder to Qt's
// location.
struct Overrides {
    std::mutex mutex;
    std::filesystem::path videos;
    std::filesystem::path pictures;
};

// Function-local static, built on first call; the language makes that initialisation thread-safe.
Overrides& Chosen()
{
    static Overrides overrides;
    return overrides;
}

// The folder chosen for `which`, or the desktop's folder at `location` when none is.
std::filesystem::path Locate(std::filesystem::path Overrides::*which, QStandardPaths::StandardLocation location)
{
    {
        // The lock covers only the read of the override, and the path is copied out before the
        // lock is released; the Qt lookup runs without it.
        std::lock_guard lock(Chosen().mutex);
        if (!(Chosen().*which).empty())
            return Chosen().*which;
    }
    const QString desktops = QStandardPaths::writableLocation(location);
    // An empty result means Qt knows no location of this kind; it is thrown rather than returned
    // as an empty path.
    if (desktops.isEmpty())
        throw Runtime::IOException("The desktop names no folder for saved files");
    return desktops.toStdString();
}

std::shared_ptr<IFolder> Open(std::filesystem::path Overrides::*which, QStandardPaths::StandardLocation location)
{
    const std::filesystem::path folder = Locate(which, location);
    // Succeeds without change when the folder already exists; a failure throws
    // std::filesystem::filesystem_error.
    std::filesystem::create_directories(folder);
    return std::make_shared<Folder>(folder);
}

void Choose(std::filesystem::path Overrides::*which, std::filesystem::path folder)
{
    std::lock_guard lock(Chosen().mutex);
    Chosen().*which = std::move(folder);
}

} // namespace

std::shared_ptr<IFolder> UserFolders::Videos() { return Open(&Overrides::videos, QStandardPaths::MoviesLocation); }

std::shared_ptr<IFolder> UserFolders::Pictures() { return Open(&Overrides::pictures, QStandardPaths::PicturesLocation); }

std::filesystem::path UserFolders::VideosPath() { return Locate(&Overrides::videos, QStandardPaths::MoviesLocation); }

std::filesystem::path UserFolders::PicturesPath() { return Locate(&Overrides::pictures, QStandardPaths::PicturesLocation); }

void UserFolders::SetVideosFolder(std::filesystem::path folder) { Choose(&Overrides::videos, std::move(folder)); }

void UserFolders::SetPicturesFolder(std::filesystem::path folder) { Choose(&Overrides::pictures, std::move(folder)); }

} // namespace Veltrix::WinUtils::Storage
