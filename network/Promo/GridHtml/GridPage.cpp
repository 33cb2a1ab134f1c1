/*
 * Builds the grid promotion page from its XAML layout and registers its root element with the
 * navigation manager.
 */
#include "network/Promo/GridHtml/GridPage.h"

#include "platform/Navigation/NavigationManager.h"

namespace Veltrix::Gleamnet::Promo::GridHtml {

GridPage::GridPage()
    : PromoPage({Tag, "Opening Grid page", "Closing Grid page"}, "ms-appx:///Veltrix.Gleamnet/Promo/GridHtml/GridPage.xaml")
{
    Navigation::NavigationManager::RegisterPage(this, GetElement<QQuickItem>("LayoutRoot"));
}

GridPage::~GridPage() = default;

} // namespace Veltrix::Gleamnet::Promo::GridHtml
