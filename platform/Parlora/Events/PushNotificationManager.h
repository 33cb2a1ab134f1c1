#pragma once

#include "platform/Parlora/Events/IPushNotificationManager.h"

#include <memory>

namespace Veltrix::Parlora::Events {

// Holder of the app-wide push-notification manager. Until the app installs one, Instance
// is a DummyPushNotificationManager. Thread-safe: a caller keeps the manager it got alive
// for its call even when another is installed meanwhile.
class PushNotificationManager {
public:
    PushNotificationManager() = delete;

    // Never null.
    static std::shared_ptr<IPushNotificationManager> Instance();
    // Installs the app's manager (or a test's); null puts back the do-nothing manager.
    static void SetInstance(std::shared_ptr<IPushNotificationManager> manager);
};

} // namespace Veltrix::Parlora::Events
