/*
 * Holds one download's shared state and hands the operation to its transfer worker. The worker
 * writes progress and response data through SetProgress and SetResponse, and any thread reads
 * copies of them under the same mutex. Start marks the operation started, then submits the
 * operation itself, with the handler, stop token and completion, to the worker. StartAndWait is
 * Start plus a blocking wait on that completion. The operation must be owned by a shared_ptr,
 * since Start calls shared_from_this.
 */
#include "platform/WinUtils/Web/DownloadOperation.h"

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/internal/TransferWorker.h"
#include "runtime/Exceptions.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace Veltrix::WinUtils::Web {

DownloadOperation::DownloadOperation(std::weak_ptr<Internal::TransferWorker> worker, std::string guid,
                                     std::string requestedUri, std::filesystem::path resultFile)
    : m_worker(std::move(worker)), m_guid(std::move(guid)), m_requestedUri(std::move(requestedUri)),
      m_resultFile(std::move(resultFile))
{
}

std::filesystem::path DownloadOperation::PartialFile() const
{
    // The suffix is added to the whole file name, not put in place of the extension: "a.zip"
    // becomes "a.zip.partial".
    return m_resultFile.parent_path() / (m_resultFile.filename().string() + ".partial");
}

DownloadOperation::Progress DownloadOperation::CurrentProgress() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller never reads while the worker writes.
    return m_progress;
}

DownloadOperation::ResponseInformation DownloadOperation::GetResponseInformation() const
{
    std::lock_guard lock(m_mutex);
    return m_response;
}

void DownloadOperation::SetProgress(const Progress& progress)
{
    std::lock_guard lock(m_mutex);
    m_progress = progress;
}

void DownloadOperation::SetResponse(ResponseInformation response)
{
    std::lock_guard lock(m_mutex);
    m_response = std::move(response);
}

void DownloadOperation::StartAndWait(const ProgressHandler& progress, std::stop_token stop)
{
    // The waiter takes the outcome out under the lock, so the worker never holds the last
    // reference to the exception the waiter reads.
    struct Outcome {
        std::mutex Mutex;
        std::condition_variable Ended;
        bool Done = false;
        std::exception_ptr Error;
    };
    // The completion holds its own reference, so the state lives for as long as the worker keeps
    // the completion, even after this frame has returned.
    auto outcome = std::make_shared<Outcome>();
    Start(progress, std::move(stop), [outcome](std::exception_ptr error) {
        std::lock_guard lock(outcome->Mutex);
        outcome->Error = std::move(error);
        outcome->Done = true;
        outcome->Ended.notify_all();
    });
    std::exception_ptr error;
    {
        std::unique_lock lock(outcome->Mutex);
        // The predicate covers a completion that ran before the wait began, as well as spurious
        // wake-ups.
        outcome->Ended.wait(lock, [&] { return outcome->Done; });
        error = std::exchange(outcome->Error, nullptr);
    }
    // A null outcome means the transfer succeeded.
    if (error)
        std::rethrow_exception(error);
}

void DownloadOperation::Start(ProgressHandler progress, std::stop_token stop, Completion completed)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            throw Runtime::InvalidOperationException("The download has already been started");
        // The flag is set before the worker is looked up, so a call that throws because the
        // downloader is gone still counts as a start, and any later call throws
        // InvalidOperationException.
        m_started = true;
    }
    // The worker is held only to hand the transfer over: a waiter that kept it would keep
    // it running after its downloader has gone.
    const auto worker = m_worker.lock();
    if (!worker)
        throw HttpRequestException(HttpRequestException::Reason::Other, "The downloader stopped");
    worker->Submit(shared_from_this(), std::move(progress), std::move(stop), std::move(completed));
}

} // namespace Veltrix::WinUtils::Web
