/*
 * Declares the category list control. It builds on the shared wardrobe list view and acts both as
 * the presenter's categories view and as the list adapter's converter from categories to item
 * views. Init creates the adapter and must run before the other methods.
 */
#pragma once

#include "Parlora/Veltrix/UI/IListAdapterItemConverter.h"
#include "Parlora/Veltrix/UI/ListAdapter.h"
#include "economy/Wardrobe/View/IWardrobeCategoriesView.h"
#include "economy/Wardrobe/View/WardrobeListView.h"

namespace Veltrix::Parlora::Wardrobe::View {

// The list of categories, sorted by position, with the selected one marked. UI thread.
class WardrobeCategoriesView : public WardrobeListView,
                               public IWardrobeCategoriesView,
                               public UI::IListAdapterItemConverter<std::shared_ptr<WardrobeCategoryItem>, std::shared_ptr<WardrobeItemView>> {
public:
    explicit WardrobeCategoriesView(IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);

    void Init(UI::State::UiStateManager* stateManager);
    void UpdateView(const std::vector<CategoryItemPtr>& categories) override;
    const std::vector<CategoryItemPtr>& Items() const override { return m_items; }
    void UpdateSelectedCategory(const CategoryItemPtr& category) override;
    void ScrollToTop() override { WardrobeListView::ScrollToTop(); }
    void UpdateGoldCoinBalance(std::int32_t balance) override { Header().SetCurrentGoldCoinsBalance(balance); }
    // Hides the list's header through the base view.
    void HideHeader() override { SetHeaderVisible(false); }

    std::shared_ptr<WardrobeItemView> CreateOrUpdateElement(const CategoryItemPtr& item,
                                                            std::shared_ptr<WardrobeItemView> existing) override;

private:
    void Refresh();

    std::vector<CategoryItemPtr> m_items;
    // Null until a category is selected, and compared by pointer.
    CategoryItemPtr m_selected;
    std::unique_ptr<UI::ListAdapter<CategoryItemPtr, std::shared_ptr<WardrobeItemView>>> m_adapter;
};

} // namespace Veltrix::Parlora::Wardrobe::View
