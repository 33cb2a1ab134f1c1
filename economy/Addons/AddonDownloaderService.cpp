/*
 * Downloads add-on archives and extracts them. EnqueueAddonDownload creates a download on a pool
 * task. StartDownload records it in activeDownloads and counts it in runningTasks. The
 * downloader's completion callback reaches OnDownloadEnded, which posts ExtractDownloaded; that
 * puts the address on the stored extract queue and unzips under a lock shared across the process.
 * runningTasks and tasksDone let the destructor wait for every task and transfer. At start-up,
 * EnumerateActiveDownloads must run before ResumeActiveDownloads, which only continues what it
 * recorded.
 */
#include "economy/Addons/AddonDownloaderService.h"

#include "economy/Addons/AddOnGiftExtensions.h"
#include "economy/Addons/AddonZipHelper.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"

#include <atomic>

namespace Veltrix::Parlora::Addons {

namespace {

namespace fs = std::filesystem;
using WinUtils::Log::Logger;
using WinUtils::Web::DownloadOperation;
using ExtractQueueProperty = Veltrix::Utils::JSONStorageProperty<std::set<std::string>>;

// One extraction at a time in the process, at start-up and after each download.
std::mutex& ExtractQueueSemaphore()
{
    // A function-local static, so every service instance shares it and it is created on first use.
    static std::mutex semaphore;
    return semaphore;
}

// Serialises the read-change-store steps of the extract queue.
std::mutex& ExtractQueueMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::mutex& LimitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

WinUtils::Compression::ZipLimits& Limits()
{
    static WinUtils::Compression::ZipLimits limits;
    return limits;
}

void ChangeExtractQueue(const std::function<void(std::set<std::string>&)>& change)
{
    std::lock_guard lock(ExtractQueueMutex());
    // The queue is read fresh from storage on each change, and defaults to an empty set, so the
    // stored set stays the single record.
    ExtractQueueProperty property(AddonDownloaderService::ExtractQueueKey, {});
    auto queue = property.Value();
    change(queue);
    property.SetValue(std::move(queue));
}

// The fallback covers values outside the listed enumerators.
const char* StatusName(DownloadOperation::Status status)
{
    switch (status) {
    case DownloadOperation::Status::Idle:
        return "Idle";
    case DownloadOperation::Status::Running:
        return "Running";
    case DownloadOperation::Status::Completed:
        return "Completed";
    case DownloadOperation::Status::Canceled:
        return "Canceled";
    case DownloadOperation::Status::Error:
        return "Error";
    }
    return "Unknown";
}

} // namespace

AddonDownloaderService::AddonDownloaderService()
    : downloader(std::make_shared<WinUtils::Web::BackgroundDownloader>(Runtime::StorageRoots::LocalFolder()))
{
}

AddonDownloaderService::~AddonDownloaderService()
{
    std::shared_ptr<WinUtils::Web::BackgroundDownloader> last;
    {
        std::lock_guard lock(mutex);
        // The downloader is taken under the lock, so afterwards Downloader() returns null and new
        // download tasks throw ObjectDisposedException instead of starting.
        last = std::move(downloader);
    }
    // Ends the transfers under way (a task that holds the downloader ends them when it
    // lets go of it), so the tasks waiting for them return.
    last.reset();
    std::unique_lock lock(mutex);
    // This also waits for transfers, since StartDownload counts each one until OnDownloadEnded.
    tasksDone.wait(lock, [this] { return runningTasks == 0; });
}

std::shared_ptr<WinUtils::Web::BackgroundDownloader> AddonDownloaderService::Downloader() const
{
    std::lock_guard lock(mutex);
    return downloader;
}

void AddonDownloaderService::RunTask(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex);
        // The count rises before posting, so the destructor cannot see zero between the post and
        // the job starting.
        ++runningTasks;
    }
    Runtime::ThreadPool::Post([this, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Add-on download task failed");
        }
        TaskEnded();
    });
}

void AddonDownloaderService::TaskEnded()
{
    std::lock_guard lock(mutex);
    // Waiters are woken only when the count reaches zero.
    if (--runningTasks == 0)
        tasksDone.notify_all();
}

fs::path AddonDownloaderService::ArchivePath(const std::string& uri)
{
    const std::string name = AddOnGiftExtensions::LastSegment(uri);
    Runtime::StorageAddress::CheckName(name, "uri");
    // The "<= 4" check rejects a bare ".zip". For example, ".../hat.zip" becomes
    // LocalFolder/AddonArchives/hat.zip.
    if (name.size() <= 4 || !name.ends_with(".zip"))
        throw Runtime::ArgumentException("Not an add-on archive address: " + uri, "uri");
    return Runtime::StorageRoots::LocalFolder() / ARCHIVES_FOLDER / name;
}

void AddonDownloaderService::SetZipLimits(WinUtils::Compression::ZipLimits limits)
{
    std::lock_guard lock(LimitsMutex());
    // Extractions copy the limits under the same mutex, so a change here does not affect an unzip
    // already under way.
    Limits() = limits;
}

