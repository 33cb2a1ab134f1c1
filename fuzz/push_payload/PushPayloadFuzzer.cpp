// Feeds arbitrary bytes to the reading of an incoming toast as the push relay delivers
// it: the toast XML (title, body, launch text), then the launch text as a push payload
// and the reward check on it. Nothing may throw; a toast's launch text is the same
// whichever reader finds it.

#include "network/Notifications/PushNotificationManager.h"
#include "network/Notifications/ToastXml.h"
#include "network/Promo/Grid/GridManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using Veltrix::Gleamnet::Notifications::PushNotificationManager;
using Veltrix::Gleamnet::Notifications::ToastXml;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto toast = ToastXml::Read(xml);
    const auto launch = ToastXml::LaunchAttribute(xml);
    if (toast && (!launch ? !toast->Launch.empty() : *launch != toast->Launch))
        std::abort();
    if (launch) {
        const auto payload = PushNotificationManager::ParsePayload(*launch);
        Veltrix::Gleamnet::Promo::Grid::GridManager::IsRewardedPush(payload ? &*payload : nullptr);
    }
    return 0;
}
