/*
 * Declares the preview screen control, which fills three roles at once: the preview view the
 * presenter calls, the panel the preview logic drives, and the item provider the slide panel asks
 * for pages. It owns the header, the slide panel and the logic, and the logic exists only after
 * Init.
 */
#pragma once

#include "Parlora/Veltrix/UI/ISlidePanelItemProvider.h"
#include "economy/Wardrobe/View/IWardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/IWardrobePreviewPanel.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewLogic.h"
#include "economy/Wardrobe/View/WardrobeHeaderView.h"
#include "runtime/xaml/UserControl.h"

#include <memory>

namespace Veltrix::UI {
class SlidePanel;
}

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;

// The add-on preview screen: pages through the selected category's add-ons on a slide
// panel, with the position, the paging buttons and the header. UI thread.
class WardrobeAddOnPreviewView : public Runtime::Xaml::UserControl,
                                 public IWardrobeAddOnPreviewView,
                                 public IWardrobePreviewPanel,
                                 public UI::ISlidePanelItemProvider {
public:
    explicit WardrobeAddOnPreviewView(IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);
    ~WardrobeAddOnPreviewView() override;

    void Init(UI::State::UiStateManager* stateManager);
    WardrobeAddOnPreviewLogic& Logic() { return *m_logic; }
    WardrobeHeaderView& Header() { return *m_header; }

    void UpdateView(const std::vector<AddOnItemPtr>& items, const AddOnItemPtr& item) override;
    void UpdateGoldCoinBalance(std::int32_t balance) override { m_header->SetCurrentGoldCoinsBalance(balance); }
    void AddItemView(const AddOnItemPtr& item) override;
    void RemoveItemView(const AddOnItemPtr& item) override;
    void UpdateItemView(const AddOnItemPtr& item) override { m_logic->UpdateItemView(item); }

    // IWardrobePreviewPanel
    int SelectedIndex() const override;
    // Passes the index on to the slide panel. The logic calls this whenever its current index
    // differs from the panel's.
    void SetSelectedIndex(int index) override;
    // Re-registers this view with the slide panel and rewrites the position and count texts.
    void Refresh() override;
    // ISlidePanelItemProvider
    std::shared_ptr<QQuickItem> ItemAtIndex(int index) override;

private:
    void ShowTexts();

    IWardrobeDialogs& m_dialogs;
    // Kept for the page factory, which gives each new page this state manager.
    UI::State::UiStateManager* m_stateManager = nullptr;
    std::shared_ptr<WardrobeHeaderView> m_header;
    std::shared_ptr<UI::SlidePanel> m_slidePanel;
    // Null until Init runs. The methods that use it dereference it without a check.
    std::unique_ptr<WardrobeAddOnPreviewLogic> m_logic;
};

} // namespace Veltrix::Parlora::Wardrobe::View
