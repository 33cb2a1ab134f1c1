#pragma once

#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/StringCandidate.h"
#include "runtime/xaml/FlowDirection.h"

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Parlora::Localization {

// The lookup rules that both string tables share, over the app's resource map and the
// current language list (Runtime::ResourceMap, Runtime::ResourceContext). Any thread.
class LocalizationLookup {
public:
    LocalizationLookup() = delete;

    // The table's own lookup of prefix + name, with the language match of the result.
    static StringCandidate Request(std::string_view prefix, std::string_view name);
    // The master's candidate when it matches the user's language, else Request's.
    static StringCandidate Resolve(ILocalizationManager* master, std::string_view prefix, std::string_view name);

    // "RightToLeft" (exact case) is right to left; any other text left to right.
    static Runtime::Xaml::FlowDirection ParseFlowDirection(std::string_view text);

    // The current user-interface culture: the first language the texts follow.
    static std::string CurrentUiCulture();
    // The culture's name up to its first "-" ("pt" for "pt-BR").
    static std::string LanguageCode();
    // The second "-"-separated part of the name ("BR" for "pt-BR", "Hans" for
    // "zh-Hans-CN"); nullopt for a name of one part.
    static std::optional<std::string> CountryCode();
};

} // namespace Veltrix::Parlora::Localization
