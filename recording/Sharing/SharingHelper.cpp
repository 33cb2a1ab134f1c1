#include "recording/Sharing/SharingHelper.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/DisplayPath.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/Folder.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Sharing/JpegFile.h"
#include "recording/Sharing/ShareSheet.h"
#include "recording/Sharing/UnfinishedCopy.h"
#include "recording/Sharing/YoutubeHelper.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/storage/LockedFile.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <stop_token>
#include <vector>

namespace Veltrix::Sharing {

using WinUtils::Log::Logger;
using WinUtils::Storage::IFile;
using WinUtils::Storage::IFolder;

namespace {

constexpr const char* SharingHelperTag = "SharingHelper";

// One kind of share (file or link) while it is pending. The sheet's package may be
// destroyed on another thread, so the fields are read and cleared under the mutex.
struct PendingShare {
    std::mutex mutex;
    Runtime::OneShot<bool> complete;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> link;
    std::optional<std::string> title;
    std::optional<std::string> message;
    boost::signals2::scoped_connection requested;
    boost::signals2::scoped_connection activated;
    // Counts the shares of this kind (UI thread).
    std::uint64_t started = 0;

    void Start(std::optional<std::filesystem::path> newFile, std::optional<std::string> newLink,
               std::optional<std::string> newTitle, std::optional<std::string> newMessage)
    {
        std::lock_guard lock(mutex);
        ++started;
        complete = {};
        file = std::move(newFile);
        link = std::move(newLink);
        title = std::move(newTitle);
        message = std::move(newMessage);
    }
    // The share's end: completes it and forgets what it shared. Any thread.
    void End()
    {
        Runtime::OneShot<bool> ending;
        {
            std::lock_guard lock(mutex);
            ending = complete;
            file.reset();
            link.reset();
            title.reset();
            message.reset();
        }
        ending.TrySetResult(true);
    }
};

struct SharingState {
    PendingShare fileShare;
    PendingShare linkShare;
    std::atomic<bool> wasDataRequested = false;
    std::mutex sheetMutex;
    std::shared_ptr<IShareSheet> sheet;
};

SharingState& Shares()
{
    static SharingState state;
    return state;
}

void FillDescription(DataPackage& package, const std::optional<std::string>& message)
{
    package.Description = message.value_or("");
    if (message && !message->empty())
        package.Text = *message;
}

// After the sheet has the data: the share ends with the package or with the window
// handed back by code.
void WatchEndings(PendingShare& share, DataPackage& package, IShareSheet& sheet)
{
    package.Destroyed.connect_extended([&share](const boost::signals2::connection& self, DataPackage*) {
        self.disconnect();
        share.End();
    });
    share.requested.disconnect();
    share.activated = sheet.Activated.connect([&share](ActivationState state) {
        if (state != ActivationState::CodeActivated)
            return;
        share.activated.disconnect();
        share.End();
    });
}

void OnFileRequested(IShareSheet& sheet, const std::shared_ptr<DataPackage>& package)
{
    auto& share = Shares().fileShare;
    Shares().wasDataRequested = true;
    {
        std::lock_guard lock(share.mutex);
        package->Title = share.title;
        FillDescription(*package, share.message);
        std::error_code error;
        if (share.file && std::filesystem::is_regular_file(*share.file, error)) {
            package->StorageItems = {*share.file};
        } else {
            package->ItemMissing = true;
            Logger::WarnT(SharingHelperTag, "The file to share is gone: {0}", share.file ? share.file->string() : std::string());
        }
    }
    WatchEndings(share, *package, sheet);
}

void OnLinkRequested(IShareSheet& sheet, const std::shared_ptr<DataPackage>& package)
{
    auto& share = Shares().linkShare;
    Shares().wasDataRequested = true;
    {
        std::lock_guard lock(share.mutex);
        package->Title = share.title.value_or("Title");
        FillDescription(*package, share.message);
        package->WebLink = share.link;
    }
    WatchEndings(share, *package, sheet);
}

QCoro::Task<> WatchForRequest(Runtime::OneShot<bool> taskToCancel, std::chrono::milliseconds timeout)
{
    Shares().wasDataRequested = false;
    co_await Runtime::Delay(timeout);
    if (!Shares().wasDataRequested)
        taskToCancel.TrySetResult(false);
}

using DataRequestHandler = void (*)(IShareSheet&, const std::shared_ptr<DataPackage>&);

QCoro::Task<bool> Share(PendingShare& share, DataRequestHandler handler)
{
    // Asked for once the app's close has begun: no sheet opens, so none asks for the data.
    if (Navigation::NavigationManager::ApplicationClosing.HasBegun()) {
        share.End();
        co_return false;
    }
    const auto sheet = SharingHelper::ShareSheet();
    Runtime::OneShot<bool> complete;
    {
        std::lock_guard lock(share.mutex);
        complete = share.complete;
    }
    // Registered once: a new share replaces the last one's handler.
    share.requested = sheet->DataRequested.connect(
        [raw = sheet.get(), handler](const std::shared_ptr<DataPackage>& package) { handler(*raw, package); });
    const std::uint64_t mine = share.started;
    SharingHelper::CheckIfShareMenuWasShown(complete, SharingHelper::ShareMenuTimeout);
    sheet->ShowShareUI();
    const bool ended = co_await complete;
    // A share that timed out must not answer a later share of the other kind with its
    // own content: its handler goes unless a newer share of this kind has taken over.
    if (share.started == mine)
        share.requested.disconnect();
    co_return ended;
}

std::string FileNameOf(const std::string& pathAndFilename)
{
    const auto slash = pathAndFilename.rfind('/');
    return slash == std::string::npos ? pathAndFilename : pathAndFilename.substr(slash + 1);
}

// Reads up to count bytes of the source into buffer; 0 at its end.
using Reader = std::function<size_t(char* buffer, size_t count)>;

void ThrowIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Runtime::OperationCanceledException();
}

// Copies what read gives into a new file at the path below root, stopping (cancelled) once
// `stop` is, also before it has made anything; blocking, pool thread. The copy stands under
// its name only once it is whole (UnfinishedCopy). It reads and writes a small piece at a
// time, so that a stop waits for no more than one piece of a slow disk.
std::shared_ptr<IFile> CopyInto(const std::shared_ptr<IFolder>& root, const std::string& pathAndFilename, const Reader& read,
                                const std::stop_token& stop)
{
    const std::string name = FileNameOf(pathAndFilename);
    if (name.empty())
        throw Runtime::ArgumentException("The path names no file", "pathAndFilename");
    ThrowIfStopped(stop);
    UnfinishedCopy copy(Utils::FileUtils::GetOrCreateFolderFromPath(root, pathAndFilename));
    std::vector<char> buffer(Runtime::LockedFile::PieceBytes);
    for (;;) {
        ThrowIfStopped(stop);
        const size_t got = read(buffer.data(), buffer.size());
        if (got == 0)
            break;
        copy.Write(buffer.data(), got, stop);
    }
    return copy.Finish(name);
}

// The whole stream, from its start; blocking, pool thread.
std::shared_ptr<IFile> CopyInto(const std::shared_ptr<IFolder>& root, const std::string& pathAndFilename,
                                Runtime::IRandomAccessStream& source, const std::stop_token& stop)
{
    source.Seek(0);
    return CopyInto(
        root, pathAndFilename, [&source](char* buffer, size_t count) { return source.Read(buffer, count); }, stop);
}

// Blocking, pool thread.
std::shared_ptr<IFile> CopyFileInto(std::shared_ptr<IFolder> (*root)(), const std::filesystem::path& source,
                                    const std::string& pathAndFilename, const std::stop_token& stop)
{
    if (FileNameOf(pathAndFilename).empty())
        throw Runtime::ArgumentException("The path names no file", "pathAndFilename");
    const auto input = Utils::FileUtils::OpenFileStream(source);
    return CopyInto(root(), pathAndFilename, *input, stop);
}

// Runs copy(token) on the pool, with a token that the app's close stops: the close then
// waits for no copy to its end, and the copy cut short leaves nothing. A copy asked for once
// the close has begun (by a step that the close's wait ran) fails cancelled at once.
template <typename Copy>
QCoro::Task<std::shared_ptr<IFile>> RunCopy(Copy copy)
{
    std::stop_source closing;
    // Ahead of the closing's wait for the pool, which the copy would hold up.
    const boost::signals2::scoped_connection stopper = Navigation::NavigationManager::ApplicationClosing.Connect(
        [closing]() mutable { closing.request_stop(); }, boost::signals2::at_front);
    ThrowIfStopped(closing.get_token());
    // Blocking, pool thread.
    auto job = [copy = std::move(copy), stop = closing.get_token()] { return copy(stop); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

} // namespace

QCoro::Task<bool> SharingHelper::ShareFile(std::filesystem::path file, std::optional<std::string> title,
                                           std::optional<std::string> message)
{
    Runtime::AssertUiThread();
    Shares().fileShare.Start(std::move(file), std::nullopt, std::move(title), std::move(message));
    co_return co_await Share(Shares().fileShare, &OnFileRequested);
}

QCoro::Task<bool> SharingHelper::ShareYoutubeVideo(std::filesystem::path file, std::optional<std::string> title,
                                                   std::optional<std::string> description,
                                                   std::optional<std::string> linkTitle,
                                                   std::optional<std::string> linkDescription)
{
    Runtime::OneShot<VideoUploadResult> ended;
    YoutubeHelper::UploadVideo(std::move(file), std::move(title), std::move(description), std::move(linkTitle),
                               std::move(linkDescription),
                               [ended](void*, const YoutubeUploadEventArgs& e) mutable { ended.TrySetResult(e.Result); });
    co_return co_await ended == VideoUploadResult::Success;
}

QCoro::Task<bool> SharingHelper::ShareLink(std::optional<std::string> link, std::optional<std::string> title,
                                           std::optional<std::string> message)
{
    Runtime::AssertUiThread();
    Shares().linkShare.Start(std::nullopt, std::move(link), std::move(title), std::move(message));
    co_return co_await Share(Shares().linkShare, &OnLinkRequested);
}

void SharingHelper::CheckIfShareMenuWasShown(Runtime::OneShot<bool> taskToCancel, std::chrono::milliseconds timeout)
{
    Runtime::Forget(WatchForRequest(std::move(taskToCancel), timeout));
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SaveFileToVideos(std::filesystem::path videoFile,
                                                                   std::string videoFilePathAndFilename)
{
    co_return co_await RunCopy([videoFile = std::move(videoFile), path = std::move(videoFilePathAndFilename)](const std::stop_token& stop) {
        return CopyFileInto(&WinUtils::Storage::UserFolders::Videos, videoFile, path, stop);
    });
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SavePictureToPhotos(std::filesystem::path pictureFile,
                                                                      std::string photosPath)
{
    co_return co_await RunCopy([pictureFile = std::move(pictureFile), path = std::move(photosPath)](const std::stop_token& stop) {
        return CopyFileInto(&WinUtils::Storage::UserFolders::Pictures, pictureFile, path, stop);
    });
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SavePictureToPhotos(std::shared_ptr<Runtime::IRandomAccessStream> pictureStream,
                                                                      std::string photosPath)
{
    if (!pictureStream)
        throw Runtime::ArgumentNullException("pictureStream");
    co_return co_await RunCopy([stream = std::move(pictureStream), path = std::move(photosPath)](const std::stop_token& stop) {
        return CopyInto(WinUtils::Storage::UserFolders::Pictures(), path, *stream, stop);
    });
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SavePictureToPhotos(std::shared_ptr<std::istream> pictureStream,
                                                                      std::string photosPath)
{
    if (!pictureStream)
        throw Runtime::ArgumentNullException("pictureStream");
    co_return co_await RunCopy([stream = std::move(pictureStream), path = std::move(photosPath)](const std::stop_token& stop) {
        const auto read = [&stream](char* buffer, size_t count) {
            stream->read(buffer, static_cast<std::streamsize>(count));
            // Only its end stops a stream quietly: one that fails otherwise (a file that
            // never opened, a read error) is no empty picture.
            if (stream->bad() || (stream->fail() && !stream->eof()))
                throw Runtime::IOException("The picture could not be read");
            return static_cast<size_t>(stream->gcount());
        };
        return CopyInto(WinUtils::Storage::UserFolders::Pictures(), path, read, stop);
    });
}

QCoro::Task<bool> SharingHelper::ShareWritableBitmap(std::shared_ptr<const QImage> writableBitmap, std::optional<std::string> title,
                                                     std::optional<std::string> message, std::string shareFileName)
{
    auto file = co_await WriteJpegToLocalFolder(std::move(writableBitmap), shareFileName + ".jpg");
    co_return co_await ShareFile(std::move(file), std::move(title), std::move(message));
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SaveWriteableBitmapToPhotos(std::shared_ptr<const QImage> writableBitmap,
                                                                              std::string filename)
{
    auto file = co_await WriteJpegToLocalFolder(std::move(writableBitmap), filename);
    co_return co_await SavePictureToPhotos(std::move(file), std::move(filename));
}

QCoro::Task<std::filesystem::path> SharingHelper::WriteJpegToLocalFolder(std::shared_ptr<const QImage> bitmap, std::string fileName)
{
    if (!bitmap)
        throw Runtime::ArgumentNullException("writableBitmap");
    Runtime::StorageAddress::CheckName(fileName, "fileName");
    // Blocking, pool thread.
    auto job = [bitmap = std::move(bitmap), target = Runtime::StorageRoots::LocalFolder() / fileName] {
        return JpegFile::Write(*bitmap, target);
    };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<std::shared_ptr<IFile>> SharingHelper::SaveFileToFolder(std::filesystem::path file, std::filesystem::path folder)
{
    co_return co_await RunCopy([file = std::move(file), folder = std::move(folder)](const std::stop_token& stop) {
        if (!std::filesystem::is_directory(folder))
            throw Runtime::IOException("There is no folder " + folder.string());
        const auto input = Utils::FileUtils::OpenFileStream(file);
        return CopyInto(std::make_shared<WinUtils::Storage::Folder>(folder), file.filename().string(), *input, stop);
    });
}

QCoro::Task<int> SharingHelper::RemoveUnfinishedSaves()
{
    // Blocking, pool thread.
    auto job = [] {
        int removed = 0;
        try {
            for (const auto& folder : {WinUtils::Storage::UserFolders::VideosPath() / Core::AppConfiguration::VideosFolderName(),
                                       WinUtils::Storage::UserFolders::PicturesPath()}) {
                const int here = UnfinishedCopy::RemoveAbandoned(folder);
                if (here > 0)
                    Logger::InfoT(SharingHelperTag, "Removed {0} unfinished copies that an earlier run left in {1}", here, folder.string());
                removed += here;
            }
        } catch (const std::exception& e) {
            Logger::WarnT(SharingHelperTag, "The unfinished copies of an earlier run were not looked for: {0}", e.what());
        }
        return removed;
    };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

std::string SharingHelper::NoRoomText(const std::filesystem::path& folder)
{
    return Runtime::Format(Parlora::Localization::LocalizationManager::RecorderMenuVideoNoRoomText(), Utils::DisplayPath::Of(folder));
}

std::shared_ptr<IShareSheet> SharingHelper::ShareSheet()
{
    std::lock_guard lock(Shares().sheetMutex);
    if (!Shares().sheet)
        Shares().sheet = std::make_shared<Sharing::ShareSheet>();
    return Shares().sheet;
}

void SharingHelper::SetShareSheet(std::shared_ptr<IShareSheet> sheet)
{
    std::lock_guard lock(Shares().sheetMutex);
    Shares().sheet = std::move(sheet);
}

} // namespace Veltrix::Sharing
