#pragma once

#include "network/Notifications/PushNotificationChannel.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/Web/RestResponse.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {
class AppData;
}
namespace Veltrix::Gleamnet::Promo::Grid {
class GridManager;
}

namespace Veltrix::Gleamnet::Notifications {

// Keeps a push channel registered with the back end while the user wants push: opens the
// channel once a grid is there, sends its address to the back end, renews it at most every
// 48 hours (1 minute on the development platform), deletes it at the back end when the
// user opts out, and reports incoming notifications with their payload.
//
// The channel address is a bearer capability: log lines show only its host. A user who
// opts out while a registration is under way stays opted out: the registration ends with
// the address deleted again. Opening a channel that fails never leaves a registration
// marked as under way.
//
// Threads: the operations run on the caller's thread and may overlap; requests and
// notifications run on pool threads, and the events are raised there. One process-wide
// lock serialises the flags and settings.
class PushNotificationManager : public std::enable_shared_from_this<PushNotificationManager> {
public:
    using Payload = std::map<std::string, std::string>;

    static constexpr std::string_view Tag = "PushNotificationManager";
    static constexpr std::string_view PushDataKey = "PushChannelData";
    static constexpr std::string_view ShouldSubscribeKey = "PushChannelShouldSubscribe";
    static constexpr std::string_view SubscribedKey = "PushChannelSubscription";
    static constexpr std::string_view LastRequestTimeKey = "PushChannelLastRefreshTime";
    static constexpr std::string_view LegacySubscribeKey = "PushNotificationsSettingsKey";

    PushNotificationManager();
    ~PushNotificationManager();
    PushNotificationManager(const PushNotificationManager&) = delete;
    PushNotificationManager& operator=(const PushNotificationManager&) = delete;

    std::shared_ptr<Data::AppData> AppData() const;
    void SetAppData(std::shared_ptr<Data::AppData> value);
    std::shared_ptr<Promo::Grid::GridManager> GridManager() const;
    void SetGridManager(std::shared_ptr<Promo::Grid::GridManager> value);

    // Carries the subscription flag of older versions over.
    void Init();
    void SubscribeToPushNotifications();
    void UnSubscribeFromPushNotifications();
    void CheckAndReloadPushChannel();
    // The last outcome reported: registered or not.
    static bool IsSubscribed();

    // Raised with the outcome of each registration or removal.
    boost::signals2::signal<void(bool registered)> OnSubscribedToPushNotifications;
    // Raised for each incoming notification with its payload (none unless a toast
    // carried one).
    boost::signals2::signal<void(const std::optional<Payload>& payload)> OnPushNotificationReceived;

    // A payload: Base64 of a UTF-8 JSON object whose members are texts (a boolean or a
    // number member counts as its JSON text). None when the text is not that.
    static std::optional<Payload> ParsePayload(std::string_view base64);

private:
    void RemovePushToken();
    void ClearPushData();
    void OnGridDataLoaded();
    // Pool thread: opens the channel and registers it.
    void OpenAndRegister();
    std::shared_ptr<PushNotificationChannel> OpenPushChannel();
    void OnChannelOpened(const std::shared_ptr<PushNotificationChannel>& channel);
    bool IsNewTokenData(const PushNotificationChannel& channel) const;
    void SendPushToken(const PushNotificationChannel& channel);
    void OnPutResponse(const WinUtils::Web::RestResponse& response);
    void HandlePushSubscriptionEvent(bool registered);
    void OnChannelNotification(PushNotificationReceivedEventArgs& args);
    void OnChannelLost(const std::shared_ptr<PushNotificationChannel>& channel);
    void ForgetPushData();
    std::string ServerBaseUrl() const;

    static std::recursive_mutex& Lock();

    mutable std::mutex m_servicesMutex;
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<Promo::Grid::GridManager> m_gridManager;

    // Guarded by Lock().
    std::shared_ptr<PushNotificationChannel> m_pushChannel;
    boost::signals2::scoped_connection m_channelConnection;
    boost::signals2::scoped_connection m_channelLostConnection;
    bool m_registrationInProgress = false;
    bool m_subscribedToGridEvents = false;
    boost::signals2::scoped_connection m_gridLoadConnection;
    boost::signals2::scoped_connection m_freshGridConnection;

    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> m_pushData{std::string(PushDataKey), std::nullopt};
    WinUtils::Storage::IsolatedStorageProperty<bool> m_shouldSubscribe{std::string(ShouldSubscribeKey), false};
    WinUtils::Storage::IsolatedStorageProperty<std::int64_t> m_lastRequestTime{std::string(LastRequestTimeKey), 0};
};

} // namespace Veltrix::Gleamnet::Notifications
