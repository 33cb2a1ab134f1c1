#pragma once

#include <cstdint>

namespace Veltrix::Parlora::Events {

// The ids of the app-wide notifications on the event bus, all negative. The comment of
// each id names its payload type (read with EventData::As<T>()); "null" means the
// payload is empty.
class CommonEvents {
public:
    CommonEvents() = delete;

    // Window and application lifecycle (payload null).
    static constexpr std::int32_t WindowResizing = -10101;
    static constexpr std::int32_t WindowResized = -10102;
    static constexpr std::int32_t ApplicationLaunching = -10111;
    static constexpr std::int32_t ApplicationInitialized = -10112;
    static constexpr std::int32_t ApplicationClosing = -10113;
    static constexpr std::int32_t ApplicationActivated = -10114;
    static constexpr std::int32_t ApplicationDeactivated = -10115;
    static constexpr std::int32_t PopupClosing = -10121;
    static constexpr std::int32_t ReturnedFromSettings = -10131;

    // Main activity states (payload null).
    static constexpr std::int32_t MAIN_ACTIVITY_ON_RESUME = -1;
    static constexpr std::int32_t MAIN_ACTIVITY_ON_PAUSE = -2;
    static constexpr std::int32_t MAIN_ACTIVITY_ON_PAUSE_UNDER_SOFT_PAUSE = -7;
    static constexpr std::int32_t MAIN_ACTIVITY_ON_ACTIVITY_RESULT_AFTER_RESUME = -9;

    // Social subscriptions.
    static constexpr std::int32_t PUSH_REGISTRATION = -150;               // bool: now registered for push
    static constexpr std::int32_t NEWSLETTER_SUBSCRIPTION_PENDING = -151; // null
    static constexpr std::int32_t NEWSLETTER_SUBSCRIPTION = -152;         // bool: subscribed
    static constexpr std::int32_t YOUTUBE_SUBSCRIPTION = -153;            // bool: result of the subscription step

    // Add-ons.
    static constexpr std::int32_t ADDONS_ADDED = -300;   // std::shared_ptr<AddOn>: the new add-on
    static constexpr std::int32_t ADDONS_REMOVED = -301; // null
    static constexpr std::int32_t ADDONS_CHANGED = -302; // std::vector<AddOnChangeEvent>

    // Virtual currency: VcaBalanceChangeEvent. It does not name the currency; each
    // receiver re-reads the balance of the currency it shows.
    static constexpr std::int32_t VCA_BALANCE_CHANGED = -400;

    // Game sign-in (payload null).
    static constexpr std::int32_t GAME_SIGN_IN_FAILED = -500;
    static constexpr std::int32_t GAME_SIGN_IN_SUCCEEDED = -501;

    // Wardrobe and social login (payload null).
    static constexpr std::int32_t WARDROBE_BUY_GC_STATE_UPDATE_ITEMS = -600;
    static constexpr std::int32_t FACEBOOK_SESSION_STATE_CHANGED = -700;
};

} // namespace Veltrix::Parlora::Events
