#pragma once

#include "platform/WinUtils/Compression/ZipArchiveReader.h"
#include "platform/WinUtils/Web/BackgroundDownloader.h"

#include <boost/signals2/signal.hpp>

#include <condition_variable>
#include <exception>
#include <filesystem>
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
// Events are raised on the worker threads that do the work (pool threads, the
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
    // Extracts every waiting archive, then continues every discovered download and waits
    // for them. Blocking: a worker thread.
    void ResumeActiveDownloads();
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
    // Blocking, on a pool thread; reports every failure through AddonDownloadError.
    void HandleDownload(const std::shared_ptr<WinUtils::Web::DownloadOperation>& operation, bool attach);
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
