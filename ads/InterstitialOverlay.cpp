#include "ads/InterstitialOverlay.h"

#include "runtime/xaml/ElementEvents.h"

namespace Veltrix::Ads {

using Runtime::Xaml::Element;

InterstitialOverlay::InterstitialOverlay(const std::filesystem::path& image)
{
    InitializeComponent("ms-appx:///ads/InterstitialOverlay.xaml");
    m_image = GetElement<QQuickItem>("AdImage");
    m_closeButton = GetElement<QQuickItem>("CloseButton");
    // Ads reuse file names: always read the file, never a picture Qt kept for the name.
    m_image->setProperty("cache", false);
    m_image->setProperty("source", QUrl::fromLocalFile(QString::fromStdString(image.string())));
    Element::Events(m_image).Tapped.connect([this](QQuickItem*, auto& e) {
        e.SetHandled(true);
        if (PictureArea().contains(e.GetPosition(m_image)))
            Clicked();
    });
    Element::Events(m_closeButton).Tapped.connect([this](QQuickItem*, auto& e) {
        e.SetHandled(true);
        CloseRequested();
    });
    // Presses on the black around the picture go nowhere (not to the game below).
    Element::Events(GetElement<QQuickItem>("LayoutRoot")).PointerPressed.connect([](QQuickItem*, auto& e) { e.SetHandled(true); });
}

InterstitialOverlay::~InterstitialOverlay() = default;

QRectF InterstitialOverlay::PictureArea() const
{
    // The image element fills the overlay; the fitted picture sits in its middle.
    const double width = m_image->property("paintedWidth").toDouble();
    const double height = m_image->property("paintedHeight").toDouble();
    return {(m_image->width() - width) / 2, (m_image->height() - height) / 2, width, height};
}

} // namespace Veltrix::Ads