std::set<std::string> AddonDownloaderService::ExtractQueue()
{
    return ExtractQueueProperty(ExtractQueueKey, {}).Value();
}

void AddonDownloaderService::AddUriToExtractQueue(const std::string& uri)
{
    // Adding an address already queued leaves the set unchanged.
    ChangeExtractQueue([&](auto& queue) { queue.insert(uri); });
}

void AddonDownloaderService::RemoveUriFromExtractQueue(const std::string& uri)
{
    ChangeExtractQueue([&](auto& queue) { queue.erase(uri); });
}

void AddonDownloaderService::EnqueueAddonDownload(const std::string& uri)
{
    // The address is captured by value because the job runs after this call returns.
    RunTask([this, uri] {
        try {
            const fs::path archive = ArchivePath(uri);
            std::shared_ptr<DownloadOperation> operation;
            {
                // Held only to create the download: the destructor ends the transfers by
                // letting go of the downloader.
                const auto current = Downloader();
                if (!current)
                    throw Runtime::ObjectDisposedException("AddonDownloaderService");
                operation = current->CreateDownload(uri, archive);
            }
            Logger::DebugT(TAG, "Downloading {0} to {1} ...", uri, archive.string());
            StartDownload(operation, nullptr);
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Error handling download");
            // A bad address and a failed create are both reported with the requested address.
            AddonDownloadError({uri, std::current_exception()});
        }
    });
}

void AddonDownloaderService::StartDownload(const std::shared_ptr<DownloadOperation>& operation, std::function<void()> ended)
{
    {
        std::lock_guard lock(mutex);
        // The list holds the operation alive until OnDownloadEnded erases it.
        activeDownloads.push_back(operation);
        ++runningTasks; // the transfer, until OnDownloadEnded
    }
    try {
        auto progress = [this](const DownloadOperation& op, const DownloadOperation::Progress& p) { OnProgress(op, p); };
        operation->Start(progress, cts.get_token(), [this, operation, ended](std::exception_ptr error) {
            OnDownloadEnded(operation, std::move(error), ended);
        });
    } catch (const std::exception&) {
        // When Start throws, the end path runs here on this thread, so the transfer's count is
        // still released and `ended` still runs.
        OnDownloadEnded(operation, std::current_exception(), std::move(ended));
    }
}

void AddonDownloaderService::OnDownloadEnded(const std::shared_ptr<DownloadOperation>& operation, std::exception_ptr error,
                                             std::function<void()> ended)
{
    // Whatever a listener or `ended` throws, `ended` still runs and the transfer's task
    // ends below: the destructor waits for it.
    const auto guarded = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            Logger::ErrorT(TAG, e, "Add-on download task failed");
        }
    };
    if (!error) {
        // The extraction takes a pool thread of its own; this one carries the transfers.
        guarded([&] {
            // The extraction task is counted before TaskEnded below drops the transfer's count, so
            // runningTasks never passes through zero between them.
            RunTask([this, operation, ended] {
                ExtractDownloaded(operation);
                if (ended)
                    ended();
            });
        });
    } else {
        guarded([&] {
            Logger::ErrorT(TAG, error, "Error handling download");
            AddonDownloadError({operation->RequestedUri(), error});
        });
        // `ended` also runs on failure, so ResumeActiveDownloads' countdown still reaches zero.
        if (ended)
            guarded(ended);
    }
    {
        std::lock_guard lock(mutex);
        std::erase(activeDownloads, operation);
    }
    TaskEnded();
}

// Pool thread.
void AddonDownloaderService::ExtractDownloaded(const std::shared_ptr<DownloadOperation>& operation)
{
    const std::string uri = operation->RequestedUri();
    try {
        const auto response = operation->GetResponseInformation();
        AddonDownloadCompleted({uri, 1.0});
        {
            // The lock spans both steps. The address is queued before unzipping, so a run stopped
            // mid-extraction finds it at the next start, and ResumeActiveDownloads' drain loop
            // cannot run alongside.
            std::lock_guard extracting(ExtractQueueSemaphore());
            AddUriToExtractQueue(uri);
            StartUnZipFile(uri);
        }
        Logger::DebugT(TAG, "Completed: {0}, Status Code: {1}", operation->Guid(), response.StatusCode);
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "Error handling download");
        AddonDownloadError({uri, std::current_exception()});
    }
}

// The downloader's worker thread.
void AddonDownloaderService::OnProgress(const DownloadOperation& operation, const DownloadOperation::Progress& progress)
{
    const std::string& uri = operation.RequestedUri();
    // Idle and any unlisted status fall to the default branch, which reports the add-on as pending
    // at 0.
    switch (progress.Status) {
    case DownloadOperation::Status::Running:
    case DownloadOperation::Status::Completed:
        break;
    case DownloadOperation::Status::Canceled:
    case DownloadOperation::Status::Error: {
        const std::string text = std::string("Download Status = ") + StatusName(progress.Status);
        Logger::ErrorT(TAG, "Status: {0}", StatusName(progress.Status));
        AddonDownloadError({uri, std::make_exception_ptr(std::runtime_error(text))});
        break;
    }
    default:
        Logger::DebugT(TAG, "Status: {0}", StatusName(progress.Status));
        AddonPending({uri, 0});
        break;
    }
    // A total of zero means the size is not known yet; skipping it avoids dividing by zero.
    if (progress.TotalBytesToReceive != 0) {
        // This is truncated to whole percent: 512 of 1024 gives 50, reported as 0.5.
        const auto percent = progress.BytesReceived * 100 / progress.TotalBytesToReceive;
        AddonDownloadProgress({uri, static_cast<double>(percent) / 100});
    }
    if (progress.HasResponseChanged) {
        Logger::DebugT(TAG, " - Response updated; Header count: {0}", operation.GetResponseInformation().Headers.size());
    }
}

