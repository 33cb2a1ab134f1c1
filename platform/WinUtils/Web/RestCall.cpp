/*
 * Performs blocking GET and POST requests through a pooled curl handle and turns every outcome
 * into a RestResponse. Each public call goes through Send, which logs the request, runs Transfer,
 * catches whatever it throws into the response's Exception and then logs the result, so no failure
 * reaches the caller as an exception. Transfer checks the user agent and headers before anything
 * is sent, builds the header list, sets the options and runs the transfer on the calling thread.
 * It then reads the status and Content-Type. Text requests convert the body to UTF-8 by its
 * charset, while stream requests keep the bytes as received.
 */
#include "platform/WinUtils/Web/RestCall.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlHandlePool.h"
#include "platform/WinUtils/Web/CurlSupport.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/InMemoryRandomAccessStream.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/threading/UnhandledException.h"

#include <QByteArray>
#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace Veltrix::WinUtils::Web {

namespace {

using Log::Logger;
using Reason = HttpRequestException::Reason;

// Shared by all calls and read when a transfer sets its options, so SetTimeout changes later
// transfers but not one already running.
std::atomic<int64_t> s_timeoutMs{RestCall::DefaultTimeout.count()};

// Text bodies become ResponseData after charset conversion; Stream bodies become ResponseStream as
// received.
enum class BodyKind { Text, Stream };

// What arrived: the final status, the body bytes and the Content-Type header.
struct Outcome {
    int Status = 0;
    std::string Body;
    std::string ContentType;
};

// On the transfer's thread: a requested stop ends the transfer.
int AbortOnStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes curl abort the transfer; Transfer then sees stop_requested and throws
    // OperationCanceledException instead of the curl error.
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// Blocks until the whole response has arrived; throws HttpRequestException otherwise.
// postData: none for GET.
Outcome Transfer(const std::string& uri, std::string_view userAgent, const std::optional<std::string_view>& postData,
                 const RestCall::HeaderList& extraHeaders, size_t maxBodyBytes, const std::stop_token& stop)
{
    // Both checks run before a handle is borrowed, so a rejected request opens no connection.
    if (CurlSupport::HasControlCharacters(userAgent))
        throw HttpRequestException(Reason::InvalidRequest, "The User-Agent value holds a control character");
    for (const auto& [name, value] : extraHeaders) {
        if (!CurlSupport::IsSafeHeader(name, value))
            throw HttpRequestException(Reason::InvalidRequest, "A header holds a control character or a bad name");
    }
    CurlSupport::EnsureInitialised();
    // A pooled handle: its connection to this server, when an earlier call left one open,
    // carries this request too.
    const CurlHandlePool::Lease handle = CurlHandlePool::Instance().Borrow();
    if (!handle)
        throw HttpRequestException(Reason::Other, "curl_easy_init failed");
    CURL* easy = handle.get();

    Outcome outcome;
    char errorText[CURL_ERROR_SIZE] = {};
    // A string_view need not end in a zero byte, while curl takes a C string that must stay valid
    // until the transfer ends.
    const std::string agent(userAgent);
    // No "Expect: 100-continue" round trip before a body.
    CurlSupport::HeaderLines headers(curl_slist_append(nullptr, "Expect:"));
    if (postData) {
        // An empty POST carries no content, so no content type (curl would add a form one).
        const char* contentType = postData->empty() ? "Content-Type:" : "Content-Type: application/json; charset=utf-8";
        // The holder gives up the list to curl_slist_append and takes back the list it returns,
        // which is null when the append failed.
        headers.reset(curl_slist_append(headers.release(), contentType));
    }
    for (const auto& [name, value] : extraHeaders) {
        // Once an append has failed the holder is null, so the remaining headers are skipped and
        // the check after the loop throws.
        if (headers)
            headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
    }
    if (!headers)
        throw HttpRequestException(Reason::Other, "curl_slist_append failed");

    CurlSupport::SetRequest(easy, uri, errorText);
    CurlSupport::SetOption(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(RestCall::Timeout().count()));
    CurlSupport::SetOption(easy, CURLOPT_ACCEPT_ENCODING, ""); // every encoding this curl can decode
    CurlSupport::SetOption(easy, CURLOPT_USERAGENT, agent.c_str());
    CurlSupport::SetOption(easy, CURLOPT_HTTPHEADER, headers.get());
    // The write callback receives &sink and collects the body into outcome.Body; its Overflowed
    // flag, checked after the transfer, catches a body that grows past maxBodyBytes without
    // announcing its size.
    CurlSupport::BodySink sink{&outcome.Body, maxBodyBytes};
    CurlSupport::SetOption(easy, CURLOPT_WRITEFUNCTION, &CurlSupport::AppendBody);
    CurlSupport::SetOption(easy, CURLOPT_WRITEDATA, &sink);
    // A body announced larger than the limit is refused before it arrives (0: no limit).
    const bool unlimited = maxBodyBytes == std::numeric_limits<size_t>::max();
    // curl_off_t is signed, so a limit above its maximum is clamped to that maximum; 8 MiB passes
    // through as 8388608, while the size_t maximum means no limit and becomes 0.
    CurlSupport::SetOption(easy, CURLOPT_MAXFILESIZE_LARGE,
                           unlimited ? curl_off_t{0}
                                     : static_cast<curl_off_t>(std::min<size_t>(maxBodyBytes, std::numeric_limits<curl_off_t>::max())));
    if (postData) {
        CurlSupport::SetOption(easy, CURLOPT_POST, 1L);
        // The size is given because the view's bytes need not be zero-terminated, so curl must not
        // measure them itself.
        CurlSupport::SetOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postData->size()));
        // Never a null pointer: curl would then read the body from stdin.
        CurlSupport::SetOption(easy, CURLOPT_POSTFIELDS, postData->empty() ? "" : postData->data());
    }

    // A default stop_token has no stop state, so plain calls leave curl's progress callback off.
    if (stop.stop_possible()) {
        CurlSupport::SetOption(easy, CURLOPT_NOPROGRESS, 0L);
        CurlSupport::SetOption(easy, CURLOPT_XFERINFOFUNCTION, &AbortOnStop);
        // stop is a reference parameter that outlives curl_easy_perform, so the pointer stays
        // valid for every callback.
        CurlSupport::SetOption(easy, CURLOPT_XFERINFODATA, &stop);
    }

    const CURLcode result = curl_easy_perform(easy);
    // Checked before result: a stop shows up in result as an aborted transfer, and the caller
    // should see a cancellation instead.
    if (stop.stop_requested())
        throw Runtime::OperationCanceledException("The request was stopped");
    // Either the sink's own limit or curl's refusal of an announced size; both are checked before
    // the generic failure so they report ResponseTooLarge.
    if (sink.Overflowed || result == CURLE_FILESIZE_EXCEEDED)
        throw HttpRequestException(Reason::ResponseTooLarge,
                                   "The response is larger than " + std::to_string(maxBodyBytes) + " bytes");
    if (result != CURLE_OK)
        CurlSupport::ThrowTransferFailure(result, errorText);
    // Any status, 404 or 500 included, is returned rather than thrown; the caller judges it.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.Status = static_cast<int>(status);
    const char* contentType = nullptr;
    // Without a Content-Type header curl yields null and ContentType stays empty, which BodyText
    // treats as UTF-8.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        outcome.ContentType = contentType;
    return outcome;
}

