#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Veltrix::WinUtils::Web {

namespace Internal {
class TransferWorker;
}

// One download of a BackgroundDownloader: an address fetched into a result file. The
// bytes go to "<result file>.partial", which is renamed into place once the whole body has
// arrived; the result file never holds part of a body, nor the body of an error reply.
// Any thread.
class DownloadOperation : public std::enable_shared_from_this<DownloadOperation> {
public:
    enum class Status { Idle, Running, Completed, Canceled, Error };

    struct Progress {
        std::uint64_t BytesReceived = 0;
        // 0 while unknown.
        std::uint64_t TotalBytesToReceive = 0;
        DownloadOperation::Status Status = Status::Idle;
        // A new response (a redirect's or the final one) arrived since the last report.
        bool HasResponseChanged = false;
    };

    struct ResponseInformation {
        // 0 before a response arrived.
        int StatusCode = 0;
        std::vector<std::pair<std::string, std::string>> Headers;
    };

    // Called on the downloader's worker thread: keep it short.
    using ProgressHandler = std::function<void(const DownloadOperation&, const Progress&)>;
    // How a transfer ended: null for success, else what StartAndWait would throw. Called
    // on the downloader's worker thread: keep it short (hand real work to the pool).
    using Completion = std::function<void(std::exception_ptr)>;

    DownloadOperation(std::weak_ptr<Internal::TransferWorker> worker, std::string guid, std::string requestedUri,
                      std::filesystem::path resultFile);

    const std::string& Guid() const { return m_guid; }
    const std::string& RequestedUri() const { return m_requestedUri; }
    const std::filesystem::path& ResultFile() const { return m_resultFile; }
    std::filesystem::path PartialFile() const;
    Progress CurrentProgress() const;
    ResponseInformation GetResponseInformation() const;

    // Runs the transfer and blocks until it ends. A partial file left by an earlier attempt
    // (of this run or an earlier one) is continued with a range request: a 206 reply is
    // appended, a 200 reply starts over, a 416 reply whose stated size is the partial
    // file's own completes it. Throws HttpRequestException for a reply other than 2xx or a
    // refused address or redirect (the partial file is deleted), and for a transfer cut
    // short by the network (no connection, time-out, connection lost: the partial file and
    // the journal entry stay, so a later attempt or run continues); OperationCanceledException
    // when `stop` is requested (the partial file is deleted). A completed or failed
    // operation leaves the journal. Any thread but the UI thread.
    void StartAndWait(const ProgressHandler& progress, std::stop_token stop);
    // The same for an operation of an earlier run (from GetCurrentDownloads).
    void AttachAndWait(const ProgressHandler& progress, std::stop_token stop) { StartAndWait(progress, std::move(stop)); }
    // The same without waiting: `completed` runs once the transfer has ended, so no thread
    // is held meanwhile. Throws (and never calls `completed`) when the operation was
    // started before or its downloader is gone. Any thread.
    void Start(ProgressHandler progress, std::stop_token stop, Completion completed);

    // Worker side.
    void SetProgress(const Progress& progress);
    void SetResponse(ResponseInformation response);

private:
    std::weak_ptr<Internal::TransferWorker> m_worker;
    const std::string m_guid;
    const std::string m_requestedUri;
    const std::filesystem::path m_resultFile;

    mutable std::mutex m_mutex;
    Progress m_progress;
    ResponseInformation m_response;
    bool m_started = false;
};

} // namespace Veltrix::WinUtils::Web
