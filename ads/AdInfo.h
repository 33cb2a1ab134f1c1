#pragma once

#include <string>

namespace Veltrix::Ads {

// One configured ad provider: which provider, its ids at the network, and whether it is
// switched off.
struct AdInfo {
    std::string ProviderId;
    std::string PrimaryKey;
    std::string SecondaryKey;
    bool Disabled = false;

    // "AdInfo [ProviderId=..., PrimaryKey=...]" for the log.
    std::string ToString() const { return "AdInfo [ProviderId=" + ProviderId + ", PrimaryKey=" + PrimaryKey + "]"; }
};

} // namespace Veltrix::Ads
