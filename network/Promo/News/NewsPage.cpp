/*
 * Builds the news page from its markup through PromoPage, which navigates the web view, then
 * registers the finished page's layout root with the navigation manager.
 */
#include "network/Promo/News/NewsPage.h"

#include "platform/Navigation/NavigationManager.h"

namespace Veltrix::Gleamnet::Promo::News {

NewsPage::NewsPage()
    : PromoPage({Tag, "Opening News page", "Closing News page"}, "ms-appx:///Veltrix.Gleamnet/Promo/News/NewsPage.xaml")
{
    Navigation::NavigationManager::RegisterPage(this, GetElement<QQuickItem>("LayoutRoot"));
}

NewsPage::~NewsPage() = default;

} // namespace Veltrix::Gleamnet::Promo::News
