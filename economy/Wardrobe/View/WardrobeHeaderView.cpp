/*
 * Builds the wardrobe header from its markup, fills in its localized texts and routes presses to
 * the get-more or close handler by hit-testing the named elements. The balance line joins the
 * localized "you have" prefix with the formatted balance, and LocalizeComponent rewrites it from
 * the stored balance. Presses fire actions through the state manager given to Init, so nothing
 * fires before Init or while the header is deactivated.
 */
#include "economy/Wardrobe/View/WardrobeHeaderView.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/NumberFormatter.h"
#include "runtime/xaml/PointerEvents.h"

#include <QString>

namespace Veltrix::Parlora::Wardrobe::View {

using Localization::LocalizationManager;

WardrobeHeaderView::WardrobeHeaderView(QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeHeaderView.xaml", parent)
{
    LocalizeComponent();
    // Every press on the header is marked handled, even one that hits neither button;
    // getMoreButton is tested first, so a point inside both goes to get more.
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        const QPointF at = e.GetPosition(this);
        if (Hits("getMoreButton", at))
            OnGetMoreButtonPressed();
        else if (Hits("closeButton", at))
            OnCloseButtonPressed();
        e.SetHandled(true);
    });
}

void WardrobeHeaderView::Init(UI::State::UiStateManager* stateManager, const UI::State::UiAction* closeAction)
{
    m_stateManager = stateManager;
    m_closeAction = closeAction;
}

void WardrobeHeaderView::LocalizeComponent()
{
    m_youHave = QString::fromStdString(LocalizationManager::GetString("WardrobeBuyGcYouHave")).trimmed().toStdString();
    QString getMore = QString::fromStdString(LocalizationManager::GetString("WardrobeHeaderButtonGetMore"));
    // The localized text may hold a literal backslash followed by n; it becomes a real line break
    // so the button text wraps.
    getMore.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    GetElement<QQuickItem>("getMoreText")->setProperty("text", getMore);
    // Rewrites the balance line from the stored balance (0 before any call), so the new prefix is
    // shown without losing the number.
    SetCurrentGoldCoinsBalance(m_balance);
}

void WardrobeHeaderView::SetCurrentGoldCoinsBalance(std::int32_t balance)
{
    m_balance = balance;
    // The joined text is trimmed, so an empty prefix with balance 5 gives the formatted 5 with no
    // leading space.
    const QString text = QString::fromStdString(m_youHave + " " + Utils::NumberFormatter::Format(balance)).trimmed();
    GetElement<QQuickItem>("balanceText")->setProperty("text", text);
}

std::string WardrobeHeaderView::BalanceText() const
{
    return GetElement<QQuickItem>("balanceText")->property("text").toString().toStdString();
}

bool WardrobeHeaderView::Hits(const char* element, QPointF point) const
{
    const auto* item = GetElement<QQuickItem>(element);
    // The point is in the header's coordinates and is mapped into the element's own before
    // contains tests it.
    return item->contains(item->mapFromItem(this, point));
}

void WardrobeHeaderView::OnGetMoreButtonPressed()
{
    if (m_active && m_stateManager)
        m_stateManager->FireAction(UI::State::WardrobeAction::OPEN_BUY_GC);
}

void WardrobeHeaderView::OnCloseButtonPressed()
{
    // Close also needs the action given to Init; with a null action the press does nothing.
    if (m_active && m_stateManager && m_closeAction)
        m_stateManager->FireAction(*m_closeAction);
}

} // namespace Veltrix::Parlora::Wardrobe::View
