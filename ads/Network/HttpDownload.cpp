#include "ads/Network/HttpDownload.h"

#include "platform/WinUtils/Web/RestCall.h"

namespace Veltrix::Ads::Network {

std::optional<std::string> DownloadBytes(const std::string& url, std::string_view userAgent, std::size_t maxBytes)
{
    const auto reply = WinUtils::Web::RestCall::GetStream(WinUtils::Web::Url(url), userAgent);
    if (reply.Exception || reply.StatusCode != 200 || !reply.ResponseStream)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    while (const std::size_t read = reply.ResponseStream->Read(buffer, sizeof buffer)) {
        bytes.append(buffer, read);
        if (bytes.size() > maxBytes)
            return std::nullopt;
    }
    return bytes;
}

} // namespace Veltrix::Ads::Network
