#pragma once

#include <boost/signals2/signal.hpp>

#include <string>

namespace Veltrix::Core {
class AppContext;
}

namespace Veltrix::Parlora::Events {

// The app-wide push-notification manager (PushNotificationManager::Instance), driven by
// the app context through the app's lifecycle. The lifecycle calls come from pool
// threads and may overlap; implementations do their own locking.
class IPushNotificationManager {
public:
    virtual ~IPushNotificationManager() = default;

    // A reward push arrived (or launched the app) and its reward was not yet granted;
    // kept across restarts.
    virtual bool IsRewardPushPending() = 0;
    // The pending reward push was granted.
    virtual void RewardPushFulfilled() = 0;

    // Wires the manager to the app context's services; called once, at start-up.
    virtual void Init(Core::AppContext& appContext) = 0;
    virtual void OnAppStart() = 0;
    virtual void OnAppResume() = 0;
    virtual void OnAppSuspend() = 0;
    virtual void OnNetworkAvailable() = 0;

    // The app was launched from a notification with these arguments. UI thread. A manager
    // that reads no launch arguments ignores them.
    virtual void ParseLaunchArguments(const std::string& arguments) { static_cast<void>(arguments); }
    // A fresh grid was applied. Pool thread. Ignored by a manager without grid keys.
    virtual void OnFreshGridDownloaded() {}

    // The device's push subscription changed (true: subscribed). Raised on the thread that
    // learned it.
    boost::signals2::signal<void(bool subscribed)> SubscriptionChanged;
};

} // namespace Veltrix::Parlora::Events
