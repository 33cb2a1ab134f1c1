#pragma once

#include "platform/Parlora/Localization/FrameworkStringKeys.h"
#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/StringCandidate.h"
#include "runtime/xaml/FlowDirection.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::Localization {

// The framework's string table: texts shared by the maker's apps (dialogs, settings,
// sharing, wardrobe, child lock), read from the package's resources under
// "Parlora/Resources/" in the user's language. A master table (the game's), when set,
// is asked first and wins when it has the text in the user's language.
//
// Lookups may run on any thread; the master is set once on the UI thread before the
// first screen is built.
class LocalizationManager {
public:
    LocalizationManager() = delete;

    static constexpr std::string_view ResourceLookupPrefix = "Parlora/Resources/";

    // The text of the key; the empty text when no table has it.
    static std::string GetString(std::string_view name);
    // The candidate GetString takes its text from.
    static StringCandidate GetStringCandidate(std::string_view name);
    // This table's own lookup, without the master.
    static StringCandidate RequestString(std::string_view name);

    static std::shared_ptr<ILocalizationManager> MasterLocalizationManager();
    static void SetMasterLocalizationManager(std::shared_ptr<ILocalizationManager> master);

    // From the key "ResourceFlowDirection": right to left only for "RightToLeft".
    static Runtime::Xaml::FlowDirection FlowDirection();
    // The current user-interface culture's language ("pt" for pt-BR) and second part
    // ("BR" for pt-BR, nullopt for "en").
    static std::string LanguageCode();
    static std::optional<std::string> CountryCode();
    // The culture of the user's regional formats ("de-AT"), which may differ from the
    // language of the texts (Runtime::RegionalSettings).
    static std::string CurrentLocale();
    // The user's region measures in metric units (Runtime::RegionalSettings).
    static bool IsMetric();

    // One property per key: GetString of the property's own name.
#define VELTRIX_STRING_PROPERTY(key) \
    static std::string key() { return GetString(#key); }
    VELTRIX_FRAMEWORK_STRING_KEYS(VELTRIX_STRING_PROPERTY)
#undef VELTRIX_STRING_PROPERTY

#define VELTRIX_STRING_KEY_NAME(key) #key,
    static constexpr std::string_view Keys[] = {VELTRIX_FRAMEWORK_STRING_KEYS(VELTRIX_STRING_KEY_NAME)};
#undef VELTRIX_STRING_KEY_NAME
};

} // namespace Veltrix::Parlora::Localization
