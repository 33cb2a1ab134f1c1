#include "platform/WinUtils/Web/internal/TransferWorker.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSupport.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/clock/Clock.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>

namespace Veltrix::WinUtils::Web::Internal {

namespace {

namespace fs = std::filesystem;
using Reason = HttpRequestException::Reason;
using Status = DownloadOperation::Status;

constexpr const char* Tag = "BackgroundDownloader";

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// What an If-Range can name the reply's version by: its strong ETag, else its
// Last-Modified date (a weak ETag cannot be used there); empty when neither.
std::string ValidatorOf(const std::vector<std::pair<std::string, std::string>>& headers)
{
    const auto etag = CurlSupport::FieldValue(headers, "ETag");
    if (etag && etag->size() >= 2 && etag->front() == '"')
        return *etag;
    return CurlSupport::FieldValue(headers, "Last-Modified").value_or("");
}

std::optional<std::uint64_t> ParseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "bytes <first>-<last>/<size>" or "bytes */<size>": the first byte, or the size.
std::optional<std::uint64_t> ContentRangePart(const std::vector<std::pair<std::string, std::string>>& headers, bool size)
{
    const auto value = CurlSupport::FieldValue(headers, "Content-Range");
    if (!value)
        return std::nullopt;
    std::string_view range(*value);
    if (!range.starts_with("bytes "))
        return std::nullopt;
    range.remove_prefix(6);
    const auto slash = range.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    if (size)
        return ParseNumber(range.substr(slash + 1));
    return ParseNumber(range.substr(0, range.find('-')));
}

void RemoveQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace

struct TransferWorker::Transfer {
    std::shared_ptr<DownloadOperation> Operation;
    DownloadOperation::ProgressHandler Handler;
    std::stop_token Stop;
    std::optional<std::stop_callback<std::function<void()>>> WakeOnStop;
    DownloadOperation::Completion Done;

    // Tells the waiter how the transfer ended; a waiter's failure is only logged.
    static void Complete(DownloadOperation::Completion done, std::exception_ptr error)
    {
        if (!done)
            return;
        try {
            done(std::move(error));
        } catch (const std::exception& e) {
            Log::Logger::ErrorT(Tag, e, "A download's completion handler failed");
        }
    }
    std::unique_ptr<CURL, EasyCleanup> Easy;
    CurlSupport::HeaderLines Headers;
    char ErrorText[CURL_ERROR_SIZE] = {};
    BackgroundDownloader::Limits Limits;
    DownloadJournal* Journal = nullptr;
    // The attempt's deadline on `Clock`, and the timer that wakes the worker then.
    std::shared_ptr<Runtime::Clock> Clock;
    Runtime::Clock::Duration Deadline{};
    std::optional<Runtime::Clock::TimerId> DeadlineTimer;
    // The version the partial file holds (see DownloadJournal::Entry).
    std::string Validator;

    // The partial file's size when the request went out (the range asked for).
    std::uint64_t Offset = 0;
    std::ofstream File;
    bool Writing = false;
    bool Discarding = false;
    std::optional<std::string> Refusal;
    std::uint64_t Written = 0;
    DownloadOperation::ResponseInformation Response;
    bool ResponseChanged = false;

