#pragma once

namespace Veltrix::UI {

// Makes the element that shows an item, reusing `existing` (the element now at the
// item's place, or null) when it can; null shows nothing for the item.
template <typename TItem, typename TElement>
class IListAdapterItemConverter {
public:
    virtual ~IListAdapterItemConverter() = default;
    virtual TElement CreateOrUpdateElement(const TItem& item, TElement existing) = 0;
};

} // namespace Veltrix::UI
