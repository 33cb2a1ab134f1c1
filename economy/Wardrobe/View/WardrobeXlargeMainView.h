#pragma once

#include "economy/Wardrobe/View/WardrobeAddOnsView.h"
#include "economy/Wardrobe/View/WardrobeCategoriesView.h"
#include "economy/Wardrobe/View/WardrobeHeaderView.h"
#include "runtime/xaml/UserControl.h"

#include <memory>

namespace Veltrix::Parlora::Wardrobe::View {

// The wide layout's first screen: one header above the categories and the add-ons of
// the selected category, side by side. UI thread.
class WardrobeXlargeMainView : public Runtime::Xaml::UserControl {
public:
    WardrobeXlargeMainView(std::shared_ptr<WardrobeCategoriesView> categories, std::shared_ptr<WardrobeAddOnsView> addOns,
                           QQuickItem* parent = nullptr);

    static bool ShouldUseXLargeLayout();
    WardrobeHeaderView& HeaderView() { return *m_header; }
    WardrobeCategoriesView& CategoriesView() { return *m_categories; }
    WardrobeAddOnsView& AddOnsView() { return *m_addOns; }
    void UpdateGoldCoinBalance(std::int32_t balance) { m_header->SetCurrentGoldCoinsBalance(balance); }
    void OnActivate() { m_header->Activate(); }
    void OnDeactivate() { m_header->Deactivate(); }

private:
    std::shared_ptr<WardrobeHeaderView> m_header;
    std::shared_ptr<WardrobeCategoriesView> m_categories;
    std::shared_ptr<WardrobeAddOnsView> m_addOns;
};

} // namespace Veltrix::Parlora::Wardrobe::View
