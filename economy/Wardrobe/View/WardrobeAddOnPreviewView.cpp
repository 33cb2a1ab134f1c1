/*
 * Hosts the preview screen: a header and a slide panel fitted into their markup hosts, plus paging
 * buttons handled by hit-testing pointer presses. The view acts as the panel for the preview
 * logic, passing selection on to the slide panel, and as the slide panel's item provider, asking
 * the logic for each page. Init must come before any member that uses m_logic, because the logic
 * is created there. Its page factory builds each WardrobeAddOnPreviewPageView and initializes it
 * with the saved state manager. After each change, the position and count texts are copied from
 * the logic.
 */
#include "economy/Wardrobe/View/WardrobeAddOnPreviewView.h"

#include "Parlora/Veltrix/UI/SlidePanel.h"
#include "Parlora/Veltrix/UI/State/WardrobeAction.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewPageView.h"
#include "economy/Wardrobe/View/FitToHost.h"
#include "runtime/xaml/PointerEvents.h"

namespace Veltrix::Parlora::Wardrobe::View {

WardrobeAddOnPreviewView::WardrobeAddOnPreviewView(IWardrobeDialogs& dialogs, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeAddOnPreviewView.xaml", parent),
      m_dialogs(dialogs), m_header(std::make_shared<WardrobeHeaderView>()), m_slidePanel(std::make_shared<UI::SlidePanel>())
{
    FitToHost(m_header.get(), GetElement<QQuickItem>("headerHost"));
    FitToHost(m_slidePanel.get(), GetElement<QQuickItem>("slideHost"));
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        // Each button is hit-tested in this control's coordinates. A press on one pages back or
        // forward, rewrites the texts and is marked handled, so handlers that check Handled ignore
        // it.
        for (const char* name : {"prevButton", "nextButton"}) {
            const auto* button = GetElement<QQuickItem>(name);
            if (!button->contains(button->mapFromItem(this, e.GetPosition(this))))
                continue;
            if (std::string_view(name) == "prevButton")
                m_logic->OnPrevButtonPressed();
            else
                m_logic->OnNextButtonPressed();
            ShowTexts();
            e.SetHandled(true);
        }
    });
}

// Detaches this view from the slide panel before it is destroyed, so the panel no longer holds it
// as its item provider.
WardrobeAddOnPreviewView::~WardrobeAddOnPreviewView() { m_slidePanel->SetItemProvider(nullptr); }

void WardrobeAddOnPreviewView::Init(UI::State::UiStateManager* stateManager)
{
    m_stateManager = stateManager;
    m_header->Init(stateManager, &UI::State::WardrobeAction::BACK);
    m_logic = std::make_unique<WardrobeAddOnPreviewLogic>(*this, [this]() -> WardrobeAddOnPreviewLogic::PagePtr {
        auto page = std::make_shared<WardrobeAddOnPreviewPageView>(m_dialogs);
        page->Init(m_stateManager);
        return page;
    });
}

void WardrobeAddOnPreviewView::UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item)
{
    // Registers this view as the page source before the logic takes the new list. Refresh then
    // sets it again and rewrites the texts.
    m_slidePanel->SetItemProvider(this);
    m_logic->UpdateView(items, item);
    Refresh();
}

void WardrobeAddOnPreviewView::AddItemView(const AddOnItemPtr& item)
{
    m_logic->AddItemView(item);
    ShowTexts();
}

void WardrobeAddOnPreviewView::RemoveItemView(const AddOnItemPtr& item)
{
    m_logic->RemoveItemView(item);
    ShowTexts();
}

int WardrobeAddOnPreviewView::SelectedIndex() const { return m_slidePanel->SelectedIndex(); }

void WardrobeAddOnPreviewView::SetSelectedIndex(int index) { m_slidePanel->SetSelectedIndex(index); }

void WardrobeAddOnPreviewView::Refresh()
{
    m_slidePanel->SetItemProvider(this);
    ShowTexts();
}

std::shared_ptr<QQuickItem> WardrobeAddOnPreviewView::ItemAtIndex(int index)
{
    // The logic's page is returned as a QQuickItem. The texts are rewritten because ItemAtIndex
    // also resets the current add-on from the panel's selection.
    auto page = std::dynamic_pointer_cast<QQuickItem>(m_logic->ItemAtIndex(index));
    ShowTexts();
    return page;
}

void WardrobeAddOnPreviewView::ShowTexts()
{
    GetElement<QQuickItem>("positionText")->setProperty("text", QString::fromStdString(m_logic->PositionText()));
    GetElement<QQuickItem>("countText")->setProperty("text", QString::fromStdString(m_logic->CountText()));
}

} // namespace Veltrix::Parlora::Wardrobe::View
