/*
 * Keeps the product configuration in one process-wide record guarded by a reader-writer lock. Each
 * public getter and setter is a single line that names a field of that record by member pointer
 * and hands it to a shared read or write helper. Reads take the shared lock and copy the field
 * out, so readers run side by side and never see a half-replaced value; writes take the exclusive
 * lock and swap the new value in. The two settings without a default are optional fields read
 * through a helper that throws while they are empty.
 */
#include "platform/Core/AppConfiguration.h"

#include "runtime/Exceptions.h"

#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace Veltrix::Core {

namespace {

// Every setting with its default. Code reaches a field only through Read and Write, so adding a
// setting means adding a field here plus a getter and setter below that name it.
struct Values {
    // Starts empty, so ApplicationId throws until SetApplicationId supplies a value; setting it
    // back to nullopt makes it throw again.
    std::optional<std::string> applicationId;
    std::string ApplicationName = "Parlora";
    std::string InfoFooterYear = "2015";
    std::string PrivacyPolicyUri;
    bool AllowPush = false;
    bool UseLandscapeLayout = false;
    std::int32_t DesignVersion = 2;
    // Uses the (pitch, rate, tempo) constructor: pitch 6 becomes the male, female and current
    // pitch, with rate 15.0, tempo 0 and pitch correction off.
    SoundProcessing::SoundProcessingSettings SoundProcessingSettings{6, 15.0f, 0.0f};
    std::int32_t ListenDuration = 15;
    float NormalListenTimeout = 0.4f;
    float LongerListenTimeout = 3.0f;
    std::int32_t AudioSampleRate = 48000;
    std::int32_t AudioBitDepth = 16;
    std::string SoundDirectory = "./Assets/Sounds/";
    bool ForceSSPing = false;
    std::optional<std::string> VideoEndFrameName = "padding";
    std::int32_t VideoDuration = 45000;
    std::string VideoEndImageUri;
    std::int32_t VideoEndFrameDuration = 3000;
    std::string VideosFolderName = "Parlora";
    std::string SharedVideoFilename = "Video";
    std::string SharedPhotosFolderName = "Parlora";
    std::string SharedPhotoFilename = "photo";
    std::string YouTubeClientSecretJSONUri = "ms-appx:///Assets/client_secret.json";
    std::vector<std::string> YoutubeTags;
    std::int32_t VirtualCurrencyThousandsExponent = 4;
    std::string VirtualCurrencyType = "gc";
    std::optional<std::string> applicationIapPrefix;
    bool HasAddons = false;
    bool HasBundledAddons = false;
    std::optional<std::regex> BundledAddonIdsRegex;
    bool AllowWardrobe = false;
    std::int32_t AddonIconSize = 148;
    std::string AssetsURLPrefixFallback;
    bool AllowAdBanners = false;
    bool AllowAdInterstitials = false;
    std::string VungleClipsId;
    bool IgnoreSessionChecks = false;
};

// A single shared_mutex covers all fields, so a write to any one setting briefly blocks reads of
// every other.
struct State {
    std::shared_mutex mutex;
    Values values;
};

// A function-local static is built on the first call, and the language makes that construction
// thread-safe. A setter called during another translation unit's static initialization therefore
// still finds a constructed record.
State& TheState()
{
    static State state;
    return state;
}

// Returns by value while the shared lock is held, so the copy is complete before any writer can
// swap the field. Handing out a reference would let a caller read while a setter replaces the
// value.
template <typename T>
T Read(T Values::*field)
{
    State& state = TheState();
    std::shared_lock lock(state.mutex);
    return state.values.*field;
}

// std::type_identity_t keeps `value` out of template deduction, so T comes only from the member
// pointer. An argument of a convertible type, such as a string literal for a std::string field,
// then converts instead of making deduction fail.
template <typename T>
void Write(T Values::*field, std::type_identity_t<T> value)
{
    State& state = TheState();
    // The lock is a local, so it is released before the by-value parameter that receives the old
    // value is destroyed.
    std::unique_lock lock(state.mutex);
    std::swap(state.values.*field, value); // the old value is freed after the lock
}

// Copies the optional under the shared lock and checks it after the lock is gone. It throws
// InvalidOperationException with the given message when the optional is empty. Example: before
// SetApplicationId, ApplicationId() throws; after SetApplicationId("abc") it returns "abc".
std::string Required(std::optional<std::string> Values::*field, const char* notSetMessage)
{
    auto value = Read(field);
    if (!value)
        throw Runtime::InvalidOperationException(notSetMessage);
    // Moves out of the local copy, which leaves the stored value untouched and avoids a second
    // string copy.
    return std::move(*value);
}

} // namespace

// The messages are kept word for word, misspelling included.
std::string AppConfiguration::ApplicationId()
{
    return Required(&Values::applicationId, "Application ID is not set and cannot be used. Set the "
                                            "AppConfiguration.AppliactionId in app code first.");
}