    void Report(Status status)
    {
        DownloadOperation::Progress progress;
        progress.Status = status;
        progress.BytesReceived = Offset + Written;
        curl_off_t length = -1;
        if (Easy && curl_easy_getinfo(Easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0
            && Writing)
            progress.TotalBytesToReceive = Offset + static_cast<std::uint64_t>(length);
        progress.HasResponseChanged = std::exchange(ResponseChanged, false);
        Operation->SetProgress(progress);
        if (Handler) {
            try {
                Handler(*Operation, progress);
            } catch (const std::exception& e) {
                Log::Logger::ErrorT(Tag, e, "Download progress handler failed");
            }
        }
    }

    void CancelDeadline()
    {
        if (DeadlineTimer)
            Clock->Cancel(*DeadlineTimer);
        DeadlineTimer.reset();
    }

    // A refusal when the file would be larger than the limit.
    void CheckSize(std::uint64_t bytes)
    {
        if (bytes > Limits.MaxBytes && !Refusal)
            Refusal = Runtime::Format("The file is larger than the {0} bytes allowed", Limits.MaxBytes);
    }

    // Chooses, at the first body byte of the final response, what to do with the body.
    void StartBody()
    {
        long status = 0;
        curl_easy_getinfo(Easy.get(), CURLINFO_RESPONSE_CODE, &status);
        const fs::path partial = Operation->PartialFile();
        curl_off_t length = -1;
        curl_easy_getinfo(Easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (status == 206) {
            const auto first = ContentRangePart(Response.Headers, false);
            if (first != Offset) {
                Refusal = Runtime::Format("The server resumed at byte {0} instead of {1}", first.value_or(0), Offset);
                Discarding = true;
                return;
            }
            CheckSize(ContentRangePart(Response.Headers, true).value_or(0));
            File.open(partial, std::ios::binary | std::ios::app);
        } else if (status >= 200 && status < 300) {
            // The whole file (the first request, or a server whose file changed since the
            // partial one began): it starts over, tied to this version.
            Offset = 0;
            CheckSize(length > 0 ? static_cast<std::uint64_t>(length) : 0);
            Validator = ValidatorOf(Response.Headers);
            try {
                Journal->SetValidator(Operation->Guid(), Validator);
            } catch (const std::exception& e) {
                // Within a curl callback: nothing may escape. A stale validator only makes
                // the next attempt start over.
                Log::Logger::WarnT(Tag, e, "The download journal could not record the file's version");
            }
            File.open(partial, std::ios::binary | std::ios::trunc);
        } else {
            Discarding = true; // an error page is never a file
            return;
        }
        Writing = true;
        if (!File && !Refusal)
            Refusal = "Cannot write " + partial.string();
    }
};

void TransferWorker::Waker::Wake()
{
    std::lock_guard lock(Mutex);
    if (Multi)
        curl_multi_wakeup(Multi);
}

TransferWorker::TransferWorker(std::shared_ptr<DownloadJournal> journal, BackgroundDownloader::Limits limits)
    : m_journal(std::move(journal)), m_limits(limits)
{
    CurlSupport::EnsureInitialised();
    m_multi = curl_multi_init();
    if (!m_multi)
        throw HttpRequestException(Reason::Other, "curl_multi_init failed");
    m_waker->Multi = m_multi;
    m_thread = std::thread([this] { Loop(); });
}

TransferWorker::~TransferWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    Wake();
    m_thread.join();
    {
        std::lock_guard lock(m_waker->Mutex);
        m_waker->Multi = nullptr;
    }
    curl_multi_cleanup(m_multi);
}

void TransferWorker::Wake()
{
    m_waker->Wake();
}

void TransferWorker::Submit(std::shared_ptr<DownloadOperation> operation, DownloadOperation::ProgressHandler progress,
                            std::stop_token stop, DownloadOperation::Completion completed)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->Operation = std::move(operation);
    transfer->Handler = std::move(progress);
    transfer->Stop = std::move(stop);
    transfer->Done = std::move(completed);
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            throw HttpRequestException(Reason::Other, "The downloader stopped");
        m_pending.push_back(std::move(transfer));
    }
    Wake();
}

// Worker thread.
void TransferWorker::Loop()
{
    while (true) {
        std::vector<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            starting.swap(m_pending);
        }
        for (auto& transfer : starting)
            Begin(std::move(transfer));
        CancelStopped();
        EndOverdue();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                Finish(message->easy_handle, message->data.result);
        }
        curl_multi_poll(m_multi, nullptr, 0, 1000 /* ms */, nullptr);
    }
    std::vector<std::unique_ptr<Transfer>> unfinished;
    {
        std::lock_guard lock(m_mutex);
        unfinished.swap(m_pending);
    }
    for (auto& [easy, transfer] : m_active) {
        curl_multi_remove_handle(m_multi, easy);
        unfinished.push_back(std::move(transfer));
    }
    m_active.clear();
    for (auto& transfer : unfinished) {
        transfer->CancelDeadline();
        transfer->File.close();
        Transfer::Complete(std::exchange(transfer->Done, nullptr),
                           std::make_exception_ptr(HttpRequestException(Reason::Other, "The downloader stopped")));
    }
}

