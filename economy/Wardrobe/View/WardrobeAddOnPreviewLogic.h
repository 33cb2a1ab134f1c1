#pragma once

#include "economy/Wardrobe/View/IWardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/IWardrobePreviewPage.h"
#include "economy/Wardrobe/View/IWardrobePreviewPanel.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;

// The add-on preview's paging: the add-ons sorted by position, the current one with its
// position and count texts, wrap-around at both ends, and the pages of the three add-ons
// used last (the three the slide panel holds). UI thread.
class WardrobeAddOnPreviewLogic : public IWardrobeAddOnPreviewView {
public:
    using PagePtr = std::shared_ptr<IWardrobePreviewPage>;
    static constexpr std::size_t MaxCachedPages = 3;

    // `createPage` makes a new page, ready for UpdateView.
    WardrobeAddOnPreviewLogic(IWardrobePreviewPanel& panel, std::function<PagePtr()> createPage);

    void UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item) override;
    void UpdateGoldCoinBalance(std::int32_t balance) override;
    void AddItemView(const AddOnItemPtr& item) override;
    void RemoveItemView(const AddOnItemPtr& item) override;
    void UpdateItemView(const AddOnItemPtr& item) override;

    void OnPrevButtonPressed() { ChangeItem(m_index - 1); }
    void OnNextButtonPressed() { ChangeItem(m_index + 1); }
    void ChangeItem(int index);
    // The slide panel's page at an index (not wrapped; may be negative or past the end).
    PagePtr ItemAtIndex(int index);
    PagePtr GetPreviewPageForItem(const AddOnItemPtr& item, bool create);

    const AddOnItemPtr& CurrentItem() const { return m_current; }
    int CurrentIndex() const { return m_index; }
    const std::vector<AddOnItemPtr>& Items() const { return m_items; }
    const std::string& PositionText() const { return m_positionText; }
    const std::string& CountText() const { return m_countText; }
    // Raised with the balance for the header.
    std::function<void(std::int32_t)> BalanceChanged;

    // A tap on an add-on's picture opens its click address (http or https only), or
    // shows the no-internet dialog when offline. Without an address nothing happens.
    static void OnPictureTapped(const WardrobeAddOnItem& item, IWardrobeDialogs& dialogs);

private:
    int Wrap(int index) const;
    void Select(int index);
    void UpdateTexts();
    void Sort();

    IWardrobePreviewPanel& m_panel;
    std::function<PagePtr()> m_createPage;
    std::vector<AddOnItemPtr> m_items;
    AddOnItemPtr m_current;
    int m_index = 0;
    std::map<AddOnItemPtr, PagePtr> m_pages;
    std::list<AddOnItemPtr> m_recentlyUsed;
    std::string m_positionText;
    std::string m_countText;
};

} // namespace Veltrix::Parlora::Wardrobe::View