// The charset parameter of a Content-Type, lower case, without quotes; empty when none.
std::string CharsetOf(std::string_view contentType)
{
    const std::string lower = Runtime::Ascii::ToLower(contentType);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    // Takes the text after "charset=" up to the next ';' or the end, since substr clamps an npos
    // length. For "text/html; Charset=\"ISO-8859-1\"" it takes "\"iso-8859-1\"", and the erase
    // below leaves iso-8859-1.
    std::string charset = lower.substr(at + 8, lower.find(';', at) - (at + 8));
    std::erase_if(charset, [](char c) { return c == '"' || c == '\'' || c == ' '; });
    return charset;
}

// The body as UTF-8: converted from the charset the server named, when it named one we
// know; UTF-8 otherwise.
std::string BodyText(std::string body, std::string_view contentType)
{
    const std::string charset = CharsetOf(contentType);
    if (charset.empty() || charset == "utf-8" || charset == "utf8")
        return body;
    // Any other name goes to Qt; for iso-8859-1 the byte 0xE9 becomes é, written out as the UTF-8
    // bytes 0xC3 0xA9.
    QStringDecoder decoder(charset.c_str());
    // A charset Qt does not know leaves the bytes unchanged.
    if (!decoder.isValid())
        return body;
    const QString text = decoder.decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    return text.toStdString();
}

// The address as logged: a confidential one only up to its host, taken from the base address so no
// parameter appears; otherwise the full address with user information removed.
std::string UriText(const Url& url)
{
    if (url.IsConfidential())
        return Url::HostOnly(url.UrlString());
    try {
        return Url::WithoutUserInfo(url.GetUri());
    } catch (const std::exception&) {
        return Url::WithoutUserInfo(url.UrlString());
    }
}