// Worker thread.
void TransferWorker::Begin(std::unique_ptr<Transfer> transfer)
{
    try {
        if (transfer->Stop.stop_requested())
            throw Runtime::OperationCanceledException();
        const fs::path partial = transfer->Operation->PartialFile();
        for (const auto& [easy, active] : m_active) {
            // Two transfers appending to one partial file would corrupt it. Creating the
            // refused download took over the file's journal entry: it goes back to the
            // running one, or a later run would resume the refused one instead.
            const DownloadOperation& running = *active->Operation;
            if (running.PartialFile() == partial) {
                m_journal->Add({running.Guid(), running.RequestedUri(), running.ResultFile(), active->Validator});
                throw HttpRequestException(Reason::Other, partial.string() + " is already being downloaded");
            }
        }
        fs::create_directories(partial.parent_path());
        std::error_code missing;
        const auto size = fs::file_size(partial, missing);
        transfer->Offset = missing ? 0 : size;
        transfer->Easy.reset(curl_easy_init());
        if (!transfer->Easy)
            throw HttpRequestException(Reason::Other, "curl_easy_init failed");
        CURL* easy = transfer->Easy.get();
        Transfer* self = transfer.get();
        CurlSupport::SetRequest(easy, transfer->Operation->RequestedUri(), transfer->ErrorText);
        CurlSupport::SetOption(easy, CURLOPT_CONNECTTIMEOUT, 30L);
        // A connection slower than the floor for the low-speed time is given up (and
        // resumed later).
        CurlSupport::SetOption(easy, CURLOPT_LOW_SPEED_LIMIT, m_limits.MinBytesPerSecond);
        CurlSupport::SetOption(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.LowSpeedTime.count()));
        CurlSupport::SetOption(easy, CURLOPT_HEADERFUNCTION, &TransferWorker::OnHeader);
        CurlSupport::SetOption(easy, CURLOPT_HEADERDATA, self);
        CurlSupport::SetOption(easy, CURLOPT_WRITEFUNCTION, &TransferWorker::OnBody);
        CurlSupport::SetOption(easy, CURLOPT_WRITEDATA, self);
        CurlSupport::SetOption(easy, CURLOPT_NOPROGRESS, 0L);
        CurlSupport::SetOption(easy, CURLOPT_XFERINFOFUNCTION, &TransferWorker::OnProgress);
        CurlSupport::SetOption(easy, CURLOPT_XFERINFODATA, self);
        const std::string range = std::to_string(transfer->Offset) + "-";
        if (transfer->Offset > 0) {
            CurlSupport::SetOption(easy, CURLOPT_RANGE, range.c_str()); // curl copies the text
            // Only the version the partial file holds is continued; a changed file comes
            // back whole (200) and starts over.
            const auto entry = m_journal->Find(transfer->Operation->Guid());
            transfer->Validator = entry ? entry->Validator : std::string();
            if (!transfer->Validator.empty()) {
                transfer->Headers.reset(curl_slist_append(nullptr, ("If-Range: " + transfer->Validator).c_str()));
                if (!transfer->Headers)
                    throw HttpRequestException(Reason::Other, "curl_slist_append failed");
                CurlSupport::SetOption(easy, CURLOPT_HTTPHEADER, transfer->Headers.get());
            }
        }
        transfer->Limits = m_limits;
        transfer->Journal = m_journal.get();
        // Announced sizes past the limit are refused before the body; others as it arrives.
        CurlSupport::SetOption(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::uint64_t>(
                                                                    m_limits.MaxBytes, std::numeric_limits<curl_off_t>::max())));
        if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
            throw HttpRequestException(Reason::Other, "curl_multi_add_handle failed");
        transfer->WakeOnStop.emplace(transfer->Stop, [this] { Wake(); });
        transfer->Clock = Runtime::Clock::Current();
        transfer->Deadline = transfer->Clock->SteadyTime() + m_limits.MaxDuration;
        transfer->DeadlineTimer = transfer->Clock->ScheduleAt(transfer->Deadline, [waker = m_waker] { waker->Wake(); });
        transfer->Report(Status::Running);
        m_active.emplace(easy, std::move(transfer));
    } catch (...) {
        transfer->CancelDeadline();
        auto done = std::exchange(transfer->Done, nullptr);
        transfer.reset();
        Transfer::Complete(std::move(done), std::current_exception());
    }
}

