/*
 * Keeps an add-on bitmap paired with the image element that shows it. Whichever of the two is
 * replaced, the element, if there is one, gets the current bitmap as its source. Visibility is
 * read from and written to that element.
 */
#include "economy/Addons/AddonOverlay.h"

#include "runtime/xaml/BitmapItem.h"
#include "runtime/xaml/Element.h"

namespace Veltrix::Parlora::Addons {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

AddonOverlay::AddonOverlay(std::shared_ptr<QImage> bitmap, std::shared_ptr<Runtime::Xaml::BitmapItem> image)
    : m_bitmap(std::move(bitmap))
{
    // Going through SetImage gives the new element the bitmap that the initializer list has
    // already stored.
    SetImage(std::move(image));
}

void AddonOverlay::SetBitmap(std::shared_ptr<QImage> bitmap)
{
    m_bitmap = std::move(bitmap);
    if (m_image)
        m_image->SetSource(m_bitmap);
}

void AddonOverlay::SetImage(std::shared_ptr<Runtime::Xaml::BitmapItem> image)
{
    m_image = std::move(image);
    if (m_image)
        m_image->SetSource(m_bitmap);
}

bool AddonOverlay::IsVisible() const
{
    return Element::GetVisibility(m_image.get()) == Visibility::Visible;
}

void AddonOverlay::Show()
{
    if (m_image)
        Element::SetVisibility(m_image.get(), Visibility::Visible);
}

void AddonOverlay::Hide()
{
    if (m_image)
        Element::SetVisibility(m_image.get(), Visibility::Collapsed);
}

} // namespace Veltrix::Parlora::Addons
