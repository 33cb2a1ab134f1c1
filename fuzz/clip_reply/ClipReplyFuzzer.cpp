// Feeds arbitrary bytes to the reader of the clip server's replies. It may not throw, and
// an accepted clip has an id, a web address and a length in range.

#include "ads/VideoClips/VideoClipReply.h"
#include "platform/WinUtils/Web/Url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Veltrix::Ads::VideoClips::VideoClipReply;
    const auto reply = VideoClipReply::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reply && (reply->Id.empty() || !Veltrix::WinUtils::Web::Url::IsWebPageAddress(reply->VideoUrl) || !(reply->LengthSeconds > 0) ||
                  reply->LengthSeconds > VideoClipReply::MaxLengthSeconds))
        std::abort();
    return 0;
}
