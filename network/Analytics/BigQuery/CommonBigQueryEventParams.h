/*
 * Defines the fixed strings a caller passes as group id, event id or offer item id when reporting
 * to the analytics tracker, split into three nested holders. Only the literal values matter: the
 * tracker compares group ids with the grid's active groups as strings. Renaming a member changes
 * nothing that is sent or matched, but changing a literal does.
 */
#pragma once

namespace Veltrix::Gleamnet::Analytics::BigQuery {

// The network library's analytics vocabulary: group, event and item ids that callers
// pass to the analytics tracker unchanged. Constants only, so any library may include
// this header without linking the network library.
struct CommonBigQueryEventParams {
    // Each group id is matched against the grid's "activeEventGroups"; unless the report is
    // forced, the tracker drops events of unlisted groups.
    struct GroupId {
        static constexpr const char* Session = "session";
        static constexpr const char* AppOpen = "app-open";
        // AddCurrencyEvent reports in this group and always forces it, so currency events bypass
        // the grid's active list.
        static constexpr const char* Currency = "gc";
        static constexpr const char* Social = "social";
        static constexpr const char* VideoRecording = "video-share";
        static constexpr const char* VideoGallery = "video-gallery";
        // The member name differs from its value: this group is matched and sent as
        // "game-features", not by its name.
        static constexpr const char* AgeGate = "game-features";
        static constexpr const char* ExternalReporting = "external-reporting";
    };
    // These name the event within its group and go in the tracker's eventId argument; the same id
    // may appear under several groups.
    struct EventId {
        static constexpr const char* NewSession = "new-session";
        static constexpr const char* FirstRun = "first-run";
        static constexpr const char* Open = "open";
        static constexpr const char* AddOnPurchaseAtFullPrice = "addon-p";
        static constexpr const char* AddOnPurchaseAtDiscountedPrice = "addon-d";
        static constexpr const char* AddOnSellAtFullPrice = "addon-rf";
        static constexpr const char* AddOnSellAtRecycledPrice = "addon-r";
        static constexpr const char* AddOnLockAtFullPrice = "addon-lf";
        static constexpr const char* AddOnLockAtRecycledPrice = "addon-l";
        static constexpr const char* AddOnPurchaseEarlyUnlock = "addon-eu";
        static constexpr const char* Adjust = "adjust";
        static constexpr const char* VideoClip = "clips";
        // Per the tracker's declaration of AddCurrencyEvent, this event id with the Debug item id
        // is the one pair that call does not report.
        static constexpr const char* OfferInternal = "offers-int";
        static constexpr const char* OfferExternal = "offers-ext";
        static constexpr const char* Account = "account";
        static constexpr const char* AddOns = "addons";
        static constexpr const char* LogIn = "log-in";
        static constexpr const char* LogOut = "log-out";
        static constexpr const char* InviteFriend = "invite-friend";
        static constexpr const char* Like = "like";
        static constexpr const char* RecordingStart = "recording-start";
        static constexpr const char* RecordingStop = "recording-stop";
        static constexpr const char* Share = "share";
        static constexpr const char* VideoGalleryEnter = "gallery-enter";
        static constexpr const char* VideoGalleryExit = "gallery-exit";
        static constexpr const char* AgeGateShown = "sharing-question";
        static constexpr const char* AgeGatePassed = "sharing-enabled";
        static constexpr const char* AgeGatePrivacyPolicyClick = "privacy-policy-click";
    };
    // Item ids for internal offers, passed to AddCurrencyEvent as its item id alongside
    // OfferInternal.
    struct InternalOfferItemId {
        // Combined with OfferInternal, this id is the combination that AddCurrencyEvent leaves
        // unreported.
        static constexpr const char* Debug = "debug";
        static constexpr const char* NewsletterRegistration = "nl-s";
        static constexpr const char* PushRegistration = "push-r";
        static constexpr const char* YouTubeRegistration = "yt-s";
        static constexpr const char* FacebookLogin = "fb-login";
        static constexpr const char* FacebookLike = "fb-like";
        static constexpr const char* VKontakteSubscribe = "vk-subscribe";
        static constexpr const char* VKontakteLogin = "vk-login";
        static constexpr const char* TwitterFollow = "tw-follow";
    };
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery
