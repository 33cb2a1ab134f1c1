#pragma once

#include "platform/WinUtils/Web/BackgroundDownloader.h"
#include "platform/WinUtils/Web/DownloadOperation.h"
#include "platform/WinUtils/Web/internal/DownloadJournal.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace Veltrix::WinUtils::Web::Internal {

// The one thread that runs every transfer of a BackgroundDownloader (curl's multi
// interface), writing the partial files and finishing each operation.
class TransferWorker {
public:
    TransferWorker(std::shared_ptr<DownloadJournal> journal, BackgroundDownloader::Limits limits);
    // Stops the thread. Transfers under way end with HttpRequestException ("stopped");
    // their partial files and journal entries stay for a later run.
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    DownloadJournal& Journal() { return *m_journal; }

    // Queues the operation's transfer; `completed` runs once it has ended, on the worker
    // thread (see DownloadOperation::Start). Throws HttpRequestException when the worker
    // stops. Any thread.
    void Submit(std::shared_ptr<DownloadOperation> operation, DownloadOperation::ProgressHandler progress,
                std::stop_token stop, DownloadOperation::Completion completed);

private:
    struct Transfer;
    // Wakes the thread from a clock timer, which may run after the worker is gone.
    struct Waker {
        std::mutex Mutex;
        CURLM* Multi = nullptr;
        void Wake();
    };

    // The worker thread's loop and its steps.
    void Loop();
    void Begin(std::unique_ptr<Transfer> transfer);
    void Finish(CURL* easy, CURLcode code);
    void CancelStopped();
    void EndOverdue();
    void Wake();

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* transfer);
    static int OnProgress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::shared_ptr<DownloadJournal> m_journal;
    const BackgroundDownloader::Limits m_limits;
    CURLM* m_multi = nullptr;
    std::shared_ptr<Waker> m_waker = std::make_shared<Waker>();

    std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Transfer>> m_pending;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> m_active;

    std::thread m_thread;
};

} // namespace Veltrix::WinUtils::Web::Internal
