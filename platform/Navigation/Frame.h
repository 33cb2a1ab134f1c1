#pragma once

#include "platform/Navigation/PageType.h"
#include "runtime/xaml/Grid.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Runtime::Xaml {
class Window;
}

namespace Veltrix::Navigation {

// The app's root frame: shows one page at a time, filling it. The app puts it into the
// window's root panel; the navigation manager finds it there. It keeps no history of
// its own (the navigation manager does). UI thread only.
class Frame : public Runtime::Xaml::Grid {
public:
    explicit Frame(QQuickItem* parent = nullptr);

    // Makes a new page of the type and shows it in place of the current one, which is
    // released.
    void Navigate(const PageType& pageType);
    QQuickItem* CurrentPage() const { return m_page.get(); }

    // Raised once a new page is shown (after it registered itself).
    boost::signals2::signal<void(Frame& sender)> Navigated;

    // The frame among the children of the window's root panel, or null.
    static Frame* Of(const Runtime::Xaml::Window& window);

private:
    std::shared_ptr<QQuickItem> m_page;
};

} // namespace Veltrix::Navigation
