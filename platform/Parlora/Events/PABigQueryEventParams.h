/*
 * Gathers the analytics texts the app framework passes to IEventTracker::AddEvent as nested groups
 * of compile-time C strings: group ids, event ids, and values for the text parameters. The text,
 * not the constant's name, is what gets recorded, so renaming a constant leaves events unchanged
 * while editing its text changes the recorded data.
 */
#pragma once

namespace Veltrix::Parlora::Events {

// The app framework's analytics vocabulary: group, event and parameter values that
// callers pass to IEventTracker::AddEvent unchanged.
struct PABigQueryEventParams {
    // Values for AddEvent's groupId; unless forceActive is set, a group that the server
    // configuration does not list as active has its events dropped.
    struct GroupId {
        static constexpr const char* GameFeature = "game-feature";
        static constexpr const char* GcClick = "gc-click";
        static constexpr const char* Minigames = "minigames";
        static constexpr const char* MinigameStart = "minigame-start";
        static constexpr const char* Settings = "settings";
        static constexpr const char* ScreenSettings = "screen-settings";
        static constexpr const char* ScreenInfo = "screen-info";
        static constexpr const char* ScreenToys = "screen-toys";
        static constexpr const char* ScreenWebsite = "screen-website";
        static constexpr const char* ScreenHowTo = "screen-how-to";
        static constexpr const char* ScreenMinigameScore = "screen-minigame-score";
    };
    // Values for AddEvent's eventId; ParloraApplicationSettings.cpp writes Settings and Change as
    // the literals "settings" and "change", so those texts must stay equal.
    struct EventId {
        static constexpr const char* Button = "button";
        static constexpr const char* Minigame = "minigame";
        static constexpr const char* MinigameEarn = "minigame-earn";
        static constexpr const char* MinigameContinue = "minigame-continue";
        static constexpr const char* ForceClose = "force-close";
        static constexpr const char* DailyReward = "daily-reward";
        static constexpr const char* GetCoins = "getcoins";
        static constexpr const char* ScreenEnter = "screen-enter";
        static constexpr const char* ScreenExit = "screen-exit";
        static constexpr const char* Change = "change";
    };
    struct ScreenId {
        static constexpr const char* InfoMenu = "screen-info-menu";
        static constexpr const char* MainScene = "main";
        static constexpr const char* Wardrobe = "wardrobe";
    };
    // ChildMode, Violence and LongerListening equal the names the settings setters report as
    // param1, so they must be kept in step.
    struct SettingName {
        static constexpr const char* ChildMode = "child-mode";
        static constexpr const char* Violence = "violence";
        static constexpr const char* LongerListening = "long-listen";
        static constexpr const char* RecordedVideos = "recorded-videos";
    };
    // Equal to the "on" and "off" that those setters send as param2.
    struct SettingValue {
        static constexpr const char* On = "on";
        static constexpr const char* Off = "off";
    };
    struct SharePlatformName {
        static constexpr const char* Unknown = "unknown";
        static constexpr const char* Facebook = "facebook";
        static constexpr const char* Twitter = "twitter";
        static constexpr const char* Youtube = "youtube";
        static constexpr const char* Email = "email";
    };
    struct ForceCloseParam {
        static constexpr const char* Close = "close";
        static constexpr const char* Restart = "restart";
        static constexpr const char* AppClose = "app-close";
    };
};

} // namespace Veltrix::Parlora::Events
