/*
 * Shows one wardrobe list entry (title, icon and an embedded button row in "buttonsHost") and
 * turns a tap on it into the entry's action. A press that arrives unhandled records its start, the
 * release passes start and end to OnPressed, and a cancel or loss of capture drops the press.
 * Presses the button row marks handled never start a tap. Init supplies the state manager and
 * action, without which taps fire nothing, and also hands the state manager and dark theme to the
 * button row.
 */
#include "economy/Wardrobe/View/WardrobeItemView.h"

#include "economy/Addons/StoreInventory.h"
#include "economy/Wardrobe/View/WardrobeAddOnItem.h"
#include "economy/Wardrobe/View/WardrobeCategoryItem.h"
#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"
#include "runtime/xaml/PointerEvents.h"

#include <QUrl>

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeItemView::WardrobeItemView(double width, bool xlarge, IWardrobeDialogs& dialogs, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeItemView.xaml", parent), m_xlarge(xlarge),
      m_buttons(std::make_shared<WardrobeItemButtonsControl>(dialogs))
{
    setWidth(width);
    setHeight(120);
    auto* host = GetElement<QQuickItem>("buttonsHost");
    m_buttons->setParentItem(host);
    // The row takes the host's size at construction.
    m_buttons->setWidth(host->width());
    m_buttons->setHeight(host->height());
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        if (!e.Handled())
            m_pressStart = e.GetPosition(this);
    });
    PointerReleased.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        if (m_pressStart)
            OnPressed(*m_pressStart, e.GetPosition(this));
        m_pressStart.reset();
    });
    for (auto* event : {&PointerCanceled, &PointerCaptureLost})
        event->connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs&) { m_pressStart.reset(); });
}

WardrobeItemView::~WardrobeItemView() = default;

void WardrobeItemView::Init(UI::State::UiStateManager* stateManager, const UI::State::UiAction* action)
{
    m_stateManager = stateManager;
    m_action = action;
    m_buttons->Logic().SetStateManager(stateManager);
    m_buttons->Logic().SetDarkTheme(true);
    SetDefaultIcon();
}

void WardrobeItemView::UpdateView(std::shared_ptr<IWardrobeItem> item, bool selected)
{
    m_item = std::move(item);
    auto* root = GetElement<QQuickItem>("LayoutRoot");
    GetElement<QQuickItem>("itemTitle")->setProperty("text", QString::fromStdString(m_item ? m_item->Title() : ""));
    UpdateIcon();
    const bool isCategory = dynamic_cast<const WardrobeCategoryItem*>(m_item.get()) != nullptr;
    root->setProperty("category", isCategory);
    root->setProperty("selected", selected);
    // Only an xlarge entry for a non-category item hides its frame.
    root->setProperty("frameVisible", !(m_xlarge && !isCategory));
    // On/off-only must be set before the row's UpdateView, which reads it to pick layout 0.
    m_buttons->Logic().SetShowOnOffButtonOnly(true);
    m_buttons->UpdateView(m_item);
}

void WardrobeItemView::UpdateIcon()
{
    const std::string url = m_item ? m_item->IconUrl() : std::string();
    // Same URL means no reload; an empty URL with no icon loaded also returns here.
    if (url == m_iconUrl)
        return;
    // With no local file yet, or an empty URL, the default icon shows and m_iconUrl is cleared, so
    // the next call tries the URL again.
    const auto file = url.empty() ? std::nullopt : Addons::StoreInventory::LocalImageFile(url);
    if (!file) {
        SetDefaultIcon();
        return;
    }
    m_iconUrl = url;
    GetElement<QQuickItem>("iconImage")->setProperty("source", QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

void WardrobeItemView::SetDefaultIcon()
{
    m_iconUrl.clear();
    GetElement<QQuickItem>("iconImage")->setProperty("source", QUrl());
}

std::string WardrobeItemView::Text() const
{
    return GetElement<QQuickItem>("itemTitle")->property("text").toString().toStdString();
}

void WardrobeItemView::OnPressed(QPointF start, QPointF end)
{
    const QPointF moved = end - start;
    // The 10-pixel limit is squared: a move of (6, 8) gives 100 and still counts as a tap, while
    // (8, 8) gives 128 and is ignored.
    if (!isEnabled() || moved.x() * moved.x() + moved.y() * moved.y() > MaxTapDistanceSquared)
        return;
    if (!m_stateManager || !m_action || !m_item)
        return;
    // Add-on items are tried before categories; an item of any other kind fires nothing.
    if (auto addOn = std::dynamic_pointer_cast<WardrobeAddOnItem>(m_item))
        m_stateManager->FireAction(*m_action, addOn);
    else if (auto category = std::dynamic_pointer_cast<WardrobeCategoryItem>(m_item))
        m_stateManager->FireAction(*m_action, category);
}

} // namespace Veltrix::Parlora::Wardrobe::View
