#pragma once

#include "platform/WinUtils/Compression/ZipArchiveReader.h"
#include "platform/WinUtils/Web/BackgroundDownloader.h"

#include <boost/signals2/signal.hpp>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

struct AddonErrorEventArgs {
    std::string AddonUri;
    std::exception_ptr Exception;
};

struct AddonProgressEventArgs {
    std::string AddonUri;
    // 0 to 1.
    double Progress = 0;
};

// Downloads add-on archives in the background, keeps the list of downloaded archives
// that wait for extraction ("DownloadedAddonZipFilenamesToBeExtracted") and extracts
// them one at a time into the local folder's "Addons". Archives are downloaded into their
// own folder, "AddonArchives", under the last segment of their address, which must be a
// plain file name ending in ".zip": an address cannot name any other file.
//
// A transfer holds no thread while it runs: the downloader's one worker thread carries
// every transfer, and a pool thread is taken only to create a download and to extract an
// archive. Events are raised on the threads that do the work (pool threads, the
// downloader's worker); listeners marshal to the UI thread themselves.
class AddonDownloaderService {
public:
    static constexpr const char* TAG = "AddonDownloaderService";
    static constexpr const char* EXTRACTED_ADDONS_FOLDER = "Addons";
    static constexpr const char* ARCHIVES_FOLDER = "AddonArchives";
    static constexpr const char* ExtractQueueKey = "DownloadedAddonZipFilenamesToBeExtracted";

    // Downloads with its own background downloader, journaling in the local folder.
    AddonDownloaderService();
    // Stops the transfers of this run (they stay journaled for the next run) and waits
    // for its tasks.
    ~AddonDownloaderService();
    AddonDownloaderService(const AddonDownloaderService&) = delete;
    AddonDownloaderService& operator=(const AddonDownloaderService&) = delete;

    boost::signals2::signal<void(const AddonErrorEventArgs&)> AddonDownloadError;
    boost::signals2::signal<void(const AddonErrorEventArgs&)> AddonExtractError;
    boost::signals2::signal<void(const AddonProgressEventArgs&)> AddonDownloadProgress;
    boost::signals2::signal<void(const AddonProgressEventArgs&)> AddonDownloadCompleted;
    boost::signals2::signal<void(const AddonProgressEventArgs&)> AddonExtractProgress;
    boost::signals2::signal<void(const AddonProgressEventArgs&)> AddonExtractCompleted;
    boost::signals2::signal<void(const AddonProgressEventArgs&)> AddonPending;

    // Starts downloading on a pool thread. Any thread.
    void EnqueueAddonDownload(const std::string& uri);
    // Reads the downloads that an earlier run left. Blocking.
    void EnumerateActiveDownloads();
    // The discovered downloads' addresses, then the extract queue's.
    std::vector<std::string> getDiscoveredDownloadAndExtractUris() const;
    // Extracts every waiting archive (blocking: a worker thread), then continues every
    // discovered download without waiting for them; `resumed` runs once each has ended and
    // its archive was extracted (on the thread that ended the last, or at once).
    void ResumeActiveDownloads(std::function<void()> resumed);
    // Extracts the archive of that address (see the class), deletes it and takes the
    // address off the extract queue, whatever happens, before it raises
    // AddonExtractCompleted or AddonExtractError. Blocking: a worker thread.
    void StartUnZipFile(const std::string& uri);

    static std::set<std::string> ExtractQueue();
    static void AddUriToExtractQueue(const std::string& uri);
    static void RemoveUriFromExtractQueue(const std::string& uri);

    // Where the archive of that address is downloaded. Throws ArgumentException for an
    // address whose last segment is not a plain "*.zip" file name.
    static std::filesystem::path ArchivePath(const std::string& uri);
    // Runs the job on the pool; the destructor waits for it. What it throws is logged.
    // Any thread.
    void RunTask(std::function<void()> job);

    // The limits an archive is unpacked within (tests lower them).
    static void SetZipLimits(WinUtils::Compression::ZipLimits limits);

private:
    // Starts the transfer without waiting; once it ends, extracts the archive on the pool
    // or reports the failure through AddonDownloadError, then calls `ended` (if any).
    // The destructor waits for all of it. Any thread.
    void StartDownload(const std::shared_ptr<WinUtils::Web::DownloadOperation>& operation, std::function<void()> ended);
    // The downloader's worker thread (or the starting thread when the start failed).
    void OnDownloadEnded(const std::shared_ptr<WinUtils::Web::DownloadOperation>& operation, std::exception_ptr error,
                         std::function<void()> ended);
    // Pool thread: takes a finished archive to the extract queue and extracts it.
    void ExtractDownloaded(const std::shared_ptr<WinUtils::Web::DownloadOperation>& operation);
    void TaskEnded();
    void OnProgress(const WinUtils::Web::DownloadOperation& operation, const WinUtils::Web::DownloadOperation::Progress& progress);
    std::shared_ptr<WinUtils::Web::BackgroundDownloader> Downloader() const;

    std::shared_ptr<WinUtils::Web::BackgroundDownloader> downloader;
    std::stop_source cts;

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<WinUtils::Web::DownloadOperation>> discoveredDownloads;
    std::vector<std::shared_ptr<WinUtils::Web::DownloadOperation>> activeDownloads;
    std::condition_variable tasksDone;
    int runningTasks = 0;
};

} // namespace Veltrix::Parlora::Addons
