#include "platform/WinUtils/Web/CurlSupport.h"

#include "platform/WinUtils/Web/CurlSockets.h"

namespace Veltrix::WinUtils::Web {

using Reason = HttpRequestException::Reason;

void CurlSupport::EnsureInitialised()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw HttpRequestException(Reason::Other, std::string("curl_global_init: ") + curl_easy_strerror(initialised));
}

void CurlSupport::SetRequest(CURL* easy, const std::string& uri, char* errorText)
{
    SetOption(easy, CURLOPT_URL, uri.c_str());
    SetOption(easy, CURLOPT_ERRORBUFFER, errorText);
    SetOption(easy, CURLOPT_NOSIGNAL, 1L); // time-outs without SIGALRM: we run on worker threads
    SetOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetOption(easy, CURLOPT_FOLLOWLOCATION, 1L);
    SetOption(easy, CURLOPT_MAXREDIRS, 10L);
    SetOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    CurlSockets::Track(easy);   // the app's quit ends the transfer at once
}

Reason CurlSupport::ReasonOf(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Reason::RefusedScheme;
    case CURLE_URL_MALFORMAT:
        return Reason::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return Reason::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return Reason::Timeout;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
        return Reason::ResponseIncomplete;
    default:
        return Reason::Other;
    }
}

} // namespace Veltrix::WinUtils::Web
