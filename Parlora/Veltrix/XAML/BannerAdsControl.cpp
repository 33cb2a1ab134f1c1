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
    auto* image = GetElement<QQuickItem>("BannerImage");
    if (m_offlineImageUri && !m_offlineImageUri->empty())
        ImageSource::Set(image, *m_offlineImageUri);
    else
        ImageSource::Clear(image);
    const bool visible = ImageSource::HasSource(image);
    if (visible == m_isBannerVisible)
        return;
    m_isBannerVisible = visible;
    StatusChanged(*this);
}

} // namespace Veltrix::XAML
