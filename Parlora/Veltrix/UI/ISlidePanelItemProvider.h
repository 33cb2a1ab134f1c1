#pragma once

#include <memory>

class QQuickItem;

namespace Veltrix::UI {

// The pages of a SlidePanel: the page at an index, or null when there is none. A provider
// may return the same page object again for the same index.
class ISlidePanelItemProvider {
public:
    virtual ~ISlidePanelItemProvider() = default;
    virtual std::shared_ptr<QQuickItem> ItemAtIndex(int index) = 0;
};

} // namespace Veltrix::UI
