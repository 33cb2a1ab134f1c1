/*
 * Runs one resumable upload on the calling thread. Upload builds a Session, whose Run measures the
 * file, opens the session with a POST and then loops over chunk PUTs until a 200 or 201 arrives.
 * Every request goes through SendAuthorised, which adds the bearer token and hands a progress
 * callback to the transfer. OnSent reports progress and returns false to abort the transfer on a
 * stop or when ProgressChanged throws. Any exception becomes a Progress with Status::Failed, a
 * callback's exception taking precedence. The session address from Location is kept only when it
 * has the same origin as the opening address.
 */
#include "recording/Sharing/Youtube/ResumableUpload.h"

#include "platform/WinUtils/Web/HttpExchange.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

#include <QUrl>

#include <algorithm>
#include <charconv>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace Veltrix::Sharing::Youtube {

namespace {

using WinUtils::Web::HttpExchange;
constexpr std::string_view ResumableUploadTag = "ResumableUpload";

// How much the session holds by its reply: the Range's end plus one; 0 without a Range.
std::int64_t HeldBy(const HttpExchange::Response& response, std::int64_t length)
{
    // For example "bytes=0-262143" in a file of 1000000 bytes means 262144 bytes are held.
    const auto range = response.Header("Range");
    if (!range)
        return 0;
    const auto held = ResumableUpload::HeldBytes(*range, length);
    if (!held)
        throw std::runtime_error("The upload session sent a Range that does not fit the file");
    return *held;
}

bool Finished(int status) { return status == 200 || status == 201; }

// The scheme, host and port of an absolute http(s) address, lower case, the port made
// explicit; none for anything else.
std::optional<std::string> OriginOf(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty())
        return std::nullopt;
    const int port = address.port(scheme == "https" ? 443 : 80);
    return (scheme + "://" + address.host().toLower() + ":" + QString::number(port)).toStdString();
}

