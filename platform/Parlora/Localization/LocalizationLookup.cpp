/*
 * Looks up prefixed names in the resource map for the user's languages, grades the translation
 * against the first language, lets a master table answer first, and splits the first language tag
 * at its dashes.
 */
#include "platform/Parlora/Localization/LocalizationLookup.h"

#include "runtime/globalization/ResourceContext.h"
#include "runtime/globalization/ResourceMap.h"

#include <QString>

namespace Veltrix::Parlora::Localization {

namespace {

// QString lower-cases non-ASCII letters as well, so tags compare without regard to case.
std::string Lower(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// substr clamps its length, so a start longer than text compares unequal instead of throwing.
bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

} // namespace

StringCandidate LocalizationLookup::Request(std::string_view prefix, std::string_view name)
{
    const auto languages = Runtime::ResourceContext::Languages();
    std::string fullName(prefix);
    fullName += name;
    const auto found = Runtime::ResourceMap::Current()->Lookup(fullName, languages);

    StringCandidate candidate;
    if (!found)
        return candidate;
    candidate.Value = found->Value;
    // With no language to match against, the text comes back with IsValidMatch false and Language
    // unset.
    if (languages.empty())
        return candidate;
    // A translation in a more general or more specific form of the first language is
    // a match; the fallback to another language is not.
    const std::string first = Lower(languages.front());
    const std::string language = Lower(found->Language);
    candidate.Language = language;
    // Example: first "en-US" and found "en" compare as "en-us" and "en"; the second test holds, so
    // it matches, while a found "de" fails both.
    candidate.IsValidMatch = StartsWith(language, first) || StartsWith(first, language);
    return candidate;
}

StringCandidate LocalizationLookup::Resolve(ILocalizationManager* master, std::string_view prefix,
                                            std::string_view name)
{
    if (master) {
        StringCandidate fromMaster = master->GetLocalizedString(name);
        if (fromMaster.IsValidMatch)
            return fromMaster;
    }
    return Request(prefix, name);
}

Runtime::Xaml::FlowDirection LocalizationLookup::ParseFlowDirection(std::string_view text)
{
    return text == "RightToLeft" ? Runtime::Xaml::FlowDirection::RightToLeft : Runtime::Xaml::FlowDirection::LeftToRight;
}

std::string LocalizationLookup::CurrentUiCulture()
{
    return Runtime::ResourceContext::Languages().front();
}

std::string LocalizationLookup::LanguageCode()
{
    const std::string culture = CurrentUiCulture();
    return culture.substr(0, culture.find('-'));
}

std::optional<std::string> LocalizationLookup::CountryCode()
{
    const std::string culture = CurrentUiCulture();
    const auto first = culture.find('-');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = culture.find('-', first + 1);
    // For "zh-Hans-CN", first is 2 and second 7, so substr(3, 4) gives "Hans"; with no second dash
    // the rest of the tag is taken.
    return culture.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace Veltrix::Parlora::Localization
