/*
 * Keeps a local copy of add-on and category images: a scan of the cache folder on a pool thread
 * fills the set of known files, and requested (path, url) pairs then go into a queue that one
 * download run at a time drains on another pool thread. Each run waits until the scan has
 * finished, serves cached paths at once, and downloads the rest. `runningTasks` counts the scan
 * and the current run, and the destructor waits for that count to reach zero after asking any run
 * to stop. `alive` guards the queue-finished event that is posted to the UI thread.
 */
#include "economy/Addons/AddOnImageDownloader.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnCategory.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"


namespace Veltrix::Parlora::Addons {

namespace {

namespace fs = std::filesystem;
using WinUtils::Log::Logger;

// A listener that throws is logged: it must not end a run or the scan half-way, which
// would leave the downloader busy for good and its destructor waiting.
template <typename Signal, typename... Args>
void RaiseGuarded(const char* name, Signal& signal, const Args&... args)
{
    // The exception is logged and not rethrown, so the remaining steps of the calling task still
    // run, including `TaskEnded`.
    try {
        signal(args...);
    } catch (const std::exception& e) {
        Logger::ErrorT(AddOnImageDownloader::TAG, e, "A listener of {0} failed", name);
    }
}

} // namespace

// The count is raised before the scan is posted, so a destructor that runs before the pool starts
// the scan still waits for it.
AddOnImageDownloader::AddOnImageDownloader(Addons::StoreInventory& storeInventory)
    : storeInventory(storeInventory), localFolder(Runtime::StorageRoots::LocalFolder())
{
    {
        std::lock_guard lock(tasksLock);
        ++runningTasks;
    }
    Runtime::ThreadPool::Post([this] {
        ScanCache();
        TaskEnded();
    });
}

// Stop is requested first so that a run blocked in `GetStream` returns. The wait then ends only
// after every posted task has reached `TaskEnded`.
AddOnImageDownloader::~AddOnImageDownloader()
{
    stopping.request_stop();
    alive.reset();
    std::unique_lock lock(tasksLock);
    tasksDone.wait(lock, [this] { return runningTasks == 0; });
}

void AddOnImageDownloader::TaskEnded()
{
    std::lock_guard lock(tasksLock);
    if (--runningTasks == 0)
        tasksDone.notify_all();
}

// Pool thread.
void AddOnImageDownloader::ScanCache()
{
    // The error_code overloads turn a missing or unreadable folder into an early end of the loop,
    // which leaves the set empty, instead of an exception. Each file is stored relative to the
    // local folder with '/' separators, so `<base>/a/b.png` under the local folder is recorded as
    // "<base>/a/b.png". A lookup matches only when the requested path uses this same form.
    const fs::path cache = localFolder / StoreInventory::LocalBaseUri;
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(cache, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file())
            found.insert(it->path().lexically_relative(localFolder).generic_string());
    }
    {
        std::lock_guard lock(cacheLock);
        localCachedFiles.insert(found.begin(), found.end());
        // The flag is set under `cacheLock` and the waiters are notified afterwards, so a run
        // waiting in its predicate either sees the flag or is woken.
        isLocalCacheReady = true;
    }
    RaiseGuarded("OnCacheReady", OnCacheReady);
    localCacheSearchFinished.notify_all();
}

void AddOnImageDownloader::CheckAndDownload(const std::vector<std::shared_ptr<AddOn>>& addOns)
{
    // All icons are queued before any preview, so in the first-in-first-out queue every icon of
    // the batch is fetched first. Consumable add-ons get neither image.
    std::vector<std::pair<std::string, std::string>> images;
    for (const auto& addOn : addOns) {
        if (!addOn->IsConsumable())
            images.emplace_back(storeInventory.GetIconFilepath(*addOn), storeInventory.GetIconUrl(*addOn));
    }
    for (const auto& addOn : addOns) {
        if (!addOn->IsConsumable())
            images.emplace_back(storeInventory.GetPreviewOnFilepath(*addOn), storeInventory.GetPreviewOnUrl(*addOn));
    }
    EnsureAllImagesExists(images);
}

void AddOnImageDownloader::CheckAndDownload(const AddOnCategory& category)
{
    EnsureImageExists(storeInventory.GetCategoryIconFilepath(category), storeInventory.GetCategoryIconUrl(category));
}

void AddOnImageDownloader::EnsureAllImagesExists(const std::vector<std::pair<std::string, std::string>>& images)
{
    {
        std::lock_guard lock(ensureLock);
        // A run that is already active picks these entries up, because it checks for an empty
        // queue under this same lock. Otherwise `StartDownloadRun` begins a new run.
        imagesToDownload.insert(imagesToDownload.end(), images.begin(), images.end());
    }
    StartDownloadRun();
}

void AddOnImageDownloader::EnsureImageExists(const std::string& path, const std::string& url)
{
    EnsureAllImagesExists({{path, url}});
}

bool AddOnImageDownloader::CheckIfImageIsCached(const std::string& path) const
{
    std::lock_guard lock(cacheLock);
    return isLocalCacheReady && localCachedFiles.contains(path);
}

