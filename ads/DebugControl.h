#pragma once

#include "ads/AdManager.h"
#include "ads/DebugMessageList.h"
#include "runtime/xaml/UserControl.h"

#include <QColor>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::Xaml {
class Button;
class CheckBox;
class StackPanel;
} // namespace Runtime::Xaml

namespace Veltrix::Ads {

// The testers' ad panel: a scrolling list of coloured ad events, a testing switch that
// puts the ad managers into test mode, and pickers that set the banner or interstitial
// provider list by hand. The panel slides down to a 25-unit handle when minimized.
// UI thread.
class DebugControl final : public Runtime::Xaml::UserControl {
    Q_OBJECT
    Q_PROPERTY(QObject* messages READ Messages CONSTANT)

public:
    static constexpr double MinimizedHandle = 25;
    static constexpr double PanelHeight = 260;

    explicit DebugControl(std::weak_ptr<AdManager> adManager);
    ~DebugControl() override;

    void Log(std::string_view tag, std::string_view logMessage);
    void Log(std::string_view tag, std::string_view logMessage, QColor color);
    void Minimize();
    bool Minimized() const { return m_minimized; }
    bool Testing() const { return m_testing; }
    void SetTesting(bool on);
    const DebugMessageList& DebugMessagesList() const { return m_messages; }
    QObject* Messages() { return &m_messages; }
    // The picker is open, and for which list.
    bool ProvidersPickerOpen() const;
    bool SelectBannerProviders() const { return m_selectBannerProviders; }
    // The picker's boxes: their labels and checked states, in order.
    std::vector<std::pair<std::string, bool>> ProviderChoices() const;

    // The colour of a debug line of the owner.
    static QColor ColorOf(AdManager::DebugColor color);

    boost::signals2::signal<void(DebugControl& sender, bool testing)> OnTestingToggle;

private:
    void OnManagersInitialized();
    void OpenProviders(bool banners);
    void CloseProviders();
    void ConfirmProviders();
    void OnBoxChecked(Runtime::Xaml::CheckBox& sender);
    void ScrollToEnd();

    std::weak_ptr<AdManager> m_adManager;
    DebugMessageList m_messages;
    bool m_minimized = false;
    bool m_testing = false;
    bool m_selectBannerProviders = false;
    QQuickItem* m_layoutRoot;
    QQuickItem* m_log;
    QQuickItem* m_providers;
    QQuickItem* m_providerBoxes;
    Runtime::Xaml::Button* m_bannerProviders;
    Runtime::Xaml::Button* m_interstitialProviders;
    std::vector<std::shared_ptr<Runtime::Xaml::CheckBox>> m_boxes;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::vector<boost::signals2::scoped_connection> m_boxConnections;
};

} // namespace Veltrix::Ads
