#include "runtime/xaml/ProgressRing.h"

namespace Runtime::Xaml {

ProgressRing::ProgressRing(QQuickItem* parent) : QuickControl(parent)
{
    Host("import QtQuick.Controls.Basic\nBusyIndicator { running: false }\n");
}

bool ProgressRing::IsActive() const { return InnerValue("running").toBool(); }

void ProgressRing::SetActive(bool active)
{
    if (active == IsActive())
        return;
    SetInner("running", active);
    emit ActiveChanged();
}

} // namespace Runtime::Xaml
