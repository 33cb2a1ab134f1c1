#include "platform/WinUtils/Web/BackgroundDownloader.h"

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/internal/DownloadJournal.h"
#include "platform/WinUtils/Web/internal/TransferWorker.h"
#include "runtime/Ascii.h"

#include <QUuid>

namespace Veltrix::WinUtils::Web {

BackgroundDownloader::BackgroundDownloader(std::filesystem::path journalFolder)
    : m_journal(std::make_shared<Internal::DownloadJournal>(journalFolder / JournalFileName)),
      m_worker(std::make_shared<Internal::TransferWorker>(m_journal))
{
}

BackgroundDownloader::~BackgroundDownloader() = default;

std::shared_ptr<DownloadOperation> BackgroundDownloader::CreateDownload(const std::string& uri,
                                                                        const std::filesystem::path& resultFile)
{
    if (!Runtime::Ascii::StartsWithIgnoreCase(uri, "http://") && !Runtime::Ascii::StartsWithIgnoreCase(uri, "https://"))
        throw HttpRequestException(HttpRequestException::Reason::RefusedScheme, "Only http and https are downloaded: " + uri);
    const std::string guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    m_journal->Add({guid, uri, resultFile});
    auto operation = std::make_shared<DownloadOperation>(m_worker, guid, uri, resultFile);
    std::lock_guard lock(m_mutex);
    m_operations[guid] = operation;
    return operation;
}

std::vector<std::shared_ptr<DownloadOperation>> BackgroundDownloader::GetCurrentDownloads()
{
    std::vector<std::shared_ptr<DownloadOperation>> operations;
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_journal->Entries()) {
        auto operation = m_operations[entry.Guid].lock();
        if (!operation) {
            operation = std::make_shared<DownloadOperation>(m_worker, entry.Guid, entry.Uri, entry.ResultFile);
            m_operations[entry.Guid] = operation;
        }
        operations.push_back(std::move(operation));
    }
    return operations;
}

} // namespace Veltrix::WinUtils::Web
