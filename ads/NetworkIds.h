#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Ads {

// The publisher and ad-space ids a provider passes to the ad network client.
struct NetworkIds {
    std::int64_t PublisherId = 0;
    std::int64_t AdSpaceId = 0;
    // The network's test ids (0 and 0) are used.
    bool TestIds = true;

    // Both ids as decimal integers unless `showTestAds`; when either does not read, or
    // test ads are asked for, the test ids. A mistyped id is logged as a warning naming
    // the provider (the ids themselves are not secret but not logged either).
    static NetworkIds Parse(const std::string& appId, const std::string& secondaryId, bool showTestAds,
                            const std::string& providerName);
};

} // namespace Veltrix::Ads
