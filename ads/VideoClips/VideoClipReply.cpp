/*
 * Parses the clip server's JSON reply into a VideoClipReply, running the checks in a fixed order:
 * size, JSON, object, error reply, id, video address, length. The first failed check ends the
 * parse, and its reason goes to `problem` when the caller passed one.
 */
#include "ads/VideoClips/VideoClipReply.h"

#include "platform/WinUtils/Web/Url.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Ads::VideoClips {

namespace {

// Returns a pointer into `object` when the member exists and is a string; a missing member and a
// member of another type both give null.
const std::string* TextMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

} // namespace

std::optional<VideoClipReply> VideoClipReply::Parse(std::string_view text, std::string* problem)
{
    // Fills `problem` only when the caller asked for it, and yields nullopt so each check can
    // return the call directly.
    const auto refuse = [problem](std::string words) {
        if (problem)
            *problem = std::move(words);
        return std::nullopt;
    };
    if (text.size() > MaxReplyBytes)
        return refuse("it is larger than " + std::to_string(MaxReplyBytes) + " bytes");
    // The non-throwing parse: malformed text gives a discarded value instead of an exception.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        return refuse("it is not JSON");
    if (!json.is_object())
        return refuse("it is not a JSON object");
    // An error reply is an answer with no clip, so it returns nothing and leaves `problem`
    // untouched.
    if (json.contains("error"))
        return std::nullopt;
    const auto* id = TextMember(json, "id");
    if (!id || id->empty())
        return refuse("it names no clip (no \"id\" text)");
    const auto* video = TextMember(json, "video");
    if (!video || !WinUtils::Web::Url::IsWebPageAddress(*video))
        return refuse("its \"video\" is no http(s) address");
    const auto length = json.find("length");
    if (length == json.end() || !length->is_number())
        return refuse("its \"length\" is no number");
    const double seconds = length->get<double>();
    // Written as a negation so a NaN length, which fails every comparison, is refused too; 600
    // passes, while 0 and 600.5 do not.
    if (!(seconds > 0 && seconds <= MaxLengthSeconds))
        return refuse("its \"length\" is not above 0 and at most " + std::to_string(static_cast<int>(MaxLengthSeconds)) + " seconds");
    return VideoClipReply{*id, *video, seconds};
}

} // namespace Veltrix::Ads::VideoClips
