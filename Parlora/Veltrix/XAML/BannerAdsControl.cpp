/*
 * Loads the banner strip, sets its picture to cover the strip, and puts the offline picture into
 * it once. The first SetOfflineImageUri call fixes what is shown: for example, setting no address
 * first and "a.png" afterwards leaves the strip empty, because UpdateBanners has already marked
 * the one provider as current.
 */
#include "Parlora/Veltrix/XAML/BannerAdsControl.h"

#include "runtime/xaml/ImageSource.h"

namespace Veltrix::XAML {

using Runtime::Xaml::ImageSource;

BannerAdsControl::BannerAdsControl(QQuickItem* parent) : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/BannerAdsControl.xaml");
    ImageSource::SetStretch(GetElement<QQuickItem>("BannerImage"), Runtime::Xaml::Viewbox::UniformToFill);
}

BannerAdsControl::~BannerAdsControl() = default;

void BannerAdsControl::SetOfflineImageUri(std::optional<std::string> uri)
{
    m_offlineImageUri = std::move(uri);
    UpdateBanners();
}

void BannerAdsControl::UpdateBanners()
{
    if (m_currentProviderIndex == NextProviderIndex)
        return;
    auto* image = GetElement<QQuickItem>("BannerImage");
    if (m_offlineImageUri && !m_offlineImageUri->empty())
        ImageSource::Set(image, *m_offlineImageUri);
    // Visibility comes from the image itself, not from the address, so an empty address leaves the
    // flag as the image's existing source makes it.
    m_isBannerVisible = ImageSource::HasSource(image);
    m_currentProviderIndex = NextProviderIndex;
}

} // namespace Veltrix::XAML
