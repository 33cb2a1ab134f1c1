/*
 * Swaps pictures on pointer events and raises Click on release. Show remembers the picture it last
 * set, so repeated events do not set the image again.
 */
#include "network/Web/ImageButton.h"

#include "runtime/xaml/ImageSource.h"

namespace Veltrix::Gleamnet::Web {

using Runtime::Xaml::PointerRoutedEventArgs;

ImageButton::ImageButton(QQuickItem* parent) : UserControl(parent)
{
    InitializeComponent("ms-appx:///Veltrix.Gleamnet/Web/ImageButton.xaml");
    m_connections.emplace_back(PointerPressed.connect([this](Control*, PointerRoutedEventArgs&) { Show(m_pressedSource); }));
    m_connections.emplace_back(PointerExited.connect([this](Control*, PointerRoutedEventArgs&) { Show(m_source); }));
    // Click fires after Source is restored, so handlers see the normal picture.
    m_connections.emplace_back(PointerReleased.connect([this](Control*, PointerRoutedEventArgs&) {
        Show(m_source);
        Click(*this);
    }));
}

ImageButton::~ImageButton() = default;

void ImageButton::SetSource(std::string source)
{
    m_source = std::move(source);
    Show(m_source);
}

void ImageButton::Show(const std::string& source)
{
    // Skips setting the same picture twice, as when PointerExited follows a release.
    if (source == m_shown)
        return;
    m_shown = source;
    Runtime::Xaml::ImageSource::Set(GetElement<QQuickItem>("Image"), m_shown);
}

} // namespace Veltrix::Gleamnet::Web
