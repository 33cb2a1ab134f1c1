/*
 * Renders a nine-patch picture into the template's "backgroundImage" at the control's size.
 * Source, tint and size changes all go through Update9Patch, which fetches the bitmap, remembers
 * what it showed so it can skip repeats, and reports the picture's padding through PaddingChanged.
 */
#include "Parlora/Veltrix/UI/NinePatchImage.h"

#include "platform/UI/NinePatch.h"
#include "platform/Utils/ImageUtils.h"
#include "runtime/xaml/ImageSource.h"

namespace Veltrix::UI {

using Runtime::Xaml::ImageSource;
using Runtime::Xaml::Thickness;

NinePatchImage::NinePatchImage(QQuickItem* parent) : TemplatedControl(parent)
{
    SetDefaultStyleKey("NinePatchImage");
    SizeChanged.connect([this](Control*, Runtime::Xaml::SizeChangedEventArgs&) { Update9Patch(); });
}

void NinePatchImage::SetSource(std::string source)
{
    // Compared with the source on show, not with m_source, so setting the picture already
    // displayed does nothing.
    if (m_currentNinePatchUri && source == *m_currentNinePatchUri)
        return;
    m_source = std::move(source);
    m_inputPatchUrl = m_source.empty() ? std::nullopt : std::optional(m_source);
    Update9Patch();
}

void NinePatchImage::SetTintColor(QColor tint)
{
    m_tintColor = tint;
    Update9Patch();
}

void NinePatchImage::OnApplyTemplate()
{
    // A new template gets its input address back from the stored source.
    if (!m_source.empty() && m_inputPatchUrl != m_source)
        m_inputPatchUrl = m_source;
    Update9Patch();
}

void NinePatchImage::Update9Patch()
{
    QQuickItem* image = GetTemplateChild("backgroundImage");
    if (!image)
        return;
    // Sizes are cut to whole pixels: a width of 99.7 counts as 99.
    const int width = int(this->width());
    const int height = int(this->height());
    const auto ninePatch = m_inputPatchUrl && width > 0 && height > 0
                               ? Utils::ImageUtils::GetNinePatchBitmap(*m_inputPatchUrl, m_tintColor)
                               : nullptr;
    // No source, a zero size or no bitmap clears the image; the -1 sizes make the next valid call
    // always rebuild.
    if (!ninePatch) {
        ImageSource::Clear(image);
        m_currentNinePatchUri.reset();
        m_currentNinePatchWidth = m_currentNinePatchHeight = -1;
        m_padding = {};
        PaddingChanged(this);
        return;
    }
    if (width == m_currentNinePatchWidth && height == m_currentNinePatchHeight && m_inputPatchUrl == m_currentNinePatchUri &&
        m_tintColor == m_currentTint)
        return;
    ImageSource::SetPicture(image, ninePatch->Bitmap());
    m_currentNinePatchUri = m_inputPatchUrl;
    m_currentTint = m_tintColor;
    m_currentNinePatchWidth = width;
    m_currentNinePatchHeight = height;
    m_padding = ninePatch->Padding();
    const Thickness stretching = ninePatch->Stretching();
    // The grid needs room for both fixed borders: with left and right borders of 10 each, a width
    // under 20 drops the nine-grid.
    const bool fits = this->width() >= stretching.Left + stretching.Right && this->height() >= stretching.Top + stretching.Bottom;
    m_nineGrid = fits ? stretching : Thickness{};
    ImageSource::SetNineGrid(image, m_nineGrid);
    PaddingChanged(this);
}

} // namespace Veltrix::UI
