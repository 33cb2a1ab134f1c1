#pragma once

#include "runtime/xaml/Panel.h"

namespace Runtime::Xaml {

// Stacks its visible children top to bottom (or left to right), each at its own size
// along the stack and stretched or aligned across it. The orientation may change at
// run time.
class StackPanel : public Panel {
    Q_OBJECT
    Q_PROPERTY(Orientation orientation READ GetOrientation WRITE SetOrientation NOTIFY OrientationChanged)

public:
    enum Orientation { Vertical, Horizontal };
    Q_ENUM(Orientation)

    explicit StackPanel(QQuickItem* parent = nullptr);

    Orientation GetOrientation() const { return m_orientation; }
    void SetOrientation(Orientation orientation);

signals:
    void OrientationChanged();

protected:
    void Arrange() override;

private:
    Orientation m_orientation = Vertical;
};

} // namespace Runtime::Xaml
