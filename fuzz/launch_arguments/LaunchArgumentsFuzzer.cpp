// Feeds arbitrary bytes to the reading of the app's launch arguments as a push payload
// (Base64 of a JSON object of texts) and to the reward check on the result. Arguments
// that are not a payload give none; nothing may throw.

#include "network/Notifications/PushNotificationManager.h"
#include "network/Promo/Grid/GridManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using Veltrix::Gleamnet::Notifications::PushNotificationManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto payload = PushNotificationManager::ParsePayload(std::string_view(reinterpret_cast<const char*>(data), size));
    Veltrix::Gleamnet::Promo::Grid::GridManager::IsRewardedPush(payload ? &*payload : nullptr);
    Veltrix::Gleamnet::Promo::Grid::GridManager::ParsePushId(payload ? &*payload : nullptr);
    return 0;
}
