/*
 * Parses the in-house ad reply by checking in order and stopping at the first failure, which
 * becomes the parse error message. Only a reply that carries both addresses ends with no message.
 */
#include "ads/Banners/VxImageAd.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Ads::Banners {

namespace {

// A member's text; numbers and flags as their JSON text, null and absent as empty.
std::string Text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    // A number such as 5 becomes "5", so a numeric code still counts as no ad.
    return found->is_string() ? found->get<std::string>() : found->dump();
}

} // namespace

VxImageAd::VxImageAd(std::string_view adJson)
{
    if (adJson.empty()) {
        m_parseErrorMessage = "JSON was null or empty.";
        return;
    }
    // The non-throwing parse marks invalid JSON as discarded instead of throwing.
    const nlohmann::json reply = nlohmann::json::parse(adJson, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        m_parseErrorMessage = "Parsed JToken was null.";
        return;
    }
    if (!Text(reply, "code").empty()) {
        m_parseErrorMessage = NoAdMessage;
        return;
    }
    const auto ad = reply.find("ad");
    if (ad == reply.end() || !ad->is_object()) {
        m_parseErrorMessage = "JSON does not contain \"ad\" token.";
        return;
    }
    m_imageUrl = Text(*ad, "imageURL");
    m_actionUrl = Text(*ad, "actionURL");
    if (m_imageUrl.empty() || m_actionUrl.empty())
        m_parseErrorMessage = "ImageUrl or ActionUrl was null or empty.";
}

} // namespace Veltrix::Ads::Banners
