#pragma once

#include "Parlora/Veltrix/UI/State/UiStateManager.h"
#include "economy/Wardrobe/View/IWardrobeItem.h"
#include "runtime/xaml/UserControl.h"

#include <QPointF>

#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;
class WardrobeItemButtonsControl;

// One entry of a wardrobe list: icon, title and, for an add-on, its on/off button. A
// press that moves at most 10 pixels fires the entry's action with its item. UI thread.
class WardrobeItemView : public Runtime::Xaml::UserControl {
public:
    static constexpr double MaxTapDistanceSquared = 100.0;

    WardrobeItemView(double width, bool xlarge, IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);
    ~WardrobeItemView() override;

    void Init(UI::State::UiStateManager* stateManager, const UI::State::UiAction* action);
    void UpdateView(std::shared_ptr<IWardrobeItem> item, bool selected);
    void UpdateIcon();
    void SetDefaultIcon();
    std::string Text() const;
    const std::shared_ptr<IWardrobeItem>& WardrobeItem() const { return m_item; }
    WardrobeItemButtonsControl& Buttons() { return *m_buttons; }

    // The press ends: fires the action when it moved little enough.
    void OnPressed(QPointF start, QPointF end);

private:
    bool m_xlarge;
    UI::State::UiStateManager* m_stateManager = nullptr;
    const UI::State::UiAction* m_action = nullptr;
    std::shared_ptr<IWardrobeItem> m_item;
    std::string m_iconUrl;
    std::shared_ptr<WardrobeItemButtonsControl> m_buttons;
    std::optional<QPointF> m_pressStart;
};

} // namespace Veltrix::Parlora::Wardrobe::View