// Worker thread.
void TransferWorker::CancelStopped()
{
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it->second->Stop.stop_requested()) {
            CURL* easy = it->first;
            ++it;
            Finish(easy, CURLE_ABORTED_BY_CALLBACK);
        } else {
            ++it;
        }
    }
}

// Worker thread. A transfer past its deadline ends as a time-out.
void TransferWorker::EndOverdue()
{
    for (auto it = m_active.begin(); it != m_active.end();) {
        Transfer& transfer = *it->second;
        CURL* easy = it->first;
        ++it;
        if (transfer.Clock->SteadyTime() < transfer.Deadline)
            continue;
        std::snprintf(transfer.ErrorText, sizeof transfer.ErrorText, "the download took longer than the %lld s allowed",
                      static_cast<long long>(transfer.Limits.MaxDuration.count()));
        Finish(easy, CURLE_OPERATION_TIMEDOUT);
    }
}

// Worker thread.
void TransferWorker::Finish(CURL* easy, CURLcode code)
{
    const auto found = m_active.find(easy);
    if (found == m_active.end())
        return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    m_active.erase(found);
    curl_multi_remove_handle(m_multi, easy);
    transfer->CancelDeadline();
    transfer->File.close();

    DownloadOperation& operation = *transfer->Operation;
    const fs::path partial = operation.PartialFile();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    operation.SetResponse(transfer->Response);
    // The worker lets go of the operation before the waiter wakes: a waiter that drops it
    // and asks for the current downloads gets a new one it can attach to.
    auto complete = [&](std::exception_ptr error) {
        auto done = std::exchange(transfer->Done, nullptr);
        transfer.reset();
        Transfer::Complete(std::move(done), std::move(error));
    };
    // The journal forgets the download. One that cannot be written (a disk gone full or
    // read-only) keeps the entry, and a later run starts the download again: nothing may
    // escape the worker's loop, and the transfer still ends as it did.
    auto forget = [&] {
        try {
            m_journal->Remove(operation.Guid());
        } catch (const std::exception& e) {
            Log::Logger::WarnT(Tag, e, "The download journal could not forget {0}", operation.RequestedUri());
        }
    };
    auto fail = [&](std::exception_ptr error, Status state, bool keepForLater) {
        if (!keepForLater) {
            RemoveQuietly(partial);
            forget();
        }
        transfer->Report(state);
        complete(std::move(error));
    };
    try {
        if (transfer->Stop.stop_requested()) {
            fail(std::make_exception_ptr(Runtime::OperationCanceledException()), Status::Canceled, false);
            return;
        }
        if (transfer->Refusal) {
            fail(std::make_exception_ptr(HttpRequestException(Reason::Other, *transfer->Refusal)), Status::Error, false);
            return;
        }
        const bool success = status >= 200 && status < 300;
        const bool alreadyWhole = status == 416 && transfer->Offset > 0
                                  && ContentRangePart(transfer->Response.Headers, true) == transfer->Offset;
        if (code != CURLE_OK && !transfer->Discarding) {
            // Cut short by the network: what arrived stays for the next attempt. A refused
            // address or redirect never gets better and is forgotten.
            const Reason reason = CurlSupport::ReasonOf(code);
            const bool transient = reason == Reason::ConnectFailed || reason == Reason::Timeout
                                   || reason == Reason::NoResponse || reason == Reason::ResponseIncomplete;
            fail(std::make_exception_ptr(HttpRequestException(
                     reason, Runtime::Format("Download of {0} failed: {1}", operation.RequestedUri(),
                                             transfer->ErrorText[0] ? transfer->ErrorText : curl_easy_strerror(code)))),
                 Status::Error, transient);
            return;
        }
        if (!success && !alreadyWhole) {
            fail(std::make_exception_ptr(HttpRequestException(
                     Reason::HttpStatus, Runtime::Format("Download of {0} failed with HTTP status {1}", operation.RequestedUri(), status))),
                 Status::Error, false);
            return;
        }
        if (status == 206) {
            // A range that stops short of the whole file is kept and resumed by the next attempt.
            // A total that is unknown ("*") or unreadable cannot show the file is whole.
            const auto total = ContentRangePart(transfer->Response.Headers, true);
            const std::uint64_t have = transfer->Offset + transfer->Written;
            if (!total) {
                fail(std::make_exception_ptr(HttpRequestException(
                         Reason::Other, Runtime::Format("Download of {0}: the server did not say the file's size",
                                                        operation.RequestedUri()))),
                     Status::Error, false);
                return;
            }
            if (have != *total) {
                fail(std::make_exception_ptr(HttpRequestException(
                         Reason::ResponseIncomplete, Runtime::Format("Download of {0} stopped at byte {1} of {2}",
                                                                     operation.RequestedUri(), have, *total))),
                     Status::Error, have < *total);
                return;
            }
        }
        if (success && !transfer->Writing && status != 206)
            std::ofstream(partial, std::ios::binary | std::ios::trunc); // an empty body
        fs::rename(partial, operation.ResultFile());
        forget();
        transfer->Report(Status::Completed);
        complete(nullptr);
    } catch (...) {
        fail(std::current_exception(), Status::Error, false);
    }
}

