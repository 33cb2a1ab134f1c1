/*
 * Gives the rectangle button an icon; IconUrl reads an empty URL while IconSource is empty.
 */
#include "Parlora/Veltrix/UI/RectangleIconButton.h"

#include "runtime/xaml/ImageSource.h"

namespace Veltrix::UI {

RectangleIconButton::RectangleIconButton(QQuickItem* parent) : RectangleButton(parent, "RectangleIconButton") {}

QUrl RectangleIconButton::IconUrl() const
{
    return IconSource.empty() ? QUrl() : Runtime::Xaml::ImageSource::Of(IconSource);
}

} // namespace Veltrix::UI
