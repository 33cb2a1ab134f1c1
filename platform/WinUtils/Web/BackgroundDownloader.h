#pragma once

#include "platform/WinUtils/Web/DownloadOperation.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
// Any thread.
class BackgroundDownloader {
public:
    static constexpr const char* JournalFileName = "BackgroundTransfers.json";

    // Journal in `journalFolder` (the local folder for the app's downloader).
    explicit BackgroundDownloader(std::filesystem::path journalFolder);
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
