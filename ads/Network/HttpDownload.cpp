/*
 * Blocking HTTP GET helpers. DownloadBytes reads a 200 reply's body into a string 16 KiB at a
 * time. IsTooLarge tells whether a failed request stopped at the size limit by rethrowing its
 * stored exception and checking its reason.
 */
#include "ads/Network/HttpDownload.h"

#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RestCall.h"

namespace Veltrix::Ads::Network {

Download DownloadBytes(const std::string& url, std::string_view userAgent, std::size_t maxBytes)
{
    const auto reply = WinUtils::Web::RestCall::GetStream(WinUtils::Web::Url(url), userAgent, maxBytes);
    // The failed response goes back as Failure, and TooLarge separates a body over the limit from
    // other failures.
    if (reply.Exception || reply.StatusCode != 200 || !reply.ResponseStream)
        return {std::nullopt, IsTooLarge(reply), reply};
    std::string bytes;
    char buffer[16384];
    while (const std::size_t read = reply.ResponseStream->Read(buffer, sizeof buffer))
        bytes.append(buffer, read);
    return {std::move(bytes), false, {}};
}

bool IsTooLarge(const WinUtils::Web::RestResponse& reply)
{
    if (!reply.Exception)
        return false;
    try {
        // The exception is rethrown only to inspect its type; any other kind counts as not too
        // large.
        std::rethrow_exception(reply.Exception);
    } catch (const WinUtils::Web::HttpRequestException& e) {
        return e.GetReason() == WinUtils::Web::HttpRequestException::Reason::ResponseTooLarge;
    } catch (...) {
        return false;
    }
}

} // namespace Veltrix::Ads::Network
