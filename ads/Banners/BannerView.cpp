#include "ads/Banners/BannerView.h"

#include "platform/System/UriExtensions.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/ElementFactory.h"

#include <QQuickItem>

namespace Veltrix::Ads::Banners {

std::shared_ptr<QQuickItem> BannerView::Create(const QUrl& source, std::function<void()> tapped)
{
    try {
        auto view = Runtime::Xaml::ElementFactory::Create("Image");
        view->setProperty("fillMode", 0); // Image.Stretch: fill the strip
        // Banner files are replaced under the same name by the next ad: always read the
        // file, never a picture kept for that name.
        view->setProperty("cache", false);
        SetSource(view.get(), source);
        if (tapped) {
            Runtime::Xaml::Element::Events(view.get()).Tapped.connect([tapped = std::move(tapped)](QQuickItem*, auto& e) {
                e.SetHandled(true);
                tapped();
            });
        }
        return view;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT("Banner", e, "No banner view");
        return nullptr;
    }
}

QUrl BannerView::FileUrl(std::string_view address)
{
    const auto path = Utils::FileUtils::ResolveNativePath(System::UriExtensions::GetNativeFilePath(address));
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

void BannerView::SetSource(QQuickItem* view, const QUrl& source)
{
    if (view && !source.isEmpty())
        view->setProperty("source", source);
}

} // namespace Veltrix::Ads::Banners
