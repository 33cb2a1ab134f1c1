#pragma once

#include "economy/Wardrobe/View/WardrobeAddOnItem.h"

#include <memory>

namespace Veltrix::Parlora::Wardrobe::View {

// One page of the add-on preview: the add-on's picture, title and button row.
class IWardrobePreviewPage {
public:
    virtual ~IWardrobePreviewPage() = default;
    virtual void UpdateView(const std::shared_ptr<WardrobeAddOnItem>& item) = 0;
    // Enables the page and its button row.
    virtual void Activate() = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
