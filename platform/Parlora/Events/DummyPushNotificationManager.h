#pragma once

#include "platform/Parlora/Events/IPushNotificationManager.h"

namespace Veltrix::Parlora::Events {

// A push-notification manager that does nothing: no channel is opened and every
// lifecycle call is ignored. PushNotificationManager::Instance holds one until the app
// installs a manager of its own. Thread-safe (it has no state).
class DummyPushNotificationManager final : public IPushNotificationManager {
public:
    bool IsRewardPushPending() override { return false; }
    void RewardPushFulfilled() override {}
    void Init(Core::AppContext&) override {}
    void OnAppStart() override {}
    void OnAppResume() override {}
    void OnAppSuspend() override {}
    void OnNetworkAvailable() override {}
};

} // namespace Veltrix::Parlora::Events
