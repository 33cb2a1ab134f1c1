#pragma once

#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "economy/Wardrobe/View/WardrobeHeaderView.h"
#include "economy/Wardrobe/View/WardrobeItemView.h"
#include "runtime/xaml/UserControl.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;

// What the categories and add-ons lists share: the header, the scrolling column of item
// views and the empty-list text. UI thread.
class WardrobeListView : public Runtime::Xaml::UserControl {
public:
    WardrobeListView(std::string_view markup, IWardrobeDialogs& dialogs, QQuickItem* parent);

    WardrobeHeaderView& Header() { return *m_header; }
    void ScrollToTop();
    void SetHeaderVisible(bool visible);
    bool IsEmptyTextVisible() const;
    void SetTopMargin(double margin);
    // The shown item views, top first.
    const std::vector<std::shared_ptr<WardrobeItemView>>& ItemViews() const { return m_elements; }

protected:
    void InitList(UI::State::UiStateManager* stateManager);
    // Lays out the item views after the adapter changed them.
    void LayOut(bool empty);
    std::shared_ptr<WardrobeItemView> MakeItemView(double width, const UI::State::UiAction& action);

    UI::State::UiStateManager* m_stateManager = nullptr;
    IWardrobeDialogs& m_dialogs;
    bool m_xlarge;
    std::vector<std::shared_ptr<WardrobeItemView>> m_elements;

private:
    std::shared_ptr<WardrobeHeaderView> m_header;
};

} // namespace Veltrix::Parlora::Wardrobe::View
