/*
 * The shared base of the wardrobe's scrolling lists hosts a header inside the markup's header host
 * and builds item views tied to the state manager and the dialogs. It stacks the derived view's
 * m_elements down the item panel. InitList must run before MakeItemView, because each new item
 * view is initialised with the stored state manager.
 */
#include "economy/Wardrobe/View/WardrobeListView.h"

#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"
#include "platform/Parlora/Localization/LocalizationManager.h"

#include <QQuickItem>

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeListView::WardrobeListView(std::string_view markup, IWardrobeDialogs& dialogs, QQuickItem* parent)
    : UserControl(markup, parent), m_dialogs(dialogs), m_xlarge(WardrobeViewHelper::ShouldUseXLargeLayout()),
      m_header(std::make_shared<WardrobeHeaderView>())
{
    auto* host = GetElement<QQuickItem>("headerHost");
    m_header->setParentItem(host);
    m_header->setWidth(host->width());
    m_header->setHeight(host->height());
    // After this only the width follows the host; the height is copied once above. The header is
    // the connection's context, so the connection ends with it.
    connect(host, &QQuickItem::widthChanged, m_header.get(), [this, host] { m_header->setWidth(host->width()); });
    GetElement<QQuickItem>("emptyText")->setProperty(
        "text", QString::fromStdString(Localization::LocalizationManager::GetString("WardrobeItemsEmpty")));
}

void WardrobeListView::InitList(UI::State::UiStateManager* stateManager)
{
    m_stateManager = stateManager;
    m_header->Init(stateManager, &UI::State::WardrobeAction::BACK);
}

std::shared_ptr<WardrobeItemView> WardrobeListView::MakeItemView(double width, const UI::State::UiAction& action)
{
    auto view = std::make_shared<WardrobeItemView>(width, m_xlarge, m_dialogs);
    view->Init(m_stateManager, &action);
    return view;
}

void WardrobeListView::LayOut(bool empty)
{
    auto* panel = GetElement<QQuickItem>("itemPanel");
    // Every child of the panel is detached first, including views no longer in m_elements, so a
    // dropped view does not stay on screen.
    for (auto* child : panel->childItems())
        child->setParentItem(nullptr);
    double height = 0;
    for (const auto& element : m_elements) {
        if (!element)
            continue;
        element->setParentItem(panel);
        element->setY(height);
        // Views stack with a 12-unit gap after each one. Heights 100 and 50 give y 0 and 112, and
        // the panel ends up 174 high, trailing gap included.
        height += element->height() + 12;
    }
    panel->setHeight(height);
    panel->setWidth(width());
    GetElement<QQuickItem>("emptyText")->setVisible(empty);
}

void WardrobeListView::ScrollToTop() { GetElement<QQuickItem>("scroller")->setProperty("contentY", 0); }

void WardrobeListView::SetHeaderVisible(bool visible) { GetElement<QQuickItem>("headerHost")->setVisible(visible); }

bool WardrobeListView::IsEmptyTextVisible() const { return GetElement<QQuickItem>("emptyText")->isVisible(); }

void WardrobeListView::SetTopMargin(double margin)
{
    auto* scroller = GetElement<QQuickItem>("scroller");
    scroller->setY(margin);
}

} // namespace Veltrix::Parlora::Wardrobe::View
