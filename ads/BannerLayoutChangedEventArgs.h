#pragma once

namespace Veltrix::Ads {

// Where the banner strip is: shown or not, and its size in layout units. A page moves
// its top row down by the height while the strip is visible.
struct BannerLayoutChangedEventArgs {
    bool Visible = false;
    double BannerWidth = 0;
    double BannerHeight = 0;

    bool operator==(const BannerLayoutChangedEventArgs&) const = default;
};

} // namespace Veltrix::Ads
