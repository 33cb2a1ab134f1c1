#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

namespace Runtime::Xaml {
class Grid;
class TextBlock;
class Viewbox;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class SwitchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The main page's child-mode overlay: one on/off switch beside the info button that shows
// the child-mode setting. Changing it asks the child lock first and applies the change
// only when the lock is passed; otherwise the switch springs back. While the overlay is
// visible the character takes no touches; a press outside the switch box collapses it.
// UI thread only.
class ChildModeOff : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr const char* TouchReason = "ChildModeOffSwitchOnScreen";

    explicit ChildModeOff(QQuickItem* parent = nullptr);
    ~ChildModeOff() override;

    double TopOffset() const;
    void SetTopOffset(double pixels);
    double LeftOffset() const;
    void SetLeftOffset(double pixels);
    double RightOffset() const;
    void SetRightOffset(double pixels);

    bool IsChildLockOpen() const { return m_childLockOpen; }
    UI::SwitchButton* Switch() const { return m_switchButton; }

    void LocalizeComponent();

private:
    void ApplyStyles();
    void VisibilityChanged();
    void HoldTouches(bool hold);
    QCoro::Task<> SwitchButtonChangedState();
    void UpdateAlignmentAndOffsets();

    Runtime::Xaml::Grid* m_layoutRoot;
    Runtime::Xaml::Viewbox* m_childOffViewBox;
    Runtime::Xaml::TextBlock* m_descriptionText;
    UI::SwitchButton* m_switchButton;
    bool m_childLockOpen = false;
    bool m_touchesHeld = false;
};

} // namespace Veltrix::XAML
