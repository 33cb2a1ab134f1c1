#pragma once

#include "platform/WinUtils/Web/DownloadOperation.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::WinUtils::Web {

namespace Internal {
class DownloadJournal;
class TransferWorker;
} // namespace Internal

// Downloads of files that outlive the run that started them. Every download that has not
// ended is kept in a journal file ("BackgroundTransfers.json" in the given folder); the
// next run finds it with GetCurrentDownloads and attaching continues it from its partial
// file with a range request. One worker thread runs every transfer. Only http and https
// are fetched, redirects included; TLS certificates and host names are verified.
// A transfer slower than its Limits' floor for their low-speed time (a minute), or one that
// runs past their deadline, ends as a time-out (its partial file kept for a later attempt);
// a file larger than its Limits fails and is deleted.
// Any thread.
class BackgroundDownloader {
public:
    static constexpr const char* JournalFileName = "BackgroundTransfers.json";

    struct Limits {
        // The largest file written.
        std::uint64_t MaxBytes = 256ull * 1024 * 1024;
        // The longest one attempt may take, on the process clock (Runtime::Clock).
        std::chrono::seconds MaxDuration = std::chrono::hours(1);
        // A transfer slower than MinBytesPerSecond for LowSpeedTime (real time) is given
        // up, so a trickle ends long before the deadline.
        long MinBytesPerSecond = 1024;
        std::chrono::seconds LowSpeedTime = std::chrono::minutes(1);
    };
    // Configuration keys of the limits (ServiceSettings: a whole number of bytes, of seconds).
    static constexpr std::string_view MaxBytesKey = "BackgroundDownloadMaxBytes";
    static constexpr std::string_view MaxSecondsKey = "BackgroundDownloadMaxSeconds";
    // The limits the configuration sets; a missing or unreadable value keeps its default.
    static Limits ConfiguredLimits();

    // Journal in `journalFolder` (the local folder for the app's downloader).
    explicit BackgroundDownloader(std::filesystem::path journalFolder, Limits limits = ConfiguredLimits());
    // Stops the worker: transfers under way end for this run (their waiters get
    // HttpRequestException) and stay in the journal.
    ~BackgroundDownloader();
    BackgroundDownloader(const BackgroundDownloader&) = delete;
    BackgroundDownloader& operator=(const BackgroundDownloader&) = delete;

    // A new download of `uri` into `resultFile`, entered in the journal (not started) in
    // place of any earlier download into the same file; a partial file an earlier one left
    // is continued.
    // Throws for an address that is not http or https.
    std::shared_ptr<DownloadOperation> CreateDownload(const std::string& uri, const std::filesystem::path& resultFile);
    // The journal's downloads (those of earlier runs, and this run's that have not ended).
    std::vector<std::shared_ptr<DownloadOperation>> GetCurrentDownloads();

private:
    std::shared_ptr<Internal::DownloadJournal> m_journal;
    std::shared_ptr<Internal::TransferWorker> m_worker;
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<DownloadOperation>> m_operations;
};

} // namespace Veltrix::WinUtils::Web
