/*
 * Runs journaled downloads. The journal file lists them and the shared worker carries them out.
 * m_operations maps each journal Guid to a weak pointer to its DownloadOperation, so asking again
 * returns the same object while someone still holds it. CreateDownload journals a new Guid before
 * making its operation. GetCurrentDownloads walks the journal and reuses or recreates an operation
 * for each entry. Limits are read from ServiceSettings, with defaults for missing or unreadable
 * values.
 */
#include "platform/WinUtils/Web/BackgroundDownloader.h"

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/internal/DownloadJournal.h"
#include "platform/WinUtils/Web/internal/TransferWorker.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Ascii.h"

#include <QUuid>

#include <charconv>

namespace Veltrix::WinUtils::Web {

namespace {

// A positive whole number under `key`, or `fallback`.
std::uint64_t ConfiguredNumber(std::string_view key, std::uint64_t fallback)
{
    const auto text = Core::ServiceSettings::Find(key);
    if (!text)
        return fallback;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars rejects a sign, leading blanks and values above 2^64-1, and the end check rejects
    // trailing text. So "0", "12k", "-5", " 7" and "99999999999999999999" fall back, while "4096"
    // is taken.
    if (error != std::errc() || end != text->data() + text->size() || value == 0) {
        Log::Logger::WarnT("BackgroundDownloader", "{0} is not a positive whole number; the default applies", key);
        return fallback;
    }
    return value;
}

} // namespace

BackgroundDownloader::Limits BackgroundDownloader::ConfiguredLimits()
{
    // Only MaxBytes and MaxDuration are configurable; MinBytesPerSecond and LowSpeedTime keep the
    // struct's defaults.
    const Limits defaults;
    Limits limits;
    limits.MaxBytes = ConfiguredNumber(MaxBytesKey, defaults.MaxBytes);
    const auto seconds = ConfiguredNumber(MaxSecondsKey, static_cast<std::uint64_t>(defaults.MaxDuration.count()));
    // Beyond a year is no deadline at all, and would overflow the clock's nanoseconds.
    limits.MaxDuration = std::chrono::seconds(std::min<std::uint64_t>(seconds, 365ull * 24 * 3600));
    return limits;
}

// m_journal is declared first, so it is built before the worker that receives it. The journal
// lives in journalFolder / JournalFileName.
BackgroundDownloader::BackgroundDownloader(std::filesystem::path journalFolder, Limits limits)
    : m_journal(std::make_shared<Internal::DownloadJournal>(journalFolder / JournalFileName)),
      m_worker(std::make_shared<Internal::TransferWorker>(m_journal, limits))
{
}

BackgroundDownloader::~BackgroundDownloader() = default;

std::shared_ptr<DownloadOperation> BackgroundDownloader::CreateDownload(const std::string& uri,
                                                                        const std::filesystem::path& resultFile)
{
    if (!Runtime::Ascii::StartsWithIgnoreCase(uri, "http://") && !Runtime::Ascii::StartsWithIgnoreCase(uri, "https://"))
        throw HttpRequestException(HttpRequestException::Reason::RefusedScheme, "Only http and https are downloaded: " + uri);
    const std::string guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // The download is journaled before its operation exists, so the entry is already on disk when
    // the caller receives the operation.
    m_journal->Add({guid, uri, resultFile, {}});
    auto operation = std::make_shared<DownloadOperation>(m_worker, guid, uri, resultFile);
    std::lock_guard lock(m_mutex);
    // Only a weak pointer is kept. The caller owns the operation, and one it has dropped is
    // recreated from the journal on demand.
    m_operations[guid] = operation;
    return operation;
}

std::vector<std::shared_ptr<DownloadOperation>> BackgroundDownloader::GetCurrentDownloads()
{
    std::vector<std::shared_ptr<DownloadOperation>> operations;
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_journal->Entries()) {
        // operator[] inserts an empty weak pointer for a Guid not yet seen in this run, and lock
        // turns that into null.
        auto operation = m_operations[entry.Guid].lock();
        if (!operation) {
            operation = std::make_shared<DownloadOperation>(m_worker, entry.Guid, entry.Uri, entry.ResultFile);
            m_operations[entry.Guid] = operation;
        }
        // The result follows the order of the journal's Entries; each operation stays registered
        // under its Guid for later calls.
        operations.push_back(std::move(operation));
    }
    return operations;
}

} // namespace Veltrix::WinUtils::Web
