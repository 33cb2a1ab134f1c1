#pragma once

#include "Parlora/Veltrix/UI/ImageButton.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace Veltrix::UI {

// The game screen's info button: a press opens the info menu (once, however often it is
// pressed while the menu is up); in child mode with a child-mode control set it shows or
// hides that control instead. UI thread only.
class InfoButton : public ImageButton {
    Q_OBJECT

public:
    explicit InfoButton(QQuickItem* parent = nullptr);

    QQuickItem* ChildModeOffUI() const { return m_childModeOffUI; }
    // Shown in child mode, collapsed otherwise.
    void SetChildModeOffUI(QQuickItem* control);
    bool PreventDefaults = false;

private:
    void OpenInfo();
    QCoro::Task<> OpenInfoMenu();

    QPointer<QQuickItem> m_childModeOffUI;
    bool m_pressed = false;
};

} // namespace Veltrix::UI
