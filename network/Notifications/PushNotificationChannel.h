#pragma once

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Notifications {

enum class PushNotificationType { Toast = 0, Tile = 1, Badge = 2, Raw = 3 };

// One notification as the channel received it. A handler sets Cancel to keep a toast
// from being shown on the desktop.
struct PushNotificationReceivedEventArgs {
    PushNotificationType NotificationType = PushNotificationType::Raw;
    // The toast, tile or badge XML, or the raw content.
    std::string Content;
    bool Cancel = false;
};

// A push channel held open at the push relay, an HTTP service whose base address is the
// setting "PushRelayUrl" (empty by default: no channel can be opened then).
//
//   open:     POST {relay}/channels with {"app": <application id>}
//             -> 200 {"uri": <channel address>, "expirationTime": <ms since the Unix epoch>}
//   receive:  GET {uri}/next (long poll) -> 200 {"type": "toast"|"tile"|"badge"|"raw",
//             "content": <text>}, or 204 when nothing came; 404 or 410: the channel is gone
//   close:    POST {uri}/close
//
// The channel address is a bearer capability (whoever knows it can send to this app): it
// is never logged. Polls run one after another as pool jobs; after a failed poll, or a 204
// answered at once instead of held open, the next waits 5 seconds on the process clock. Toasts that no handler cancelled are shown through
// the process's toast notifier. Thread-safe.
class PushNotificationChannel : public std::enable_shared_from_this<PushNotificationChannel> {
public:
    static constexpr std::string_view Tag = "PushNotificationChannel";
    static constexpr std::string_view RelayUrlKey = "PushRelayUrl";

    // Opens a channel at the configured relay; Start begins receiving. Blocking: call it on
    // a pool thread. Throws Runtime::InvalidOperationException when no relay is configured
    // or the relay refuses, with a message that holds no channel address.
    static std::shared_ptr<PushNotificationChannel> Open(const std::string& applicationId, const std::string& userAgent);

    ~PushNotificationChannel();
    PushNotificationChannel(const PushNotificationChannel&) = delete;
    PushNotificationChannel& operator=(const PushNotificationChannel&) = delete;

    const std::string& Uri() const { return m_uri; }
    std::int64_t ExpirationTimeMs() const { return m_expirationTimeMs; }

    // Raised on a pool thread for each notification, before a toast is shown.
    boost::signals2::signal<void(PushNotificationReceivedEventArgs&)> PushNotificationReceived;
    // Raised on a pool thread when the relay no longer knows the channel (it stops then).
    boost::signals2::signal<void()> ChannelLost;

    // Begins receiving, once the handlers are connected (a notification that arrives
    // before would miss them). Any thread; call it once.
    void Start() { StartPolling(); }

    // Stops receiving and tells the relay (without waiting for its answer). Any thread;
    // later calls do nothing.
    void Close();
    // Stops receiving without telling the relay: a renewal handed out the same address,
    // which stays open under its new channel. Any thread.
    void Abandon() { m_closed = true; }

private:
    PushNotificationChannel(std::string uri, std::int64_t expirationTimeMs, std::string userAgent);

    void StartPolling();
    void PollOnce();
    void ScheduleRetry();
    void Deliver(PushNotificationReceivedEventArgs& args);

    const std::string m_uri;
    const std::int64_t m_expirationTimeMs;
    const std::string m_userAgent;
    std::atomic<bool> m_closed = false;
};

} // namespace Veltrix::Gleamnet::Notifications
