/*
 * Keeps the framework's application settings as persisted properties, one per setting, in a shared
 * set that is built on first use and that ResetProperties can drop. Each getter and setter fetches
 * the set under one mutex, then reads or writes the property outside it. Setters with a
 * SettingsProperty then raise SettingsChanged, and three of them first send an analytics change
 * event when the value differs. The crash flag lives only in memory, in the same process-wide
 * State.
 */
#include "platform/Parlora/ParloraApplicationSettings.h"

#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/globalization/ApplicationLanguages.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace Veltrix::Parlora {

namespace {

using WinUtils::Storage::IsolatedStorageProperty;

// One property per setting, in this order. Construction reads no value.
struct Properties {
    // The first argument is the key the value is stored under and the second is the default;
    // changing a key leaves values stored under the old one unread, so they read as the default.
    IsolatedStorageProperty<std::optional<std::string>> LanguageOverride {"languageOverride", std::nullopt};
    IsolatedStorageProperty<bool> IsChildMode {"isChildMode", false};
    IsolatedStorageProperty<bool> IsViolenceAllowed {"isViolenceAllowed", true};
    IsolatedStorageProperty<bool> PushNotifications {"pushNotificationSubscription", true};
    IsolatedStorageProperty<bool> UserRecordedVideos {"userRecordedVideos", true};
    IsolatedStorageProperty<bool> LongerListening {"longerListening", false};
    IsolatedStorageProperty<bool> LuminorToys {"luminorToys", false};
    IsolatedStorageProperty<bool> IsLuminorMode {"isLuminorMode", false};
    IsolatedStorageProperty<bool> SubscribedToNewsLetter {"newsletter", false};
    IsolatedStorageProperty<std::int32_t> PrivacyPolicyLastVersion {"privacyPolicyLastVersion", 0};
    IsolatedStorageProperty<bool> IsDebugMode {"isDebugMode", false};
    IsolatedStorageProperty<bool> IsStackTraceMode {"isStackTraceMode", true};
    IsolatedStorageProperty<bool> ShowDebugPopups {"showDebugPopups", false};
    IsolatedStorageProperty<bool> DebugAds {"debugAds", false};
    IsolatedStorageProperty<bool> IsMemoryLabel {"isMemoryLabel", false};
};

// All process-wide state of this file, held in one function-local static built on first call; the
// mutex guards only the properties pointer, never a property's read or write.
struct State {
    std::mutex mutex;
    std::shared_ptr<Properties> properties;
    // Boost.Signals2 signals lock internally, so handlers may connect on one thread while another
    // thread raises.
    boost::signals2::signal<SettingsChangedDelegate> settingsChanged;
    // Atomic because it is read and written without the mutex.
    std::atomic<bool> applicationCrashed = false;
};

State& TheState()
{
    static State state;
    return state;
}

// The properties, bound on first use. A caller keeps the set it got alive for its call.
std::shared_ptr<Properties> Props()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Built under the lock, so two first uses at once still share one set; this runs again on the
    // first use after ResetProperties.
    if (!state.properties)
        state.properties = std::make_shared<Properties>();
    return state.properties;
}

template <typename T>
T Get(IsolatedStorageProperty<T> Properties::*member)
{
    // The shared_ptr from Props lives to the end of this statement, so the set stays alive for the
    // read even if ResetProperties runs meanwhile.
    return ((*Props()).*member).Value();
}

// T is deduced from both the member and the value, so the two must have the same type or the call
// does not compile.
template <typename T>
void Set(IsolatedStorageProperty<T> Properties::*member, const T& value)
{
    ((*Props()).*member).SetValue(value);
}

// Handlers run on the calling thread before Raise returns, with no lock of this file held, so a
// handler may read or set settings.
void Raise(SettingsProperty property) { TheState().settingsChanged(property); }

void SetAndRaise(IsolatedStorageProperty<bool> Properties::*member, bool value, SettingsProperty property)
{
    Set(member, value);
    Raise(property);
}

// Stores the value, reports a change to analytics under `analyticsName`, raises the event.
void SetReported(IsolatedStorageProperty<bool> Properties::*member, bool value, std::string_view analyticsName,
                 SettingsProperty property)
{
    const bool previous = Get(member);
    Set(member, value);
    // Only a real change is reported: setting child mode to true twice sends one event, yet both
    // calls raise SettingsChanged. The "settings", "change", "on" and "off" literals equal
    // PABigQueryEventParams' Settings, Change, On and Off.
    if (value != previous)
        Events::EventTracker::Instance()->AddEvent("settings", "change", std::string(analyticsName), value ? "on" : "off");
    Raise(property);
}

} // namespace

std::optional<std::string> ParloraApplicationSettings::LanguageOverride()
{
    if (ParloraSettings::IsProd() || ParloraSettings::IsDevel())
        return Get(&Properties::LanguageOverride);
    // An empty string rather than nullopt; ApplyLanguage turns both into the same empty override.
    return std::string();
}

