#pragma once

#include "economy/Addons/AddonImageDownloaderEventArgs.h"
#include "economy/Addons/IAddOnImageDownloader.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Veltrix::Parlora::Addons {

class StoreInventory;

// Keeps the add-on and category images in the local folder's "CachedAddonImages": scans
// the folder once at creation, then downloads, one at a time, every requested image the
// scan did not find. Image paths come from grid texts: each name of a path must be a
// plain file or folder name, or the request is dropped (logged). A file is written only
// for a 2xx reply, whole, through a temporary file; a failed fetch or an error page
// leaves no file. Without a connection the image is skipped (no file), and
// OnDownloadFinished is still raised for it, so a waiter stops waiting.
//
// Requests come from the UI thread; the scan and downloads run on pool threads, where
// OnCacheReady, OnCachedFileReady and OnDownloadFinished are raised. OnDownloadQueueFinished
// is raised on the UI thread.
class AddOnImageDownloader final : public IAddOnImageDownloader {
public:
    static constexpr const char* TAG = "AddOnImageDownloader";

    explicit AddOnImageDownloader(Addons::StoreInventory& storeInventory);
    // Stops the download run (the image under way is abandoned, the queue dropped) and
    // waits for it and the scan: about a second at most, however slow the server.
    ~AddOnImageDownloader() override;

    void CheckAndDownload(const std::vector<std::shared_ptr<AddOn>>& addOns) override;
    void CheckAndDownload(const AddOnCategory& category) override;
    void EnsureAllImagesExists(const std::vector<std::pair<std::string, std::string>>& images);
    void EnsureImageExists(const std::string& path, const std::string& url);
    // False until the scan has finished. Any thread.
    bool CheckIfImageIsCached(const std::string& path) const;
    bool IsDownloading() const { return isDownloading.load(); }

    boost::signals2::signal<void()> OnCacheReady;
    boost::signals2::signal<void()> OnDownloadQueueFinished;
    boost::signals2::signal<void(const AddonImageDownloaderEventArgs&)> OnDownloadFinished;
    boost::signals2::signal<void(const AddonImageDownloaderEventArgs&)> OnCachedFileReady;

private:
    void ScanCache();
    void StartDownloadRun();
    enum class Outcome { Written, Offline, Skipped, Failed };
    // Pool thread. Skipped: a refused path.
    Outcome Download(const std::string& path, const std::string& url);
    void TaskEnded();

    Addons::StoreInventory& storeInventory;
    const std::filesystem::path localFolder;

    mutable std::mutex ensureLock;
    std::deque<std::pair<std::string, std::string>> imagesToDownload;
    std::mutex downloadLock;
    std::atomic<bool> isDownloading = false;

    mutable std::mutex cacheLock;
    std::set<std::string> localCachedFiles;
    bool isLocalCacheReady = false;
    std::condition_variable localCacheSearchFinished;

    // Gone with this object: the queue-finished call posted to the UI thread checks it
    // (the UI thread is the one that destroys this object). Read only on the threads that
    // call in (a run copies a weak reference when it starts), reset by the destructor.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Requested by the destructor: the run ends, the image under way is abandoned.
    std::stop_source stopping;

    std::mutex tasksLock;
    std::condition_variable tasksDone;
    int runningTasks = 0;
};

} // namespace Veltrix::Parlora::Addons