// The session address a reply's Location names, resolved against the address that opened
// it. It carries the access token, so it must be on the upload service's own scheme, host
// and port; anything else fails the upload before a token is sent there.
std::string SessionAddress(const std::string& initiateUri, const std::string& location)
{
    const QUrl base(QString::fromStdString(initiateUri));
    // A relative Location such as "/upload?id=1" takes the scheme, host and port of the opening
    // address.
    const QUrl session = base.resolved(QUrl(QString::fromStdString(location)));
    const auto expected = OriginOf(base);
    // An opening address with no origin fails as well, since nothing can match it.
    if (!expected || OriginOf(session) != expected)
        throw std::runtime_error("The upload session is not on the upload service's address");
    return session.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

// One upload's state while it runs (the upload's thread).
class ResumableUpload::Session {
public:
    Session(ResumableUpload& owner, std::stop_token stop) : m_owner(owner), m_stop(std::move(stop)) {}

    Progress Run()
    {
        // Opening at the end lets tellg give the size; a failed tellg gives -1, which the check
        // below also rejects.
        m_in.open(m_owner.m_file, std::ios::binary | std::ios::ate);
        if (!m_in)
            throw std::runtime_error("The clip cannot be read");
        m_length = static_cast<std::int64_t>(m_in.tellg());
        if (m_length <= 0)
            throw std::runtime_error("The clip is empty");
        m_progress.TotalBytes = m_length;
        m_progress.UploadStatus = Status::Starting;
        // While the status is Starting, OnSent ignores what the POST reports, so the metadata's
        // bytes never count as file progress.
        Open();
        m_progress.UploadStatus = Status::Uploading;
        return SendChunks();
    }

private:
    // Sends with the access token; a 401 renews it once per upload and sends again.
    HttpExchange::Response SendAuthorised(HttpExchange::Request request, std::int64_t offset)
    {
        for (;;) {
            ThrowIfStopped();
            // A fresh copy each round keeps a single Authorization header on the retried request.
            auto withToken = request;
            withToken.Headers.emplace_back("Authorization", "Bearer " + m_owner.m_credential->AccessToken());
            auto response = HttpExchange::Send(withToken, [this, offset](std::int64_t sent) { return OnSent(offset + sent); });
            // m_refreshed spans the whole upload: after one renewal, every later 401 is returned,
            // and the callers treat it as a refusal.
            if (response.StatusCode != 401 || m_refreshed)
                return response;
            m_refreshed = true;
            if (!m_owner.m_credential->Refresh())
                return response;
        }
    }

    void Open()
    {
        HttpExchange::Request request;
        request.Method = "POST";
        request.Uri = m_owner.m_options.InitiateUri;
        request.Headers = {{"Content-Type", "application/json; charset=UTF-8"},
                           {"X-Upload-Content-Type", m_owner.m_options.ContentType},
                           {"X-Upload-Content-Length", std::to_string(m_length)}};
        request.Body = m_owner.m_options.Metadata;
        const auto response = SendAuthorised(request, 0);
        const auto location = response.Header("Location");
        if (response.StatusCode != 200 || !location || location->empty())
            throw std::runtime_error("The upload session was not opened (status " + std::to_string(response.StatusCode) + ")");
        m_sessionUri = SessionAddress(m_owner.m_options.InitiateUri, *location);
    }

    Progress SendChunks()
    {
        std::int64_t offset = 0;
        int failures = 0;
        for (;;) {
            std::optional<HttpExchange::Response> response;
            try {
                // A session that holds the whole file but has not finished is only asked.
                response = offset < m_length ? SendChunk(offset) : QuerySession();
            } catch (const WinUtils::Web::HttpRequestException&) {
                // Only a missing reply is caught; a read failure or a cancellation passes on to
                // Upload. With no response, this try counts like a 5xx.
                WinUtils::Web::RequestFailure::Log(ResumableUploadTag, std::current_exception(),
                                                   Runtime::Format("Sending the clip's chunk at byte {0}", offset));
            }
            if (response && Finished(response->StatusCode))
                return Complete(*response);
            if (response && response->StatusCode == 308) {
                const std::int64_t held = HeldBy(*response, m_length);
                // A reply that takes nothing more counts as a failed try.
                failures = held > offset ? 0 : failures + 1;
                // The offset follows the session, even backwards when it reports holding less.
                offset = held;
                if (failures > MaxRetries)
                    throw std::runtime_error("The upload session took nothing more " + std::to_string(failures) + " times in a row");
                continue;
            }
            // Any other reply below 500, such as 403 or a 401 after the renewal, ends the upload
            // without retrying.
            if (response && response->StatusCode < 500)
                throw std::runtime_error("The upload was refused (status " + std::to_string(response->StatusCode) + ")");
            if (++failures > MaxRetries)
                throw std::runtime_error("The upload failed " + std::to_string(failures) + " times in a row");
            // When this query gets no reply either, the offset stays and the same chunk is sent
            // again.
            const auto held = AskSession();
            if (held && Finished(held->StatusCode))
                return Complete(*held);
            // A 308 without a Range gives 0, so the upload starts again from the first byte.
            if (held && held->StatusCode == 308)
                offset = HeldBy(*held, m_length);
        }
    }

    HttpExchange::Response SendChunk(std::int64_t offset)
    {
        // For a 600000-byte file with 262144-byte chunks, the offsets are 0, 262144 and 524288,
        // and the last chunk is 75712 bytes with "bytes 524288-599999/600000".
        const std::int64_t bytes = std::min(m_owner.m_options.ChunkBytes, m_length - offset);
        HttpExchange::Request request;
        request.Method = "PUT";
        request.Uri = m_sessionUri;
        request.Headers = {{"Content-Type", m_owner.m_options.ContentType},
                           {"Content-Range", "bytes " + std::to_string(offset) + "-" + std::to_string(offset + bytes - 1) + "/"
                                                 + std::to_string(m_length)}};
        request.Body.resize(static_cast<std::size_t>(bytes));
        // Clears eof or fail left by an earlier read so that seekg and read work again.
        m_in.clear();
        m_in.seekg(offset);
        if (!m_in.read(request.Body.data(), bytes))
            throw std::runtime_error("The clip could not be read");
        return SendAuthorised(std::move(request), offset);
    }

    // Asks the session what it holds ("bytes */N").
    HttpExchange::Response QuerySession()
    {
        HttpExchange::Request request;
        request.Method = "PUT";
        request.Uri = m_sessionUri;
        request.Headers = {{"Content-Range", "bytes */" + std::to_string(m_length)}};
        return SendAuthorised(std::move(request), 0);
    }

    // What the session holds after a failure; none when it did not answer.
    std::optional<HttpExchange::Response> AskSession()
    {
        try {
            return QuerySession();
        } catch (const WinUtils::Web::HttpRequestException&) {
            WinUtils::Web::RequestFailure::Log(ResumableUploadTag, std::current_exception(),
                                               "Asking the upload session what it holds");
            return std::nullopt;
        }
    }

    Progress Complete(const HttpExchange::Response& response)
    {
        // Raises progress to the whole length before the status turns Completed, after which
        // OnSent would ignore it.
        OnSent(m_length);
        if (m_owner.ResponseReceived)
            m_owner.ResponseReceived(response.Body);
        m_progress.UploadStatus = Status::Completed;
        return m_progress;
    }

    // False stops the transfer.
    bool OnSent(std::int64_t total)
    {
        if (m_stop.stop_requested())
            return false;
        // Counts never go backwards: a chunk resent after a failure reports bytes already counted,
        // and those are ignored.
        if (total <= m_progress.BytesSent || m_progress.UploadStatus != Status::Uploading)
            return true;
        m_progress.BytesSent = std::min(total, m_length);
        try {
            if (m_owner.ProgressChanged)
                m_owner.ProgressChanged(m_progress);
        } catch (...) {
            // Called from within a transfer: the failure ends it and is reported after.
            m_callbackError = std::current_exception();
            return false;
        }
        return true;
    }

public:
    // Upload prefers this over the exception that surfaced, which belongs only to the transfer the
    // callback aborted.
    std::exception_ptr CallbackError() const { return m_callbackError; }

private:

    void ThrowIfStopped() const
    {
        // Checked before each request, so a callback failure or a stop ends the upload at the next
        // send.
        if (m_callbackError)
            std::rethrow_exception(m_callbackError);
        if (m_stop.stop_requested())
            throw Runtime::OperationCanceledException("The upload was cancelled");
    }

    ResumableUpload& m_owner;
    std::stop_token m_stop;
    std::ifstream m_in;
    std::int64_t m_length = 0;
    std::string m_sessionUri;
    bool m_refreshed = false;
    Progress m_progress;
    std::exception_ptr m_callbackError;
};

ResumableUpload::ResumableUpload(std::shared_ptr<UserCredential> credential, Options options, std::filesystem::path file)
    : m_credential(std::move(credential)), m_options(std::move(options)), m_file(std::move(file))
{
}

// "bytes=0-99" with length 100 gives 100; "bytes=0-100" with length 100, "bytes=0-" and
// "bytes=0-9x" give none, as does any value not starting with the prefix.
std::optional<std::int64_t> ResumableUpload::HeldBytes(std::string_view range, std::int64_t length)
{
    constexpr std::string_view prefix = "bytes=0-";
    if (!range.starts_with(prefix))
        return std::nullopt;
    const std::string_view last = range.substr(prefix.size());
    std::int64_t end = -1;
    const auto [stop, error] = std::from_chars(last.data(), last.data() + last.size(), end);
    // from_chars accepts a leading minus for a signed type, hence the separate check on the first
    // character.
    if (last.empty() || last.front() == '-' || error != std::errc() || stop != last.data() + last.size() || end < 0
        || end >= length)
        return std::nullopt;
    return end + 1;
}

ResumableUpload::Progress ResumableUpload::Upload(std::stop_token stop)
{
    Session session(*this, std::move(stop));
    try {
        return session.Run();
    } catch (...) {
        Progress failed;
        failed.UploadStatus = Status::Failed;
        failed.Exception = session.CallbackError() ? session.CallbackError() : std::current_exception();
        return failed;
    }
}

} // namespace Veltrix::Sharing::Youtube
