#pragma once

#include <string>

namespace Veltrix::Parlora::Wardrobe::View {

// How one element of the button row shows: visibility, whether it takes presses
// (enabled and hit-testable) and its opacity.
struct WardrobeButtonLook {
    bool Visible = false;
    bool Enabled = false;
    bool HitTestable = true;
    double Opacity = 1.0;

    // Seen and pressable.
    bool Shown() const { return Visible && HitTestable && Opacity > 0.0; }
    bool operator==(const WardrobeButtonLook&) const = default;
};

// Everything the item button row shows; the control copies it to its elements.
struct WardrobeItemButtonsLook {
    bool RowVisible = true;
    // 1: full row (two equal columns); 0: on/off button only.
    int LayoutMode = 1;
    WardrobeButtonLook Buy, Multi, Status, Progress, SelectOn, SelectOff, Recycle, Share;
    std::string BuyText;
    std::string MultiText;
    std::string StatusText;
    // 0..1.
    double ProgressValue = 0.0;
    bool StatusTextBlack = false;
};

} // namespace Veltrix::Parlora::Wardrobe::View
