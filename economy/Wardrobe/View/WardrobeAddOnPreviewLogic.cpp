/*
 * Keeps the preview's add-ons sorted by position and tracks the current add-on and its index. It
 * keeps the panel's selected index and the position and count texts in step with them. UpdateView,
 * AddItemView and RemoveItemView change the list, while Select and ItemAtIndex choose the current
 * add-on and wrap indexes around both ends. Pages come from the createPage callback and are cached
 * per add-on in m_pages. m_recentlyUsed orders the cached add-ons newest first, so the page used
 * longest ago is dropped once more than MaxCachedPages exist.
 */
#include "economy/Wardrobe/View/WardrobeAddOnPreviewLogic.h"

#include "economy/Wardrobe/View/IWardrobeDialogs.h"
#include "platform/WinUtils/Web/Url.h"

#include <algorithm>

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeAddOnPreviewLogic::WardrobeAddOnPreviewLogic(IWardrobePreviewPanel& panel, std::function<PagePtr()> createPage)
    : m_panel(panel), m_createPage(std::move(createPage))
{
}

void WardrobeAddOnPreviewLogic::Sort()
{
    // The sort is stable, so add-ons with equal positions keep the order they were given or added
    // in.
    std::ranges::stable_sort(m_items, {}, [](const AddOnItemPtr& item) { return item->AddOn()->Position(); });
}

int WardrobeAddOnPreviewLogic::Wrap(int index) const
{
    const int count = static_cast<int>(m_items.size());
    // The remainder keeps the dividend's sign. With 5 add-ons, -1 % 5 is -1, so 5 is added to give
    // 4, the last add-on; 7 gives 2. Callers rule out an empty list first, because a count of zero
    // would divide by zero.
    const int remainder = index % count;
    return remainder < 0 ? remainder + count : remainder;
}

void WardrobeAddOnPreviewLogic::UpdateTexts()
{
    // The position is shown one-based, so index 0 of 5 add-ons reads "1" and "/5".
    m_positionText = std::to_string(m_index + 1);
    m_countText = "/" + std::to_string(m_items.size());
}

// Makes the wrapped index current and moves the slide panel there.
void WardrobeAddOnPreviewLogic::Select(int index)
{
    if (m_items.empty())
        return;
    m_index = Wrap(index);
    m_current = m_items[static_cast<std::size_t>(m_index)];
    UpdateTexts();
    // The index is set only when it differs, so the panel is not set again to the index it already
    // shows.
    if (m_panel.SelectedIndex() != m_index)
        m_panel.SetSelectedIndex(m_index);
}

void WardrobeAddOnPreviewLogic::UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item)
{
    m_items = items;
    Sort();
    const auto found = std::ranges::find(m_items, item);
    // A null add-on, or one not in the list, falls back to the first add-on.
    Select(item && found != m_items.end() ? static_cast<int>(found - m_items.begin()) : 0);
    // Select returns early on an empty list, so the stale current add-on has to be cleared here.
    if (m_items.empty())
        m_current.reset();
}

void WardrobeAddOnPreviewLogic::ChangeItem(int index) { Select(index); }

void WardrobeAddOnPreviewLogic::UpdateGoldCoinBalance(std::int32_t balance)
{
    if (BalanceChanged)
        BalanceChanged(balance);
}

void WardrobeAddOnPreviewLogic::AddItemView(const AddOnItemPtr& item)
{
    if (!item || std::ranges::find(m_items, item) != m_items.end())
        return;
    m_items.push_back(item);
    Sort();
    // The first add-on added to an empty view becomes current. Otherwise the current add-on stays,
    // and only its index is looked up again because sorting may have moved it.
    if (!m_current)
        m_current = item;
    m_index = static_cast<int>(std::ranges::find(m_items, m_current) - m_items.begin());
    UpdateTexts();
    if (m_panel.SelectedIndex() != m_index)
        m_panel.SetSelectedIndex(m_index);
    m_panel.Refresh();
}

void WardrobeAddOnPreviewLogic::RemoveItemView(const AddOnItemPtr& item)
{
    const auto found = std::ranges::find(m_items, item);
    if (found == m_items.end())
        return;
    m_items.erase(found);
    // Only add-ons that had a cached page are in the recently-used list, so only those are removed
    // from it.
    if (m_pages.erase(item))
        m_recentlyUsed.remove(item);
    if (m_items.empty()) {
        m_current.reset();
        m_index = 0;
        UpdateTexts();
    } else {
        // The current index stays (the last one when it is now past the end): the item
        // that moved into it becomes current.
        Select(std::min(m_index, static_cast<int>(m_items.size()) - 1));
    }
    m_panel.Refresh();
}

WardrobeAddOnPreviewLogic::PagePtr WardrobeAddOnPreviewLogic::GetPreviewPageForItem(const AddOnItemPtr& item, bool create)
{
    PagePtr page;
    // A cache hit moves the add-on to the front of the recently-used list.
    if (auto cached = m_pages.find(item); cached != m_pages.end()) {
        page = cached->second;
        m_recentlyUsed.remove(item);
        m_recentlyUsed.push_front(item);
    } else if (!create) {
        return nullptr;
    } else {
        page = m_createPage();
        m_pages[item] = page;
        m_recentlyUsed.push_front(item);
        // When a fourth page is made, the add-on at the back, used longest ago, loses its page.
        // The new page was pushed to the front, so it survives.
        if (m_recentlyUsed.size() > MaxCachedPages) {
            m_pages.erase(m_recentlyUsed.back());
            m_recentlyUsed.pop_back();
        }
    }
    // Every page returned, whether cached or new, is refreshed for the add-on and activated.
    page->UpdateView(item);
    page->Activate();
    return page;
}

void WardrobeAddOnPreviewLogic::UpdateItemView(const AddOnItemPtr& item)
{
    // Because create is false, only an add-on whose page is still cached is refreshed; no page is
    // made for the others.
    GetPreviewPageForItem(item, false);
}

WardrobeAddOnPreviewLogic::PagePtr WardrobeAddOnPreviewLogic::ItemAtIndex(int index)
{
    const int count = static_cast<int>(m_items.size());
    // With one add-on only index 0 gets a page, so the panel has no neighbours to slide to. With
    // two or more add-ons, every index wraps.
    if (count == 0 || (count == 1 && index != 0))
        return nullptr;
    auto page = GetPreviewPageForItem(m_items[static_cast<std::size_t>(Wrap(index))], true);
    // The current add-on follows the panel's selected index rather than the requested one, since
    // the panel also asks for neighbouring pages.
    m_index = Wrap(m_panel.SelectedIndex());
    m_current = m_items[static_cast<std::size_t>(m_index)];
    UpdateTexts();
    return page;
}

void WardrobeAddOnPreviewLogic::OnPictureTapped(const WardrobeAddOnItem& item, IWardrobeDialogs& dialogs)
{
    const std::string& url = item.AddOn()->OnClickUrl();
    if (url.empty())
        return;
    if (!dialogs.IsInternetAvailable()) {
        dialogs.ShowNoInternetDialog([] {});
        return;
    }
    if (WinUtils::Web::Url::IsWebPageAddress(url))
        dialogs.LaunchUri(url);
}

} // namespace Veltrix::Parlora::Wardrobe::View
