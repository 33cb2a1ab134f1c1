#pragma once

#include <string>

namespace Veltrix::Parlora::Wardrobe::View {

// One entry of a wardrobe list: a category or an add-on.
class IWardrobeItem {
public:
    virtual ~IWardrobeItem() = default;
    virtual std::string Id() const = 0;
    virtual std::string Title() const = 0;
    virtual std::string IconUrl() const = 0;
};

} // namespace Veltrix::Parlora::Wardrobe::View
