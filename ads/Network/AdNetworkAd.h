#pragma once

#include <string>

namespace Veltrix::Ads::Network {

// One ad the ad network served.
struct AdNetworkAd {
    // "IMG" for an image ad; other kinds are reported but carry no image.
    std::string AdType;
    // The image's file name in the local folder's "SOMA" folder (its base name only).
    std::string ImageFileName;
    // Where a tap leads; may be empty.
    std::string ClickUrl;
};

} // namespace Veltrix::Ads::Network