std::string AppConfiguration::ApplicationIapPrefix()
{
    return Required(&Values::applicationIapPrefix, "Application IAP prefix is not set and cannot be used. Set the "
                                                   "AppConfiguration.AppliactionIapPrefix in app code first.");
}

// These setters take an optional so that the app can clear the value again, which brings back the
// throwing read.
void AppConfiguration::SetApplicationId(std::optional<std::string> value) { Write(&Values::applicationId, std::move(value)); }
void AppConfiguration::SetApplicationIapPrefix(std::optional<std::string> value) { Write(&Values::applicationIapPrefix, std::move(value)); }

// Each pair below follows the same pattern: strings, vectors and optionals are moved into Write,
// and scalars are copied. Each getter returns a separate snapshot, so two getter calls in a row
// may see values from different writes.
std::string AppConfiguration::ApplicationName() { return Read(&Values::ApplicationName); }
void AppConfiguration::SetApplicationName(std::string value) { Write(&Values::ApplicationName, std::move(value)); }
std::string AppConfiguration::InfoFooterYear() { return Read(&Values::InfoFooterYear); }
void AppConfiguration::SetInfoFooterYear(std::string value) { Write(&Values::InfoFooterYear, std::move(value)); }
std::string AppConfiguration::PrivacyPolicyUri() { return Read(&Values::PrivacyPolicyUri); }
void AppConfiguration::SetPrivacyPolicyUri(std::string value) { Write(&Values::PrivacyPolicyUri, std::move(value)); }
bool AppConfiguration::AllowPush() { return Read(&Values::AllowPush); }
void AppConfiguration::SetAllowPush(bool value) { Write(&Values::AllowPush, value); }
bool AppConfiguration::UseLandscapeLayout() { return Read(&Values::UseLandscapeLayout); }
void AppConfiguration::SetUseLandscapeLayout(bool value) { Write(&Values::UseLandscapeLayout, value); }
std::int32_t AppConfiguration::DesignVersion() { return Read(&Values::DesignVersion); }
void AppConfiguration::SetDesignVersion(std::int32_t value) { Write(&Values::DesignVersion, value); }
// The struct is copied whole under one lock, so its six fields always come from the same
// SetSoundProcessingSettings call.
SoundProcessing::SoundProcessingSettings AppConfiguration::SoundProcessingSettings() { return Read(&Values::SoundProcessingSettings); }
void AppConfiguration::SetSoundProcessingSettings(SoundProcessing::SoundProcessingSettings value) { Write(&Values::SoundProcessingSettings, value); }
std::int32_t AppConfiguration::ListenDuration() { return Read(&Values::ListenDuration); }
void AppConfiguration::SetListenDuration(std::int32_t value) { Write(&Values::ListenDuration, value); }
float AppConfiguration::NormalListenTimeout() { return Read(&Values::NormalListenTimeout); }
void AppConfiguration::SetNormalListenTimeout(float value) { Write(&Values::NormalListenTimeout, value); }
float AppConfiguration::LongerListenTimeout() { return Read(&Values::LongerListenTimeout); }
void AppConfiguration::SetLongerListenTimeout(float value) { Write(&Values::LongerListenTimeout, value); }
std::int32_t AppConfiguration::AudioSampleRate() { return Read(&Values::AudioSampleRate); }
void AppConfiguration::SetAudioSampleRate(std::int32_t value) { Write(&Values::AudioSampleRate, value); }
std::int32_t AppConfiguration::AudioBitDepth() { return Read(&Values::AudioBitDepth); }
void AppConfiguration::SetAudioBitDepth(std::int32_t value) { Write(&Values::AudioBitDepth, value); }
std::string AppConfiguration::SoundDirectory() { return Read(&Values::SoundDirectory); }
void AppConfiguration::SetSoundDirectory(std::string value) { Write(&Values::SoundDirectory, std::move(value)); }
bool AppConfiguration::ForceSSPing() { return Read(&Values::ForceSSPing); }
void AppConfiguration::SetForceSSPing(bool value) { Write(&Values::ForceSSPing, value); }
// nullopt and an empty string differ here: an empty string is a present value, not "none".
std::optional<std::string> AppConfiguration::VideoEndFrameName() { return Read(&Values::VideoEndFrameName); }
void AppConfiguration::SetVideoEndFrameName(std::optional<std::string> value) { Write(&Values::VideoEndFrameName, std::move(value)); }
std::int32_t AppConfiguration::VideoDuration() { return Read(&Values::VideoDuration); }
void AppConfiguration::SetVideoDuration(std::int32_t value) { Write(&Values::VideoDuration, value); }
std::string AppConfiguration::VideoEndImageUri() { return Read(&Values::VideoEndImageUri); }
void AppConfiguration::SetVideoEndImageUri(std::string value) { Write(&Values::VideoEndImageUri, std::move(value)); }
std::int32_t AppConfiguration::VideoEndFrameDuration() { return Read(&Values::VideoEndFrameDuration); }
void AppConfiguration::SetVideoEndFrameDuration(std::int32_t value) { Write(&Values::VideoEndFrameDuration, value); }
std::string AppConfiguration::VideosFolderName() { return Read(&Values::VideosFolderName); }
void AppConfiguration::SetVideosFolderName(std::string value) { Write(&Values::VideosFolderName, std::move(value)); }
std::string AppConfiguration::SharedVideoFilename() { return Read(&Values::SharedVideoFilename); }
void AppConfiguration::SetSharedVideoFilename(std::string value) { Write(&Values::SharedVideoFilename, std::move(value)); }
std::string AppConfiguration::SharedPhotosFolderName() { return Read(&Values::SharedPhotosFolderName); }
void AppConfiguration::SetSharedPhotosFolderName(std::string value) { Write(&Values::SharedPhotosFolderName, std::move(value)); }
std::string AppConfiguration::SharedPhotoFilename() { return Read(&Values::SharedPhotoFilename); }
void AppConfiguration::SetSharedPhotoFilename(std::string value) { Write(&Values::SharedPhotoFilename, std::move(value)); }
std::string AppConfiguration::YouTubeClientSecretJSONUri() { return Read(&Values::YouTubeClientSecretJSONUri); }
void AppConfiguration::SetYouTubeClientSecretJSONUri(std::string value) { Write(&Values::YouTubeClientSecretJSONUri, std::move(value)); }
// Every call copies the whole vector under the shared lock.
std::vector<std::string> AppConfiguration::YoutubeTags() { return Read(&Values::YoutubeTags); }
void AppConfiguration::SetYoutubeTags(std::vector<std::string> value) { Write(&Values::YoutubeTags, std::move(value)); }
std::int32_t AppConfiguration::VirtualCurrencyThousandsExponent() { return Read(&Values::VirtualCurrencyThousandsExponent); }
void AppConfiguration::SetVirtualCurrencyThousandsExponent(std::int32_t value) { Write(&Values::VirtualCurrencyThousandsExponent, value); }
std::string AppConfiguration::VirtualCurrencyType() { return Read(&Values::VirtualCurrencyType); }
void AppConfiguration::SetVirtualCurrencyType(std::string value) { Write(&Values::VirtualCurrencyType, std::move(value)); }
bool AppConfiguration::HasAddons() { return Read(&Values::HasAddons); }
void AppConfiguration::SetHasAddons(bool value) { Write(&Values::HasAddons, value); }
bool AppConfiguration::HasBundledAddons() { return Read(&Values::HasBundledAddons); }
void AppConfiguration::SetHasBundledAddons(bool value) { Write(&Values::HasBundledAddons, value); }
// Every call copies the compiled expression; callers that match many ids can keep one copy.
std::optional<std::regex> AppConfiguration::BundledAddonIdsRegex() { return Read(&Values::BundledAddonIdsRegex); }
void AppConfiguration::SetBundledAddonIdsRegex(std::optional<std::regex> value) { Write(&Values::BundledAddonIdsRegex, std::move(value)); }
bool AppConfiguration::AllowWardrobe() { return Read(&Values::AllowWardrobe); }
void AppConfiguration::SetAllowWardrobe(bool value) { Write(&Values::AllowWardrobe, value); }
std::int32_t AppConfiguration::AddonIconSize() { return Read(&Values::AddonIconSize); }
void AppConfiguration::SetAddonIconSize(std::int32_t value) { Write(&Values::AddonIconSize, value); }
std::string AppConfiguration::AssetsURLPrefixFallback() { return Read(&Values::AssetsURLPrefixFallback); }
void AppConfiguration::SetAssetsURLPrefixFallback(std::string value) { Write(&Values::AssetsURLPrefixFallback, std::move(value)); }
bool AppConfiguration::AllowAdBanners() { return Read(&Values::AllowAdBanners); }
void AppConfiguration::SetAllowAdBanners(bool value) { Write(&Values::AllowAdBanners, value); }
bool AppConfiguration::AllowAdInterstitials() { return Read(&Values::AllowAdInterstitials); }
void AppConfiguration::SetAllowAdInterstitials(bool value) { Write(&Values::AllowAdInterstitials, value); }
std::string AppConfiguration::VungleClipsId() { return Read(&Values::VungleClipsId); }
void AppConfiguration::SetVungleClipsId(std::string value) { Write(&Values::VungleClipsId, std::move(value)); }
bool AppConfiguration::IgnoreSessionChecks() { return Read(&Values::IgnoreSessionChecks); }
void AppConfiguration::SetIgnoreSessionChecks(bool value) { Write(&Values::IgnoreSessionChecks, value); }

} // namespace Veltrix::Core
