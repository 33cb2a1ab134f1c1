#pragma once

#include "platform/GameClient/Localization/GameStringKeys.h"
#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/StringCandidate.h"
#include "runtime/xaml/FlowDirection.h"

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::GameClient::Localization {

using Veltrix::Parlora::Localization::StringCandidate;

// The game's string table, read from the package's resources under "Resources/". The
// main page makes an instance of it the framework table's master, so the game's
// translation of a framework key wins when it is in the user's language. It has no
// master of its own. Any thread.
class LocalizationManager : public Veltrix::Parlora::Localization::ILocalizationManager {
public:
    static constexpr std::string_view ResourceLookupPrefix = "Resources/";

    // The instance carries no state; it forwards to GetStringCandidate.
    StringCandidate GetLocalizedString(std::string_view name) override;

    static std::string GetString(std::string_view name);
    static StringCandidate GetStringCandidate(std::string_view name);
    static StringCandidate RequestString(std::string_view name);

    static Runtime::Xaml::FlowDirection FlowDirection();
    static std::string LanguageCode();
    static std::optional<std::string> CountryCode();
    // The culture of the user's regional formats (Runtime::RegionalSettings).
    static std::string CurrentLocale();

#define VELTRIX_STRING_PROPERTY(key) \
    static std::string key() { return GetString(#key); }
    VELTRIX_GAME_STRING_KEYS(VELTRIX_STRING_PROPERTY)
#undef VELTRIX_STRING_PROPERTY

#define VELTRIX_STRING_KEY_NAME(key) #key,
    static constexpr std::string_view Keys[] = {VELTRIX_GAME_STRING_KEYS(VELTRIX_STRING_KEY_NAME)};
#undef VELTRIX_STRING_KEY_NAME
};

} // namespace Veltrix::GameClient::Localization
