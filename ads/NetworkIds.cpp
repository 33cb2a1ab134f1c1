/*
 * Turns the two configured id texts into the integers the ad network client sends, falling back to
 * the network's test ids.
 */
#include "ads/NetworkIds.h"

#include "platform/WinUtils/Log/Logger.h"

#include <charconv>
#include <optional>

namespace Veltrix::Ads {

namespace {

std::optional<std::int64_t> ReadId(const std::string& text)
{
    std::int64_t value = 0;
    // The whole text must read: "12a" and "" fail, and so do "+5" and " 5"; "-5" reads as -5.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

NetworkIds NetworkIds::Parse(const std::string& appId, const std::string& secondaryId, bool showTestAds,
                             const std::string& providerName)
{
    const auto publisher = ReadId(appId);
    const auto adSpace = ReadId(secondaryId);
    // Checked before showTestAds, so a mistyped id is warned about even when test ads are asked
    // for.
    if (!publisher || !adSpace) {
        WinUtils::Log::Logger::WarnT("NetworkIds", "{0}: a network id is not a number; the network's test ids are used",
                                     providerName);
        // Default members: ids 0 and 0 with TestIds set.
        return {};
    }
    if (showTestAds)
        return {};
    return {*publisher, *adSpace, false};
}

} // namespace Veltrix::Ads
