#include "platform/WinUtils/Storage/UserFolders.h"

#include "platform/WinUtils/Storage/Folder.h"
#include "runtime/Exceptions.h"

#include <QStandardPaths>

#include <mutex>

namespace Veltrix::WinUtils::Storage {

namespace {

struct Overrides {
    std::mutex mutex;
    std::filesystem::path videos;
    std::filesystem::path pictures;
};

Overrides& Chosen()
{
    static Overrides overrides;
    return overrides;
}

std::shared_ptr<IFolder> Open(std::filesystem::path folder, QStandardPaths::StandardLocation location)
{
    if (folder.empty()) {
        const QString desktops = QStandardPaths::writableLocation(location);
        if (desktops.isEmpty())
            throw Runtime::IOException("The desktop names no folder for saved files");
        folder = desktops.toStdString();
    }
    std::filesystem::create_directories(folder);
    return std::make_shared<Folder>(folder);
}

} // namespace

std::shared_ptr<IFolder> UserFolders::Videos()
{
    std::filesystem::path folder;
    {
        std::lock_guard lock(Chosen().mutex);
        folder = Chosen().videos;
    }
    return Open(std::move(folder), QStandardPaths::MoviesLocation);
}

std::shared_ptr<IFolder> UserFolders::Pictures()
{
    std::filesystem::path folder;
    {
        std::lock_guard lock(Chosen().mutex);
        folder = Chosen().pictures;
    }
    return Open(std::move(folder), QStandardPaths::PicturesLocation);
}

void UserFolders::SetVideosFolder(std::filesystem::path folder)
{
    std::lock_guard lock(Chosen().mutex);
    Chosen().videos = std::move(folder);
}

void UserFolders::SetPicturesFolder(std::filesystem::path folder)
{
    std::lock_guard lock(Chosen().mutex);
    Chosen().pictures = std::move(folder);
}

} // namespace Veltrix::WinUtils::Storage