// Every RestCall request comes here; it always returns a response, with Exception set when GetUri
// or Transfer threw.
RestResponse Send(const Url& url, std::string_view userAgent, const std::optional<std::string_view>& postData,
                  BodyKind kind, const RestCall::HeaderList& headers = {},
                  size_t maxBodyBytes = RestCall::DefaultMaxBodyBytes, const std::stop_token& stop = {})
{
    const std::string uriText = UriText(url);
    constexpr std::string_view hidden = "(confidential)";
    if (postData)
        Logger::DebugT(RestCall::Tag, "REST POST request url='{0}', body='{1}'", uriText, url.IsConfidential() ? hidden : *postData);
    else
        Logger::DebugT(RestCall::Tag, "REST GET request url='{0}'", uriText);

    RestResponse response(url);
    try {
        // GetUri may throw FormatException here; like every failure of the transfer it lands in
        // Exception below, with StatusCode left empty.
        Outcome outcome = Transfer(url.GetUri(), userAgent, postData, headers, maxBodyBytes, stop);
        response.StatusCode = outcome.Status;
        if (kind == BodyKind::Stream)
            response.ResponseStream = std::make_shared<Runtime::InMemoryRandomAccessStream>(outcome.Body);
        else
            response.ResponseData = BodyText(std::move(outcome.Body), outcome.ContentType);
    } catch (const std::exception&) {
        // OperationCanceledException is caught here too, so a stopped request also comes back as a
        // response.
        response.Exception = std::current_exception();
    }

    const std::string status = response.StatusCode ? std::to_string(*response.StatusCode) : std::string();
    // Stream bodies may be binary, so only text bodies are logged.
    if (kind == BodyKind::Stream)
        Logger::DebugT(RestCall::Tag, "REST response url='{0}', statusCode='{1}', exception='{2}'", uriText, status,
                       response.ExceptionText());
    else
        Logger::DebugT(RestCall::Tag, "REST response url='{0}', statusCode='{1}', exception='{2}', data='{3}'", uriText,
                       status, response.ExceptionText(), url.IsConfidential() ? std::string(hidden) : response.ResponseData.value_or(""));
    return response;
}

} // namespace

std::string RestResponse::ExceptionText() const
{
    // Empty when the request completed, whatever its status.
    return Exception ? Runtime::DescribeException(Exception) : std::string();
}

RestResponse RestCall::GetString(const Url& requestUrl, std::string_view userAgent)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Text);
}

RestResponse RestCall::GetString(const Url& requestUrl, std::string_view userAgent, const HeaderList& headers)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Text, headers);
}

RestResponse RestCall::GetStream(const Url& requestUrl, std::string_view userAgent)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Stream);
}

RestResponse RestCall::GetString(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Text, {}, maxBodyBytes);
}

RestResponse RestCall::GetStream(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Stream, {}, maxBodyBytes);
}

RestResponse RestCall::GetStream(const Url& requestUrl, std::string_view userAgent, size_t maxBodyBytes, std::stop_token stop)
{
    return Send(requestUrl, userAgent, std::nullopt, BodyKind::Stream, {}, maxBodyBytes, stop);
}

RestResponse RestCall::Post(const Url& requestUrl, std::string_view userAgent, std::string_view postData)
{
    return Send(requestUrl, userAgent, postData, BodyKind::Text);
}

QCoro::Task<RestResponse> RestCall::GetStringAsync(Url requestUrl, std::string userAgent)
{
    // The job owns moved copies of the address and agent, so it does not depend on this
    // coroutine's parameters while it runs on the pool.
    auto job = [url = std::move(requestUrl), agent = std::move(userAgent)] { return GetString(url, agent); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<RestResponse> RestCall::GetStreamAsync(Url requestUrl, std::string userAgent)
{
    auto job = [url = std::move(requestUrl), agent = std::move(userAgent)] { return GetStream(url, agent); };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

QCoro::Task<RestResponse> RestCall::PostAsync(Url requestUrl, std::string userAgent, std::string postData)
{
    // Post takes a string_view; the job's own string keeps those bytes alive for the whole
    // transfer.
    auto job = [url = std::move(requestUrl), agent = std::move(userAgent), body = std::move(postData)] {
        return Post(url, agent, body);
    };
    co_return co_await Runtime::RunOnPool(std::move(job));
}

std::chrono::milliseconds RestCall::Timeout()
{
    // Relaxed order: the value is read on its own and publishes no other data.
    return std::chrono::milliseconds(s_timeoutMs.load(std::memory_order_relaxed));
}

void RestCall::SetTimeout(std::chrono::milliseconds timeout)
{
    s_timeoutMs.store(timeout.count(), std::memory_order_relaxed);
}

} // namespace Veltrix::WinUtils::Web
