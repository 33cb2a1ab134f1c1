#pragma once

namespace Veltrix::Parlora::Wardrobe::View {

// The slide panel that pages through the preview (it asks the preview for its pages).
class IWardrobePreviewPanel {
public:
    virtual ~IWardrobePreviewPanel() = default;
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;
    // Asks for the pages again.
    virtual void Refresh() = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
