#pragma once

#include <string>
#include <string_view>

namespace Veltrix::Ads::Banners {

// The in-house ad endpoint's reply: {"ad": {"imageURL": ..., "actionURL": ...}}, or a
// non-empty "code" when no ad is served. The first problem found is ParseErrorMessage
// ("no ad" for a served "code").
class VxImageAd {
public:
    static constexpr std::string_view NoAdMessage = "no ad";

    explicit VxImageAd(std::string_view adJson);

    const std::string& ImageUrlString() const { return m_imageUrl; }
    const std::string& ActionUrlString() const { return m_actionUrl; }
    const std::string& ParseErrorMessage() const { return m_parseErrorMessage; }
    bool ParseError() const { return !m_parseErrorMessage.empty(); }

private:
    std::string m_imageUrl;
    std::string m_actionUrl;
    std::string m_parseErrorMessage;
};

} // namespace Veltrix::Ads::Banners
