/*
 * Shows the categories sorted by position, with the selected one marked. UpdateView refills the
 * adapter and m_items and sorts both. UpdateSelectedCategory stores a new selection and refreshes,
 * and the adapter then calls CreateOrUpdateElement, which marks only the item equal to m_selected.
 */
#include "economy/Wardrobe/View/WardrobeCategoriesView.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"

#include <algorithm>

namespace Veltrix::Parlora::Wardrobe::View {

namespace {

bool CategoryByPosition(const std::shared_ptr<WardrobeCategoryItem>& a, const std::shared_ptr<WardrobeCategoryItem>& b)
{
    return a->AddOnCategory()->Position < b->AddOnCategory()->Position;
}

} // namespace

WardrobeCategoriesView::WardrobeCategoriesView(IWardrobeDialogs& dialogs, QQuickItem* parent)
    : WardrobeListView("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeCategoriesView.xaml", dialogs, parent)
{
}

void WardrobeCategoriesView::Init(UI::State::UiStateManager* stateManager)
{
    InitList(stateManager);
    m_adapter = std::make_unique<UI::ListAdapter<CategoryItemPtr, std::shared_ptr<WardrobeItemView>>>(m_elements, *this);
}

void WardrobeCategoriesView::UpdateView(const std::vector<CategoryItemPtr>& categories)
{
    m_adapter->Clear();
    for (const auto& category : categories)
        m_adapter->Add(category);
    m_adapter->Sort(CategoryByPosition);
    // m_items keeps its own sorted copy, which Items returns and which decides the empty layout.
    m_items = categories;
    std::ranges::stable_sort(m_items, CategoryByPosition);
    Refresh();
}

void WardrobeCategoriesView::UpdateSelectedCategory(const CategoryItemPtr& category)
{
    // Choosing the category that is already selected skips the refresh.
    if (category == m_selected)
        return;
    m_selected = category;
    Refresh();
}

void WardrobeCategoriesView::Refresh()
{
    m_adapter->NotifyDataSetChanged();
    LayOut(m_items.empty());
}

std::shared_ptr<WardrobeItemView> WardrobeCategoriesView::CreateOrUpdateElement(const CategoryItemPtr& item,
                                                                               std::shared_ptr<WardrobeItemView> existing)
{
    if (!existing)
        existing = MakeItemView(m_xlarge ? 412.5 : 540.0, UI::State::WardrobeAction::OPEN_CATEGORY);
    // Categories are matched by pointer, so a different object for the same category is not
    // marked.
    existing->UpdateView(item, item == m_selected);
    return existing;
}

} // namespace Veltrix::Parlora::Wardrobe::View
