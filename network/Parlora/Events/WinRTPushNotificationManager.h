#pragma once

#include "network/Notifications/PushNotificationManager.h"
#include "platform/Parlora/Events/IEventListener.h"
#include "platform/Parlora/Events/IPushNotificationManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::Events {

// The app's push manager: follows the user's push setting, recognises reward pushes
// (from incoming notifications and from the launch arguments) and keeps the pending
// reward flag that the currency rewards read and clear.
//
// Threads: the lifecycle calls may come from any thread and overlap (the network
// manager locks); incoming notifications and registration outcomes arrive on pool
// threads and the events are raised there.
class WinRTPushNotificationManager final : public IPushNotificationManager,
                                           public std::enable_shared_from_this<WinRTPushNotificationManager> {
public:
    static constexpr std::string_view Tag = "WinRTPushNotificationManager";
    static constexpr std::string_view PendingRewardPushKey = "pendingRewardPush";

    using Payload = Gleamnet::Notifications::PushNotificationManager::Payload;

    // Made only through Create, which needs a shared owner for its event-bus listener.
    static std::shared_ptr<WinRTPushNotificationManager> Create();
    ~WinRTPushNotificationManager() override;

    bool IsRewardPushPending() override;
    void RewardPushFulfilled() override;
    // Hands the context's grid manager and app data to the network manager (Wire).
    void Init(Core::AppContext& appContext) override;
    // Wires the network manager to these services and to this adapter, listens for the
    // return from the settings screen, and carries an older subscription flag over.
    void Wire(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> gridManager, std::shared_ptr<Gleamnet::Data::AppData> appData);
    void OnAppStart() override;
    void OnAppResume() override;
    void OnAppSuspend() override {}
    void OnNetworkAvailable() override;
    void ParseLaunchArguments(const std::string& arguments) override;
    void OnFreshGridDownloaded() override {}

    // A notification arrived or launched the app (true: a reward push). A launch without
    // a reward raises nothing.
    boost::signals2::signal<void(bool isRewardPush)> PushNotificationReceived;

    const std::shared_ptr<Gleamnet::Notifications::PushNotificationManager>& Manager() const { return m_manager; }

private:
    class SettingsListener;

    WinRTPushNotificationManager();

    void ApplyPushSetting(bool unsubscribeWhenOff);
    void OnSubscribedToPushNotifications(bool registered);
    void HandlePayload(const std::optional<Payload>& payload, bool fromLaunch);

    std::shared_ptr<Gleamnet::Notifications::PushNotificationManager> m_manager;
    std::shared_ptr<SettingsListener> m_settingsListener;
    boost::signals2::scoped_connection m_subscribedConnection;
    boost::signals2::scoped_connection m_receivedConnection;
    WinUtils::Storage::IsolatedStorageProperty<bool> m_pendingRewardPush{std::string(PendingRewardPushKey), false};
};

} // namespace Veltrix::Parlora::Events
