#pragma once

#include "platform/WinUtils/Web/RequestFailure.h"
#include "runtime/clock/RetryBackoff.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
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
// is never logged. Polls run one after another as pool jobs; after a 204 answered at once
// instead of held open, the next waits RetryDelay on the process clock. While the relay
// fails (it cannot be reached, or answers with an error), the waits grow from RetryDelay,
// doubling up to MaxRetryDelay: the first failure of such a run is one warning, the later
// ones debug lines, and the answer that ends it is one information line. A poll that the
// app's quit ended is no failure: polling stops without a word. Toasts that no handler
// cancelled are shown through the process's toast notifier. Thread-safe.
class PushNotificationChannel : public std::enable_shared_from_this<PushNotificationChannel> {
public:
    static constexpr std::string_view Tag = "PushNotificationChannel";
    static constexpr std::string_view RelayUrlKey = "PushRelayUrl";
    static constexpr std::chrono::seconds RetryDelay{5};
    static constexpr std::chrono::seconds MaxRetryDelay{5 * 60};

    // Opens a channel at the configured relay; Start begins receiving. Blocking: call it on
    // a pool thread. Throws Runtime::InvalidOperationException when no relay is configured,
    // the request's HttpRequestException when the relay cannot be reached or answers with an
    // error status, and Runtime::FormatException when its reply is not a usable channel;
    // no message holds a channel address.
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
    void ScheduleRetry(std::chrono::milliseconds delay);
    // The relay answered, or failed to (saying why); polls call them one at a time.
    void RelayAnswered();
    void RelayFailed(const WinUtils::Web::RestResponse& response, const WinUtils::Web::RequestFailure::Description& failure);
    void Deliver(PushNotificationReceivedEventArgs& args);

    const std::string m_uri;
    const std::int64_t m_expirationTimeMs;
    const std::string m_userAgent;
    std::atomic<bool> m_closed = false;
    // Only the poll touches it, and polls follow one another (each one posts the next).
    Runtime::RetryBackoff m_backoff{RetryDelay, MaxRetryDelay};
};

} // namespace Veltrix::Gleamnet::Notifications
