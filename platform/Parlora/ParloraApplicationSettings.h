#pragma once

#include "platform/Parlora/SettingsProperty.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Parlora {

// The framework's application settings, each stored under a fixed key of the local
// settings (see the .cpp for keys and defaults). An absent or unreadable stored value
// reads as the default.
//
// Setters store the value, then:
// - IsChildMode, IsViolenceAllowed and LongerListening report the analytics event
//   "settings"/"change" with "child-mode", "violence" or "long-listen" and "on"/"off"
//   when the value differs from the one stored before;
// - every setter with a SettingsProperty of its own raises SettingsChanged with it, also
//   when the value did not change. LanguageOverride, IsLuminorMode,
//   PrivacyPolicyLastVersion, IsDebugMode, IsStackTraceMode and DebugAds raise nothing.
//
// Any thread (the settings are written from the UI thread and from pool threads). A
// setter reads, then writes: two threads setting the same reporting setting at once may
// both report a change. SettingsChanged handlers run synchronously on the setter's
// thread, in the order they were connected; a handler's exception reaches the setter's
// caller after the value was stored.
class ParloraApplicationSettings {
public:
    ParloraApplicationSettings() = delete;

    // The stored language in "Prod" and "Devel" builds (none by default); the empty text
    // in any other build, whatever is stored. The setter stores in every build.
    static std::optional<std::string> LanguageOverride();
    static void SetLanguageOverride(const std::optional<std::string>& value);

    static bool IsChildMode();
    static void SetIsChildMode(bool value);
    static bool IsViolenceAllowed();
    static void SetIsViolenceAllowed(bool value);
    static bool PushNotifications();
    static void SetPushNotifications(bool value);
    static bool UserRecordedVideos();
    static void SetUserRecordedVideos(bool value);
    static bool LongerListening();
    static void SetLongerListening(bool value);
    static bool LuminorToys();
    static void SetLuminorToys(bool value);
    static bool IsLuminorMode();
    static void SetIsLuminorMode(bool value);
    static bool SubscribedToNewsLetter();
    static void SetSubscribedToNewsLetter(bool value);
    static std::int32_t PrivacyPolicyLastVersion();
    static void SetPrivacyPolicyLastVersion(std::int32_t value);
    static bool IsDebugMode();
    static void SetIsDebugMode(bool value);
    static bool IsStackTraceMode();
    static void SetIsStackTraceMode(bool value);
    static bool ShowDebugPopups();
    static void SetShowDebugPopups(bool value);
    static bool DebugAds();
    static void SetDebugAds(bool value);
    static bool IsMemoryLabel();
    static void SetIsMemoryLabel(bool value);

    // Raised with the changed setting's SettingsProperty.
    static boost::signals2::signal<SettingsChangedDelegate>& SettingsChanged();

    // Sets the app's primary language override to LanguageOverride (none: the empty
    // text), so a release build follows the user's languages.
    static void ApplyLanguage();

    // In memory only, false at start.
    static bool ApplicationCrashed();
    static void SetApplicationCrashed(bool value);

    // The settings are bound to the storage manager's local settings on first use. This
    // drops that binding, so the next use binds to the local settings of that time: for
    // tests that install a settings store of their own.
    static void ResetProperties();
};

} // namespace Veltrix::Parlora
