#include "platform/WinUtils/Web/DownloadOperation.h"

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/internal/TransferWorker.h"
#include "runtime/Exceptions.h"

#include <future>

namespace Veltrix::WinUtils::Web {

DownloadOperation::DownloadOperation(std::weak_ptr<Internal::TransferWorker> worker, std::string guid,
                                     std::string requestedUri, std::filesystem::path resultFile)
    : m_worker(std::move(worker)), m_guid(std::move(guid)), m_requestedUri(std::move(requestedUri)),
      m_resultFile(std::move(resultFile))
{
}

std::filesystem::path DownloadOperation::PartialFile() const
{
    return m_resultFile.parent_path() / (m_resultFile.filename().string() + ".partial");
}

DownloadOperation::Progress DownloadOperation::CurrentProgress() const
{
    std::lock_guard lock(m_mutex);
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
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    Start(progress, std::move(stop), [ended](std::exception_ptr error) {
        if (error)
            ended->set_exception(std::move(error));
        else
            ended->set_value();
    });
    done.get();
}

void DownloadOperation::Start(ProgressHandler progress, std::stop_token stop, Completion completed)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            throw Runtime::InvalidOperationException("The download has already been started");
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
