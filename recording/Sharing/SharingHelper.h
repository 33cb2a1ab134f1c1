#pragma once

#include "platform/WinUtils/Storage/IFile.h"
#include "recording/Sharing/IShareSheet.h"
#include "runtime/storage/IRandomAccessStream.h"
#include "runtime/tasks/OneShot.h"

#include <QCoro/QCoroTask>

class QImage;

#include <chrono>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Sharing {

// Hands content to the outside world: one file or one link through the share sheet,
// and copies of clips and pictures into the user's Videos and Pictures folders. A share
// ends when the sheet destroys its package or hands the window back by code, whichever
// comes first, or, when the sheet never asks for data, ShareMenuTimeout after it was
// opened. Link and file shares keep separate state. UI thread unless said otherwise.
class SharingHelper {
public:
    SharingHelper() = delete;

    static constexpr std::chrono::milliseconds ShareMenuTimeout{3000};

    // Completes when the share has ended: true when the sheet took the data, false when
    // it never asked for it (at once, with no sheet opened, once the app's close has
    // begun). A file that is gone when the sheet asks is shared as nothing (the package
    // says ItemMissing).
    static QCoro::Task<bool> ShareFile(std::filesystem::path file, std::optional<std::string> title,
                                       std::optional<std::string> message);
    static QCoro::Task<bool> ShareLink(std::optional<std::string> link, std::optional<std::string> title,
                                       std::optional<std::string> message);

    // Copies the clip into the Videos folder at "folder/.../name" (folders made as needed),
    // under a name of its own when the name is taken; a path ending in "/" fails with an
    // ArgumentException before anything is made. The copy is written under a temporary
    // name and takes its own only once it is whole and on the disk (UnfinishedCopy): a
    // failed copy removes what it wrote and fails with the error, and the app's close stops
    // the copy, which removes what it wrote and fails with an OperationCanceledException
    // (at once, having made nothing, when the close had begun before the copy was asked for).
    // Returns the new file.
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SaveFileToVideos(std::filesystem::path videoFile,
                                                                                  std::string videoFilePathAndFilename);
    // The same into the Pictures folder, from a file or from a stream (read from 0).
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SavePictureToPhotos(std::filesystem::path pictureFile,
                                                                                     std::string photosPath);
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SavePictureToPhotos(
        std::shared_ptr<Runtime::IRandomAccessStream> pictureStream, std::string photosPath);
    // From a plain stream, read from where it stands to its end.
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SavePictureToPhotos(std::shared_ptr<std::istream> pictureStream,
                                                                                     std::string photosPath);

    // Writes the picture as "<shareFileName>.jpg" in the local folder (replacing an
    // earlier one) and shares that file as ShareFile does. The name must be one plain
    // file name (ArgumentException otherwise).
    static QCoro::Task<bool> ShareWritableBitmap(std::shared_ptr<const QImage> writableBitmap, std::optional<std::string> title,
                                                 std::optional<std::string> message, std::string shareFileName);
    // Writes the picture as the local-folder file `filename` (one plain file name,
    // replacing an earlier one) and stores that in the Pictures folder under the same
    // name. Returns the new file.
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SaveWriteableBitmapToPhotos(
        std::shared_ptr<const QImage> writableBitmap, std::string filename);

    // Uploads the clip to the video service (YoutubeHelper) and completes when the request
    // has ended: true only when the video was published.
    static QCoro::Task<bool> ShareYoutubeVideo(std::filesystem::path file, std::optional<std::string> title,
                                               std::optional<std::string> description,
                                               std::optional<std::string> linkTitle,
                                               std::optional<std::string> linkDescription);

    // Copies the file into a folder the user chose, under its own name or, when that is
    // taken, a name of its own; a failed or cancelled copy leaves nothing, as above.
    // Returns the new file.
    static QCoro::Task<std::shared_ptr<WinUtils::Storage::IFile>> SaveFileToFolder(std::filesystem::path file,
                                                                                  std::filesystem::path folder);
    // Removes the unfinished copies that an earlier run, ended mid-copy, left in the folders
    // the app saves into: the Videos folder's VideosFolderName folder and the Pictures
    // folder (neither is made). Only an unfinished copy's own name is looked for, and a copy
    // still being written is left. On the pool; never fails (one warning when the folders
    // cannot be named). Completes with how many went. Once, at start-up.
    static QCoro::Task<int> RemoveUnfinishedSaves();

    // What the user is told when a save into `folder` found its disk full: trying again
    // cannot help, so the text says where to make room.
    static std::string NoRoomText(const std::filesystem::path& folder);

    // Completes taskToCancel with false unless the sheet asks for data within timeout.
    // Not awaited.
    static void CheckIfShareMenuWasShown(Runtime::OneShot<bool> taskToCancel, std::chrono::milliseconds timeout);

    // The sheet that shares go through; the in-app sheet unless one was installed
    // (tests install a scripted one; nullptr restores the in-app sheet).
    static std::shared_ptr<IShareSheet> ShareSheet();
    static void SetShareSheet(std::shared_ptr<IShareSheet> sheet);

private:
    static QCoro::Task<std::filesystem::path> WriteJpegToLocalFolder(std::shared_ptr<const QImage> bitmap, std::string fileName);
};

} // namespace Veltrix::Sharing
