/*
 * Makes the new page, detaches the old one, stores and appends the new page, then raises
 * Navigated; Of finds the frame as the first Frame among the window's root children.
 */
#include "platform/Navigation/Frame.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"

namespace Veltrix::Navigation {

Frame::Frame(QQuickItem* parent) : Grid(parent) {}

void Frame::Navigate(const PageType& pageType)
{
    // The new page is built while the old one is still attached, and only then is the old one
    // removed.
    auto page = pageType.Create();
    if (m_page)
        Runtime::Xaml::Element::RemoveFromParent(m_page.get());
    m_page = page;
    Runtime::Xaml::Element::AppendChild(this, std::move(page));
    Navigated(*this);
}

Frame* Frame::Of(const Runtime::Xaml::Window& window)
{
    for (QQuickItem* child : Runtime::Xaml::Element::Children(&window.Content()))
        if (auto* frame = dynamic_cast<Frame*>(child))
            return frame;
    return nullptr;
}

} // namespace Veltrix::Navigation