void ParloraApplicationSettings::SetLanguageOverride(const std::optional<std::string>& value)
{
    Set(&Properties::LanguageOverride, value);
}

bool ParloraApplicationSettings::IsChildMode() { return Get(&Properties::IsChildMode); }
void ParloraApplicationSettings::SetIsChildMode(bool value)
{
    SetReported(&Properties::IsChildMode, value, "child-mode", SettingsProperty::ChildMode);
}

bool ParloraApplicationSettings::IsViolenceAllowed() { return Get(&Properties::IsViolenceAllowed); }
void ParloraApplicationSettings::SetIsViolenceAllowed(bool value)
{
    SetReported(&Properties::IsViolenceAllowed, value, "violence", SettingsProperty::Violence);
}

bool ParloraApplicationSettings::PushNotifications() { return Get(&Properties::PushNotifications); }
void ParloraApplicationSettings::SetPushNotifications(bool value)
{
    SetAndRaise(&Properties::PushNotifications, value, SettingsProperty::PushNotifications);
}

bool ParloraApplicationSettings::UserRecordedVideos() { return Get(&Properties::UserRecordedVideos); }
void ParloraApplicationSettings::SetUserRecordedVideos(bool value)
{
    SetAndRaise(&Properties::UserRecordedVideos, value, SettingsProperty::UserRecordedVideos);
}

bool ParloraApplicationSettings::LongerListening() { return Get(&Properties::LongerListening); }
void ParloraApplicationSettings::SetLongerListening(bool value)
{
    SetReported(&Properties::LongerListening, value, "long-listen", SettingsProperty::LongerListening);
}

bool ParloraApplicationSettings::LuminorToys() { return Get(&Properties::LuminorToys); }
void ParloraApplicationSettings::SetLuminorToys(bool value)
{
    SetAndRaise(&Properties::LuminorToys, value, SettingsProperty::LuminorToys);
}

bool ParloraApplicationSettings::IsLuminorMode() { return Get(&Properties::IsLuminorMode); }
void ParloraApplicationSettings::SetIsLuminorMode(bool value) { Set(&Properties::IsLuminorMode, value); }

bool ParloraApplicationSettings::SubscribedToNewsLetter() { return Get(&Properties::SubscribedToNewsLetter); }
void ParloraApplicationSettings::SetSubscribedToNewsLetter(bool value)
{
    SetAndRaise(&Properties::SubscribedToNewsLetter, value, SettingsProperty::SubscribedToNewsLetter);
}

std::int32_t ParloraApplicationSettings::PrivacyPolicyLastVersion() { return Get(&Properties::PrivacyPolicyLastVersion); }
void ParloraApplicationSettings::SetPrivacyPolicyLastVersion(std::int32_t value)
{
    Set(&Properties::PrivacyPolicyLastVersion, value);
}

bool ParloraApplicationSettings::IsDebugMode() { return Get(&Properties::IsDebugMode); }
void ParloraApplicationSettings::SetIsDebugMode(bool value) { Set(&Properties::IsDebugMode, value); }

bool ParloraApplicationSettings::IsStackTraceMode() { return Get(&Properties::IsStackTraceMode); }
void ParloraApplicationSettings::SetIsStackTraceMode(bool value) { Set(&Properties::IsStackTraceMode, value); }

bool ParloraApplicationSettings::ShowDebugPopups() { return Get(&Properties::ShowDebugPopups); }
void ParloraApplicationSettings::SetShowDebugPopups(bool value)
{
    SetAndRaise(&Properties::ShowDebugPopups, value, SettingsProperty::ShowDebugPopups);
}

bool ParloraApplicationSettings::DebugAds() { return Get(&Properties::DebugAds); }
void ParloraApplicationSettings::SetDebugAds(bool value) { Set(&Properties::DebugAds, value); }

bool ParloraApplicationSettings::IsMemoryLabel() { return Get(&Properties::IsMemoryLabel); }
void ParloraApplicationSettings::SetIsMemoryLabel(bool value)
{
    SetAndRaise(&Properties::IsMemoryLabel, value, SettingsProperty::MemoryLabel);
}

boost::signals2::signal<SettingsChangedDelegate>& ParloraApplicationSettings::SettingsChanged()
{
    return TheState().settingsChanged;
}

void ParloraApplicationSettings::ApplyLanguage()
{
    Runtime::ApplicationLanguages::SetPrimaryLanguageOverride(LanguageOverride().value_or(std::string()));
}

bool ParloraApplicationSettings::ApplicationCrashed() { return TheState().applicationCrashed.load(); }
void ParloraApplicationSettings::SetApplicationCrashed(bool value) { TheState().applicationCrashed.store(value); }

void ParloraApplicationSettings::ResetProperties()
{
    // Callers still holding the old set from Props finish on it; the next Props call builds a new
    // set bound to the local settings of that time.
    std::shared_ptr<Properties> dropped;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Released after the lock, in `dropped`'s destructor.
    std::swap(state.properties, dropped);
}

} // namespace Veltrix::Parlora
