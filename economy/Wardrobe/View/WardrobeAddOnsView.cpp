/*
 * Lists a category's add-ons by position, with item views supplied through a list adapter. m_items
 * mirrors the adapter's contents, so duplicate checks and the empty layout are decided locally.
 * Every change ends in SortAndShow, which sorts the adapter and m_items, tells the adapter to
 * refresh and lays out the empty or filled state. The adapter calls CreateOrUpdateElement to make
 * or reuse each item view.
 */
#include "economy/Wardrobe/View/WardrobeAddOnsView.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"

#include <algorithm>

namespace Veltrix::Parlora::Wardrobe::View {

namespace {

bool AddOnByPosition(const std::shared_ptr<WardrobeAddOnItem>& a, const std::shared_ptr<WardrobeAddOnItem>& b)
{
    // Only position is compared, so add-ons with equal positions have no order between them from
    // this comparison.
    return a->AddOn()->Position() < b->AddOn()->Position();
}

} // namespace

WardrobeAddOnsView::WardrobeAddOnsView(IWardrobeDialogs& dialogs, QQuickItem* parent)
    : WardrobeListView("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeAddOnsView.xaml", dialogs, parent)
{
}

void WardrobeAddOnsView::Init(UI::State::UiStateManager* stateManager)
{
    InitList(stateManager);
    // InitList runs first. The adapter fills m_elements and converts add-ons through this view.
    m_adapter = std::make_unique<UI::ListAdapter<AddOnItemPtr, std::shared_ptr<WardrobeItemView>>>(m_elements, *this);
}

void WardrobeAddOnsView::UpdateView(const std::string& /*title*/, const std::vector<AddOnItemPtr>& addOns)
{
    // The adapter and m_items are both emptied and refilled in the same order, so they hold the
    // same add-ons.
    m_adapter->Clear();
    m_items.clear();
    for (const auto& addOn : addOns) {
        m_adapter->Add(addOn);
        m_items.push_back(addOn);
    }
    SortAndShow();
}

void WardrobeAddOnsView::AddItemView(const AddOnItemPtr& item)
{
    // Null add-ons and add-ons already listed are ignored.
    if (!item || std::ranges::find(m_items, item) != m_items.end())
        return;
    m_adapter->Add(item);
    m_items.push_back(item);
    SortAndShow();
}

void WardrobeAddOnsView::RemoveItemView(const AddOnItemPtr& item)
{
    const auto found = std::ranges::find(m_items, item);
    if (found == m_items.end())
        return;
    m_items.erase(found);
    m_adapter->Remove(item);
    SortAndShow();
}

void WardrobeAddOnsView::SortAndShow()
{
    m_adapter->Sort(AddOnByPosition);
    std::ranges::stable_sort(m_items, AddOnByPosition);
    m_adapter->NotifyDataSetChanged();
    LayOut(m_items.empty());
}

std::shared_ptr<WardrobeItemView> WardrobeAddOnsView::FindItemView(const AddOnItemPtr& item) const
{
    for (const auto& view : m_elements)
        if (view && view->WardrobeItem() == item)
            return view;
    return nullptr;
}

void WardrobeAddOnsView::UpdateItemView(const AddOnItemPtr& item)
{
    // Only a view that already shows the add-on is refreshed; no view is created here.
    if (auto view = FindItemView(item))
        view->UpdateView(item, false);
}

std::shared_ptr<WardrobeItemView> WardrobeAddOnsView::CreateOrUpdateElement(const AddOnItemPtr& item,
                                                                           std::shared_ptr<WardrobeItemView> existing)
{
    if (!existing)
        existing = MakeItemView(m_xlarge ? 667.5 : 540.0, UI::State::WardrobeAction::OPEN_ADDON);
    existing->UpdateView(item, false);
    return existing;
}

} // namespace Veltrix::Parlora::Wardrobe::View
