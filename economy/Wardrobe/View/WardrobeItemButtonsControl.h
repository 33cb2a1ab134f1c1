#pragma once

#include "economy/Wardrobe/View/WardrobeItemButtonsLogic.h"
#include "runtime/xaml/UserControl.h"

#include <memory>

namespace Veltrix::Parlora::Wardrobe::View {

// The row of buttons under a wardrobe item: shows what WardrobeItemButtonsLogic decides
// and hands it the presses on its buttons. UI thread.
class WardrobeItemButtonsControl : public Runtime::Xaml::UserControl {
public:
    WardrobeItemButtonsControl(IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);

    WardrobeItemButtonsLogic& Logic() { return *m_logic; }
    void UpdateView(std::shared_ptr<IWardrobeItem> item) { m_logic->UpdateView(std::move(item)); }
    // The named button under a point of the control that takes presses, or "".
    std::string ButtonAt(QPointF point) const;

private:
    void Apply();
    void ApplyButton(const char* name, const WardrobeButtonLook& look);
    void OnPressed(QPointF point);

    std::unique_ptr<WardrobeItemButtonsLogic> m_logic;
};

} // namespace Veltrix::Parlora::Wardrobe::View