void AddonDownloaderService::StartUnZipFile(const std::string& uri)
{
    fs::path archive;
    std::exception_ptr failure;
    try {
        // If the address is rejected, archive stays empty, and the delete below is skipped.
        archive = ArchivePath(uri);
        Logger::DebugT(TAG, "Unzipping addon: {0}", archive.filename().string());
        AddonExtractProgress({uri, 0});
        WinUtils::Compression::ZipLimits limits;
        {
            std::lock_guard lock(LimitsMutex());
            // The limits are copied so the lock is not held during the unzip.
            limits = Limits();
        }
        AddonZipHelper::UnZipFile(uri, archive, Runtime::StorageRoots::LocalFolder() / EXTRACTED_ADDONS_FOLDER,
                                  [&](double progress) { AddonExtractProgress({uri, progress}); }, limits);
    } catch (const std::exception& e) {
        Logger::ErrorT(TAG, e, "Failed to unzip file");
        failure = std::current_exception();
    }
    // The archive is gone before the outcome is told, so an installed add-on never has an
    // archive waiting behind it (which the next start would extract again).
    RemoveUriFromExtractQueue(uri);
    if (!archive.empty()) {
        std::error_code ignored;
        // The error_code overload keeps a missing file from throwing, so the events below are
        // always raised.
        fs::remove(archive, ignored);
        Logger::DebugT(TAG, "Deleted file: {0}", archive.filename().string());
    }
    if (failure) {
        AddonExtractError({uri, failure});
        return;
    }
    AddonExtractCompleted({uri, 1.0});
    Logger::DebugT(TAG, "Unzipped addon: {0}", archive.filename().string());
}

void AddonDownloaderService::EnumerateActiveDownloads()
{
    const auto current = Downloader();
    // With no downloader, the discovered list is set to empty.
    auto found = current ? current->GetCurrentDownloads() : std::vector<std::shared_ptr<DownloadOperation>>{};
    std::lock_guard lock(mutex);
    // This replaces the list from any earlier call.
    discoveredDownloads = std::move(found);
}

std::vector<std::string> AddonDownloaderService::getDiscoveredDownloadAndExtractUris() const
{
    std::vector<std::string> uris;
    {
        std::lock_guard lock(mutex);
        for (const auto& operation : discoveredDownloads)
            uris.push_back(operation->RequestedUri());
    }
    // The queue is read from storage outside the mutex; it is not guarded by it.
    for (const std::string& uri : ExtractQueue())
        uris.push_back(uri);
    return uris;
}

void AddonDownloaderService::ResumeActiveDownloads(std::function<void()> resumed)
{
    std::vector<std::shared_ptr<DownloadOperation>> discovered;
    try {
        Logger::DebugT(TAG, "Resuming active extracts ...");
        {
            std::lock_guard extracting(ExtractQueueSemaphore());
            // The queue is re-read after each pass. StartUnZipFile removes the address whatever
            // happens, so the loop takes the smallest address each time and ends when the set is
            // empty.
            for (auto queue = ExtractQueue(); !queue.empty(); queue = ExtractQueue())
                StartUnZipFile(*queue.begin());
        }
        std::lock_guard lock(mutex);
        // The list is copied under the mutex so the loop below runs without holding it.
        discovered = discoveredDownloads;
    } catch (const std::exception& e) {
        // If the drain fails, `discovered` stays empty and `resumed` runs at once.
        Logger::ErrorT(TAG, e, "Error in Discover Active Downloads:");
    }
    Logger::DebugT(TAG, "Resuming background downloads: {0}", discovered.size());
    if (discovered.empty()) {
        if (resumed)
            resumed();
        return;
    }
    // The last download to end (extraction included) tells the caller.
    auto left = std::make_shared<std::atomic<std::size_t>>(discovered.size());
    auto ended = [left, resumed = std::move(resumed)] {
        // On success `ended` runs after extraction, so `resumed` fires only once every archive is
        // unpacked or has failed.
        if (--*left == 0 && resumed)
            resumed();
    };
    for (const auto& operation : discovered) {
        Logger::DebugT(TAG, "Discovered background download: {0}, Status: {1}", operation->RequestedUri(),
                       StatusName(operation->CurrentProgress().Status));
        StartDownload(operation, ended);
    }
}

} // namespace Veltrix::Parlora::Addons
