/*
 * Declares the add-on list control. It builds on the shared wardrobe list view, answers the
 * presenter through its add-ons view interface, and turns add-ons into item views for a list
 * adapter. Init must run before the update methods, because it creates the adapter.
 */
#pragma once

#include "Parlora/Veltrix/UI/IListAdapterItemConverter.h"
#include "Parlora/Veltrix/UI/ListAdapter.h"
#include "economy/Wardrobe/View/IWardrobeAddOnsView.h"
#include "economy/Wardrobe/View/WardrobeListView.h"

namespace Veltrix::Parlora::Wardrobe::View {

// The list of a category's add-ons, sorted by position, each with its on/off button. UI thread.
class WardrobeAddOnsView : public WardrobeListView,
                           public IWardrobeAddOnsView,
                           public UI::IListAdapterItemConverter<std::shared_ptr<WardrobeAddOnItem>, std::shared_ptr<WardrobeItemView>> {
public:
    explicit WardrobeAddOnsView(IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);

    void Init(UI::State::UiStateManager* stateManager);
    void UpdateView(const std::string& title, const std::vector<AddOnItemPtr>& addOns) override;
    void ScrollToTop() override { WardrobeListView::ScrollToTop(); }
    void UpdateGoldCoinBalance(std::int32_t balance) override { Header().SetCurrentGoldCoinsBalance(balance); }
    void AddItemView(const AddOnItemPtr& item) override;
    void RemoveItemView(const AddOnItemPtr& item) override;
    void UpdateItemView(const AddOnItemPtr& item) override;
    // Searches the adapter's current item views and returns null when no view shows the add-on.
    std::shared_ptr<WardrobeItemView> FindItemView(const AddOnItemPtr& item) const;
    const std::vector<AddOnItemPtr>& Items() const { return m_items; }

    std::shared_ptr<WardrobeItemView> CreateOrUpdateElement(const AddOnItemPtr& item,
                                                            std::shared_ptr<WardrobeItemView> existing) override;

private:
    void SortAndShow();

    // Holds the same add-ons as the adapter, kept sorted by position. Items returns it, and it
    // decides the empty layout.
    std::vector<AddOnItemPtr> m_items;
    std::unique_ptr<UI::ListAdapter<AddOnItemPtr, std::shared_ptr<WardrobeItemView>>> m_adapter;
};

} // namespace Veltrix::Parlora::Wardrobe::View
