#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Ads::VideoClips {

// The clip server's answer to a request for a rewarded clip:
//   <base>/v1/clip?app=<app id>
// replies {"id": "<clip id>", "video": "<http(s) address of the clip>", "length": <seconds>}
// or {"error": {"code": "<code>", "description": "<text>"}} when it has no clip to offer.
// Any thread.
class VideoClipReply {
public:
    static constexpr std::size_t MaxReplyBytes = 64 * 1024;
    // Longer clips are refused: a rewarded clip lasts seconds, not hours.
    static constexpr double MaxLengthSeconds = 10 * 60;

    // The clip of a well-formed reply: a non-empty id, a web address and a length in
    // (0, MaxLengthSeconds]. Nothing for an error reply (the server has no clip to offer)
    // or anything else; for anything else `problem`, when given, says what is wrong in
    // words ("it is not JSON"). Never throws.
    static std::optional<VideoClipReply> Parse(std::string_view text, std::string* problem = nullptr);

    std::string Id;
    std::string VideoUrl;
    double LengthSeconds = 0;
};

} // namespace Veltrix::Ads::VideoClips
