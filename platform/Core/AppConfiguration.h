#pragma once

#include "platform/Core/SoundProcessing/SoundProcessingSettings.h"

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Veltrix::Core {

// The product configuration: one value per setting, with the product family's default.
// The app overrides some of them once during start-up; the rest of the program reads
// them (a few, such as VideoDuration and the closing frame of a video, change later).
//
// Every value may be read and written from any thread: each accessor takes a lock and
// getters return copies, so a value changed at any time is seen whole.
//
// Addresses are texts ("ms-appx:///..." for package files, http(s) for web pages); an
// empty address means none. Service addresses are empty by default, so a plain install
// contacts no server; the app's configuration supplies them.
class AppConfiguration {
public:
    AppConfiguration() = delete;

    // Back-end application identifier. Reading it before the app set it throws
    // Runtime::InvalidOperationException.
    static std::string ApplicationId();
    static void SetApplicationId(std::optional<std::string> value);

    // Display name: share-list titles, purchase analytics. Default "Parlora".
    static std::string ApplicationName();
    static void SetApplicationName(std::string value);
    // Year text of the info page footer. Default "2015".
    static std::string InfoFooterYear();
    static void SetInfoFooterYear(std::string value);
    // Opened by the info page's privacy entry. Default none.
    static std::string PrivacyPolicyUri();
    static void SetPrivacyPolicyUri(std::string value);
    // Push notifications are offered. Default false.
    static bool AllowPush();
    static void SetAllowPush(bool value);
    // Layout orientation of the game and popups. Default false (portrait).
    static bool UseLandscapeLayout();
    static void SetUseLandscapeLayout(bool value);
    // Generation of the UI design. Default 2.
    static std::int32_t DesignVersion();
    static void SetDesignVersion(std::int32_t value);
    // Voice change of the listener. Default pitch 6, rate 15.0, tempo 0.
    static SoundProcessing::SoundProcessingSettings SoundProcessingSettings();
    static void SetSoundProcessingSettings(SoundProcessing::SoundProcessingSettings value);
    // Longest listening, seconds. Default 15.
    static std::int32_t ListenDuration();
    static void SetListenDuration(std::int32_t value);
    // Silence that ends speech, seconds. Default 0.4.
    static float NormalListenTimeout();
    static void SetNormalListenTimeout(float value);
    // Silence that ends speech when longer listening is on, seconds. Default 3.0.
    static float LongerListenTimeout();
    static void SetLongerListenTimeout(float value);
    // Sample rate of sound output, recording and voice processing. Default 48000.
    static std::int32_t AudioSampleRate();
    static void SetAudioSampleRate(std::int32_t value);
    // Bits per sample of recorded sound. Default 16.
    static std::int32_t AudioBitDepth();
    static void SetAudioBitDepth(std::int32_t value);
    // Folder of the sound files; sound names are appended to it. Default "./Assets/Sounds/".
    static std::string SoundDirectory();
    static void SetSoundDirectory(std::string value);
    // Default false.
    static bool ForceSSPing();
    static void SetForceSSPing(bool value);
    // Index animation whose frame closes a recorded video; none means the closing image
    // (VideoEndImageUri) is used. Default "padding".
    static std::optional<std::string> VideoEndFrameName();
    static void SetVideoEndFrameName(std::optional<std::string> value);
    // Longest recorded clip, milliseconds. Default 45000.
    static std::int32_t VideoDuration();
    static void SetVideoDuration(std::int32_t value);
    // Still image that closes a recorded video instead of an index frame. Default none.
    static std::string VideoEndImageUri();
    static void SetVideoEndImageUri(std::string value);
    // How long the closing frame or image is shown, milliseconds. Default 3000.
    static std::int32_t VideoEndFrameDuration();
    static void SetVideoEndFrameDuration(std::int32_t value);
    // Folder of saved videos. Default "Parlora".
    static std::string VideosFolderName();
    static void SetVideosFolderName(std::string value);
    // File name of a shared video. Default "Video".
    static std::string SharedVideoFilename();
    static void SetSharedVideoFilename(std::string value);
    // Folder of saved photos. Default "Parlora".
    static std::string SharedPhotosFolderName();
    static void SetSharedPhotosFolderName(std::string value);
    // File name of a shared photo. Default "photo".
    static std::string SharedPhotoFilename();
    static void SetSharedPhotoFilename(std::string value);
    // Client description file of the video-upload service.
    // Default "ms-appx:///Assets/client_secret.json".
    static std::string YouTubeClientSecretJSONUri();
    static void SetYouTubeClientSecretJSONUri(std::string value);
    // Tags of uploaded videos. Default none.
    static std::vector<std::string> YoutubeTags();
    static void SetYoutubeTags(std::vector<std::string> value);
    // Digits from which currency amounts are shortened. Default 4.
    static std::int32_t VirtualCurrencyThousandsExponent();
    static void SetVirtualCurrencyThousandsExponent(std::int32_t value);
    // Identifier of the app's virtual currency. Default "gc".
    static std::string VirtualCurrencyType();
    static void SetVirtualCurrencyType(std::string value);

    // Prefix of the pack product identifiers. Reading it before the app set it throws
    // Runtime::InvalidOperationException.
    static std::string ApplicationIapPrefix();
    static void SetApplicationIapPrefix(std::optional<std::string> value);

    // The character wears add-ons. Default false.
    static bool HasAddons();
    static void SetHasAddons(bool value);
    // Add-ons come with the app. Default false.
    static bool HasBundledAddons();
    static void SetHasBundledAddons(bool value);
    // Identifies the add-ons that come with the app. Default none.
    static std::optional<std::regex> BundledAddonIdsRegex();
    static void SetBundledAddonIdsRegex(std::optional<std::regex> value);
    // The wardrobe of add-ons is offered. Default false.
    static bool AllowWardrobe();
    static void SetAllowWardrobe(bool value);
    // Edge of an add-on icon, pixels. Default 148.
    static std::int32_t AddonIconSize();
    static void SetAddonIconSize(std::int32_t value);
    // Base of add-on animation downloads when the server gives none (a content host
    // whose path is "/android/asset/"). Default none: see the class comment.
    static std::string AssetsURLPrefixFallback();
    static void SetAssetsURLPrefixFallback(std::string value);
    // Banner ads are shown. Default false.
    static bool AllowAdBanners();
    static void SetAllowAdBanners(bool value);
    // Interstitial ads are shown. Default false.
    static bool AllowAdInterstitials();
    static void SetAllowAdInterstitials(bool value);
    // Application identifier (24 hex digits) of the rewarded-video network. Default none.
    static std::string VungleClipsId();
    static void SetVungleClipsId(std::string value);
    // Game controls skip their session checks. Default false.
    static bool IgnoreSessionChecks();
    static void SetIgnoreSessionChecks(bool value);
};

} // namespace Veltrix::Core