// Worker thread.
std::size_t TransferWorker::OnHeader(char* data, std::size_t size, std::size_t count, void* pointer)
{
    auto* transfer = static_cast<Transfer*>(pointer);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or a 100 Continue) replaces the last one.
        transfer->Response.Headers.clear();
        const auto space = line.find(' ');
        transfer->Response.StatusCode =
            space == std::string_view::npos ? 0 : static_cast<int>(ParseNumber(line.substr(space + 1, 3)).value_or(0));
        transfer->ResponseChanged = true;
    } else if (auto field = CurlSupport::ParseField(line)) {
        transfer->Response.Headers.push_back(std::move(*field));
    }
    return size * count;
}

// Worker thread.
std::size_t TransferWorker::OnBody(char* data, std::size_t size, std::size_t count, void* pointer)
{
    auto* transfer = static_cast<Transfer*>(pointer);
    const std::size_t bytes = size * count;
    if (!transfer->Writing && !transfer->Discarding)
        transfer->StartBody();
    if (transfer->Discarding && !transfer->Refusal)
        return bytes;
    transfer->CheckSize(transfer->Offset + transfer->Written + bytes);
    if (transfer->Refusal)
        return 0; // ends the transfer with a write error
    transfer->File.write(data, static_cast<std::streamsize>(bytes));
    if (!transfer->File) {
        transfer->Refusal = "Cannot write " + transfer->Operation->PartialFile().string();
        return 0;
    }
    transfer->Written += bytes;
    transfer->Report(Status::Running);
    return bytes;
}

// Worker thread.
int TransferWorker::OnProgress(void* pointer, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(pointer)->Stop.stop_requested() ? 1 : 0;
}

} // namespace Veltrix::WinUtils::Web::Internal
