/*
 * Builds the wide layout's first screen from its XAML markup. It creates its own header and takes
 * the categories and add-ons views it is given. It places all three into host elements named in
 * the markup and hides the lists' own headers, so only the shared header shows.
 */
#include "economy/Wardrobe/View/WardrobeXlargeMainView.h"

#include "economy/Wardrobe/View/FitToHost.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeXlargeMainView::WardrobeXlargeMainView(std::shared_ptr<WardrobeCategoriesView> categories,
                                               std::shared_ptr<WardrobeAddOnsView> addOns, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeXlargeMainView.xaml", parent),
      m_header(std::make_shared<WardrobeHeaderView>()), m_categories(std::move(categories)), m_addOns(std::move(addOns))
{
    FitToHost(m_header.get(), GetElement<QQuickItem>("headerHost"));
    FitToHost(m_categories.get(), GetElement<QQuickItem>("categoriesHost"));
    FitToHost(m_addOns.get(), GetElement<QQuickItem>("addOnsHost"));
    // The lists sit under this view's header.
    m_categories->SetHeaderVisible(false);
    m_addOns->SetHeaderVisible(false);
}

// Delegates to the page helper, so that this view and the page pick the layout by the same test.
bool WardrobeXlargeMainView::ShouldUseXLargeLayout() { return WardrobeViewHelper::ShouldUseXLargeLayout(); }

} // namespace Veltrix::Parlora::Wardrobe::View
