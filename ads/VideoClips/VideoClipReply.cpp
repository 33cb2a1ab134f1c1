#include "ads/VideoClips/VideoClipReply.h"

#include "ads/WebAddress.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Ads::VideoClips {

namespace {

const std::string* TextMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

} // namespace

std::optional<VideoClipReply> VideoClipReply::Parse(std::string_view text)
{
    if (text.size() > MaxReplyBytes)
        return std::nullopt;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || json.contains("error"))
        return std::nullopt;
    const auto* id = TextMember(json, "id");
    const auto* video = TextMember(json, "video");
    const auto length = json.find("length");
    if (!id || id->empty() || !video || !IsWebAddress(*video) || length == json.end() || !length->is_number())
        return std::nullopt;
    const double seconds = length->get<double>();
    if (!(seconds > 0 && seconds <= MaxLengthSeconds))
        return std::nullopt;
    return VideoClipReply{*id, *video, seconds};
}

} // namespace Veltrix::Ads::VideoClips
