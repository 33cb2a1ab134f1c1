/*
 * Declares the screens object that the view helper drives through IWardrobeScreens. It builds and
 * drops the list and preview views, flips between them by slot index, and reaches the child lock,
 * the offers screen and the event tracker for the helper. The page holds it and hands it the state
 * manager before the first CreateViews.
 */
#pragma once

#include "economy/Wardrobe/View/IWardrobeScreens.h"

#include <memory>

class QQuickItem;

namespace Veltrix::UI {
class ViewFlipper;
}
namespace Veltrix::UI::State {
class UiStateManager;
}

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;
class WardrobeAddOnPreviewView;
class WardrobeAddOnsView;
class WardrobeCategoriesView;
class WardrobeXlargeMainView;

// The wardrobe's views inside the page's panel, flipped by a view flipper, and the child
// lock, offers screen and analytics of the app. UI thread.
class WardrobeScreens : public IWardrobeScreens {
public:
    // `parentViewGroup` is the page's panel; it stays with the caller.
    WardrobeScreens(QQuickItem* parentViewGroup, IWardrobeDialogs& dialogs);
    // Drops any views that are still alive.
    ~WardrobeScreens() override;

    void SetStateManager(UI::State::UiStateManager* stateManager) { m_stateManager = stateManager; }

    void CreateViews(bool xlarge) override;
    void DropViews() override;
    IWardrobeCategoriesView& CategoriesView() override;
    IWardrobeAddOnsView& AddOnsView() override;
    IWardrobeAddOnPreviewView& AddOnPreviewView() override;
    void UpdateXLargeGoldCoinBalance(std::int32_t balance) override;
    void FlipTo(int slot, bool fromRight) override;

    void StartParentalCheck(std::function<void(bool passed)> done) override;
    void ReportGetCoinsClick() override;
    void ShowIapScreen(std::function<void()> closed) override;
    void CloseIapScreen() override;

    WardrobeXlargeMainView* XLargeMainView() const { return m_xlargeMainView.get(); }
    WardrobeAddOnPreviewView* PreviewView() const { return m_previewView.get(); }
    QQuickItem* CurrentView() const;

private:
    QQuickItem* m_parentViewGroup;
    IWardrobeDialogs& m_dialogs;
    // Not owned. It is set through SetStateManager and read by CreateViews.
    UI::State::UiStateManager* m_stateManager = nullptr;
    std::shared_ptr<WardrobeCategoriesView> m_categoriesView;
    std::shared_ptr<WardrobeAddOnsView> m_addOnsView;
    std::shared_ptr<WardrobeAddOnPreviewView> m_previewView;
    std::shared_ptr<WardrobeXlargeMainView> m_xlargeMainView;
    // Raw pointers into the views above, in slot order. CreateViews fills them and DropViews
    // clears them.
    std::vector<QQuickItem*> m_slots;
    std::unique_ptr<UI::ViewFlipper> m_flipper;
    // Lives exactly as long as this object. The coroutines hold weak copies to tell whether it is
    // gone.
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace Veltrix::Parlora::Wardrobe::View
