#pragma once

#include <cstdint>

namespace Veltrix::Parlora {

// Which application setting changed. ClearLoginData, DeleteLocalSettings, Custom,
// Unknown and CustomDebug name entries of the settings menu; no setting raises them.
enum class SettingsProperty : std::int32_t {
    ChildMode = 0,
    Violence = 1,
    PushNotifications = 2,
    LongerListening = 3,
    UserRecordedVideos = 4,
    ClearLoginData = 5,
    LuminorToys = 6,
    SubscribedToNewsLetter = 7,
    DeleteLocalSettings = 8,
    Custom = 9,
    Unknown = 10,
    DebugMode = 11,
    StackTraceMode = 12,
    ShowDebugPopups = 13,
    DebugAds = 14,
    MemoryLabel = 15,
    CustomDebug = 16,
};

// A handler of ParloraApplicationSettings::SettingsChanged.
using SettingsChangedDelegate = void(SettingsProperty property);

} // namespace Veltrix::Parlora