void AddOnImageDownloader::StartDownloadRun()
{
    {
        // The check and the set happen under one lock, so two callers cannot both start a run.
        std::lock_guard lock(downloadLock);
        if (isDownloading)
            return;
        isDownloading = true;
    }
    {
        std::lock_guard lock(tasksLock);
        ++runningTasks;
    }
    // The run's pool thread never reads `alive` itself: the destructor resets it on the UI
    // thread while a run may still be ending. It takes its weak reference here, on the
    // thread that starts the run, before any destruction.
    Runtime::ThreadPool::Post([this, living = std::weak_ptr<bool>(alive)] {
        {
            // Downloads wait for the scan, so an image that is already on disk is not fetched
            // again just because the scan was still running.
            std::unique_lock lock(cacheLock);
            localCacheSearchFinished.wait(lock, [this] { return isLocalCacheReady; });
        }
        bool emptied = true;
        while (true) {
            std::pair<std::string, std::string> request;
            {
                std::lock_guard lock(ensureLock);
                if (stopping.stop_requested()) {
                    emptied = false;
                    std::lock_guard ending(downloadLock);
                    isDownloading = false;
                    break;
                }
                if (imagesToDownload.empty()) {
                    // Ends the run in the same lock section that found the list empty: a
                    // request appended after it starts a run of its own, one appended
                    // before it is served by this one.
                    std::lock_guard ending(downloadLock);
                    isDownloading = false;
                    break;
                }
                request = imagesToDownload.front();
                imagesToDownload.pop_front();
            }
            const auto& [path, url] = request;
            // A cached path raises only `OnCachedFileReady`. A `Skipped` outcome (a refused path,
            // or a stop during the fetch) raises no event, and the loop goes on to the next entry
            // or to the stop check.
            if (CheckIfImageIsCached(path)) {
                RaiseGuarded("OnCachedFileReady", OnCachedFileReady, AddonImageDownloaderEventArgs{path, url});
                continue;
            }
            const Outcome outcome = Download(path, url);
            if (outcome == Outcome::Written || outcome == Outcome::Offline) {
                RaiseGuarded("OnDownloadFinished", OnDownloadFinished, AddonImageDownloaderEventArgs{path, url});
            } else if (outcome == Outcome::Failed) {
                // A failed fetch ends the run; the rest waits for the next request.
                emptied = false;
                std::lock_guard ending(downloadLock);
                isDownloading = false;
                break;
            }
        }
        // `emptied` stays true only when the queue was drained. A stop or a failure ends the run
        // without the queue-finished event.
        if (emptied) {
            Runtime::PostToUiThread([this, living] {
                // By the time the UI thread runs this, the object may be gone. The weak reference
                // expires once the destructor resets `alive`.
                if (living.lock())
                    RaiseGuarded("OnDownloadQueueFinished", OnDownloadQueueFinished);
            });
        }
        TaskEnded();
    });
}

// Pool thread.
AddOnImageDownloader::Outcome AddOnImageDownloader::Download(const std::string& path, const std::string& url)
{
    fs::path target;
    try {
        // A path that `Combine` refuses throws here and is skipped without any network call.
        target = Runtime::StorageAddress::Combine(localFolder, path);
    } catch (const std::exception& e) {
        Logger::WarnT(TAG, e, "Image path refused: {0}", path);
        return Outcome::Skipped;
    }
    if (!Veltrix::Utils::CommonUtils::IsInternetConnectionAvailable()) {
        Logger::DebugT(TAG, "No connection; image skipped: {0}", path);
        return Outcome::Offline;
    }
    const auto response = WinUtils::Web::RestCall::GetStream(WinUtils::Web::Url("{0}", url), "",
                                                             WinUtils::Web::RestCall::DefaultMaxBodyBytes, stopping.get_token());
    // A fetch cut short by the destructor counts as `Skipped`, so no event is raised for it.
    if (stopping.stop_requested())
        return Outcome::Skipped;
    // Anything other than a 2xx reply that has a body, for example a 304 or a reply with no
    // status, counts as `Failed`.
    if (response.Exception || !response.StatusCode || *response.StatusCode < 200 || *response.StatusCode >= 300
        || !response.ResponseStream) {
        Logger::WarnT(TAG, "Image download failed ({0}): {1} {2}", response.StatusCode.value_or(0), url,
                      response.ExceptionText());
        return Outcome::Failed;
    }
    try {
        fs::create_directories(target.parent_path());
        Veltrix::Utils::FileUtils::ReplaceFileContents(target, *response.ResponseStream);
    } catch (const std::exception& e) {
        Logger::WarnT(TAG, e, "Cannot write image {0}", path);
        return Outcome::Failed;
    }
    // The path is added to the cache only after the file has been written, so
    // `CheckIfImageIsCached` never reports a file that is not yet on disk.
    std::lock_guard lock(cacheLock);
    localCachedFiles.insert(path);
    return Outcome::Written;
}

} // namespace Veltrix::Parlora::Addons
