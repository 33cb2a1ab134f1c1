#include "ads/Banners/BannerView.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/ElementFactory.h"

#include <QQuickItem>

namespace Veltrix::Ads::Banners {

std::shared_ptr<QQuickItem> BannerView::Create(const QUrl& source)
{
    try {
        auto view = Runtime::Xaml::ElementFactory::Create("Image");
        view->setProperty("fillMode", 0); // Image.Stretch: fill the strip
        SetSource(view.get(), source);
        return view;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT("Banner", e, "No banner view");
        return nullptr;
    }
}

void BannerView::SetSource(QQuickItem* view, const QUrl& source)
{
    if (view && !source.isEmpty())
        view->setProperty("source", source);
}

} // namespace Veltrix::Ads::Banners
