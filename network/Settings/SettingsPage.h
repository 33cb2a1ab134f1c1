#pragma once

#include "runtime/xaml/UserControl.h"

#include <memory>

namespace Veltrix::Gleamnet::Settings {

// The page of the developers' settings: shows the panel that came with the navigation
// (SettingsPage::PanelKey) under a back button, and lets go of it when the page goes, so
// the same panel can be shown again later. UI thread only.
class SettingsPage : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr const char* PanelKey = "settingsPanel";

    SettingsPage();
    ~SettingsPage() override;

    // The panel shown, or null.
    QQuickItem* Panel() const { return m_panel.get(); }

    // Goes back when there is a page to go back to.
    void BtnBack_Click();

private:
    std::shared_ptr<QQuickItem> m_panel;
};

} // namespace Veltrix::Gleamnet::Settings
