/*
 * Sends one HTTP request through a libcurl easy handle taken from CurlHandlePool and collects its
 * status, headers and body. Send checks the method and headers first. It then sets up the handle
 * with redirects not followed, a time-out, and header, write and progress callbacks that all reach
 * one Transfer record on its stack. curl_easy_perform runs those callbacks on the calling thread
 * and blocks until the transfer ends. Afterwards the outcome is judged in a fixed order:
 * cancellation, then size overflow, then any other curl error, and only then the status code.
 */
#include "platform/WinUtils/Web/HttpExchange.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlHandlePool.h"
#include "platform/WinUtils/Web/CurlSupport.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace Veltrix::WinUtils::Web {

namespace {

using Reason = HttpRequestException::Reason;
constexpr std::string_view HttpExchangeTag = "HttpExchange";

// Points at objects in Send's frame, so it is valid only during curl_easy_perform. OnProgress sets
// Cancelled, and Send checks it before curl's result code.
struct Transfer {
    HttpExchange::Response* Response;
    const HttpExchange::UploadProgress* Progress;
    CurlSupport::BodySink Body;
    bool Cancelled = false;
};

// On the transfer's thread: one header line at a time; a status line starts a new set
// (an interim "100 Continue" leaves nothing behind).
size_t OnHeader(char* data, size_t size, size_t count, void* transfer)
{
    auto& headers = static_cast<Transfer*>(transfer)->Response->Headers;
    const std::string_view line(data, size * count);
    // Take "HTTP/1.1 100 Continue" followed by "HTTP/1.1 200 OK": only the 200 reply's fields
    // remain.
    if (line.starts_with("HTTP/"))
        headers.clear();
    else if (auto field = CurlSupport::ParseField(line))
        headers.push_back(std::move(*field));
    // Consuming every byte keeps the transfer going, because curl aborts when a header callback
    // returns a different count.
    return size * count;
}

// On the transfer's thread.
int OnProgress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto& state = *static_cast<Transfer*>(transfer);
    try {
        // An empty handler means the transfer never stops here. Returning 0 tells curl to
        // continue.
        if (!*state.Progress || (*state.Progress)(static_cast<std::int64_t>(uploaded)))
            return 0;
    } catch (...) {
        // Nothing may unwind through curl: a failing handler stops the transfer.
    }
    state.Cancelled = true;
    // A nonzero return makes curl abort the transfer. Send then sees Cancelled and throws
    // OperationCanceledException instead of reporting a curl error.
    return 1;
}

CurlSupport::HeaderLines HeaderLines(const HttpExchange::HeaderList& headers)
{
    // No "Expect: 100-continue" round trip before a body, and no form content type
    // unless the caller names one.
    CurlSupport::HeaderLines list(curl_slist_append(nullptr, "Expect:"));
    // The match ignores case, so a caller's "content-type" also keeps the empty "Content-Type:"
    // line out.
    const bool typed = std::ranges::any_of(headers, [](const auto& h) { return Runtime::Ascii::EqualsIgnoreCase(h.first, "Content-Type"); });
    if (!typed && list)
        list.reset(curl_slist_append(list.release(), "Content-Type:"));
    // Once an append fails, the list stays null and later appends are skipped. Every header is
    // still checked, so an unsafe header is reported as InvalidRequest before the append failure
    // is reported as Other.
    for (const auto& [name, value] : headers) {
        if (!CurlSupport::IsSafeHeader(name, value))
            throw HttpRequestException(Reason::InvalidRequest, "A header holds a control character or a bad name");
        if (list)
            list.reset(curl_slist_append(list.release(), (name + ": " + value).c_str()));
    }
    if (!list)
        throw HttpRequestException(Reason::Other, "curl_slist_append failed");
    return list;
}

} // namespace

std::optional<std::string> HttpExchange::Response::Header(std::string_view name) const
{
    return CurlSupport::FieldValue(Headers, name);
}

HttpExchange::Response HttpExchange::Send(const Request& request, const UploadProgress& progress)
{
    if (CurlSupport::HasControlCharacters(request.Method) || request.Method.empty())
        throw HttpRequestException(Reason::InvalidRequest, "The method holds a control character");
    // Built before a handle is borrowed, so a bad header fails without touching the network. The
    // list must outlive curl_easy_perform because CURLOPT_HTTPHEADER points into it.
    const auto headers = HeaderLines(request.Headers);
    CurlSupport::EnsureInitialised();
    const CurlHandlePool::Lease handle = CurlHandlePool::Instance().Borrow();
    if (!handle)
        throw HttpRequestException(Reason::Other, "curl_easy_init failed");
    CURL* easy = handle.get();

    Response response;
    Transfer transfer{&response, &progress, {&response.Body, request.MaxResponseBytes}};
    // Zeroed, so ThrowTransferFailure gets a terminated string even when curl writes no text.
    char errorText[CURL_ERROR_SIZE] = {};
    CurlSupport::SetRequest(easy, request.Uri, errorText);
    CurlSupport::SetOption(easy, CURLOPT_FOLLOWLOCATION, 0L); // the protocol's statuses are the caller's
    CurlSupport::SetOption(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.Timeout.count()));
    CurlSupport::SetOption(easy, CURLOPT_HTTPHEADER, headers.get());
    CurlSupport::SetOption(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    CurlSupport::SetOption(easy, CURLOPT_HEADERDATA, &transfer);
    CurlSupport::SetOption(easy, CURLOPT_WRITEFUNCTION, &CurlSupport::AppendBody);
    CurlSupport::SetOption(easy, CURLOPT_WRITEDATA, &transfer.Body);
    // A body announced larger than the limit is refused before it arrives.
    CurlSupport::SetOption(easy, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(std::min<std::size_t>(request.MaxResponseBytes, std::numeric_limits<curl_off_t>::max())));
    // Without this, curl never calls OnProgress, which is the only way the caller can abort the
    // transfer.
    CurlSupport::SetOption(easy, CURLOPT_NOPROGRESS, 0L);
    CurlSupport::SetOption(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    CurlSupport::SetOption(easy, CURLOPT_XFERINFODATA, &transfer);
    if (request.Method != "GET") {
        CurlSupport::SetOption(easy, CURLOPT_POST, 1L);
        // The size is set explicitly, so a body holding zero bytes is sent whole instead of being
        // cut at its first zero.
        CurlSupport::SetOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        // Never a null pointer: curl would then read the body from stdin.
        CurlSupport::SetOption(easy, CURLOPT_POSTFIELDS, request.Body.data());
        // Replaces only the method word and keeps the POST body, as for "PUT" or "PATCH".
        if (request.Method != "POST")
            CurlSupport::SetOption(easy, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    }

    const std::string host = Url::HostOnly(request.Uri);
    const CURLcode result = curl_easy_perform(easy);
    if (transfer.Cancelled) {
        Log::Logger::DebugT(HttpExchangeTag, "{0} {1} cancelled", request.Method, host);
        throw Runtime::OperationCanceledException("The request was cancelled");
    }
    // Overflowed covers bytes that AppendBody refused as they arrived. CURLE_FILESIZE_EXCEEDED
    // covers a body whose announced size was past the limit. Both are reported as
    // ResponseTooLarge.
    if (transfer.Body.Overflowed || result == CURLE_FILESIZE_EXCEEDED) {
        Log::Logger::DebugT(HttpExchangeTag, "{0} {1}: the response is too large", request.Method, host);
        throw HttpRequestException(Reason::ResponseTooLarge,
                                   "The response is larger than " + std::to_string(request.MaxResponseBytes) + " bytes");
    }
    if (result != CURLE_OK) {
        Log::Logger::DebugT(HttpExchangeTag, "{0} {1} failed: {2}", request.Method, host, curl_easy_strerror(result));
        CurlSupport::ThrowTransferFailure(result, errorText);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.StatusCode = static_cast<int>(status);
    // A status of any value, an error status included, comes back as a normal response: the caller
    // decides what it means.
    Log::Logger::DebugT(HttpExchangeTag, "{0} {1}: {2}", request.Method, host, response.StatusCode);
    return response;
}

} // namespace Veltrix::WinUtils::Web
