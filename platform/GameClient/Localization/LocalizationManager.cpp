/*
 * Serves the game's strings by forwarding every lookup, through GetStringCandidate and
 * RequestString, to LocalizationLookup under the "Resources/" prefix. The instance override and
 * the static getters share that path. Language, country and flow direction come from the same
 * helper, and the locale comes from regional settings.
 */
#include "platform/GameClient/Localization/LocalizationManager.h"

#include "platform/Parlora/Localization/LocalizationLookup.h"
#include "runtime/globalization/RegionalSettings.h"

namespace Veltrix::GameClient::Localization {

using Veltrix::Parlora::Localization::LocalizationLookup;

StringCandidate LocalizationManager::GetLocalizedString(std::string_view name)
{
    return GetStringCandidate(name);
}

std::string LocalizationManager::GetString(std::string_view name)
{
    return GetStringCandidate(name).Value;
}

StringCandidate LocalizationManager::GetStringCandidate(std::string_view name)
{
    return RequestString(name);
}

StringCandidate LocalizationManager::RequestString(std::string_view name)
{
    return LocalizationLookup::Request(ResourceLookupPrefix, name);
}

Runtime::Xaml::FlowDirection LocalizationManager::FlowDirection()
{
    // The text direction is itself a translated string, so each translation chooses its own
    // direction; LocalizationLookup parses the text.
    return LocalizationLookup::ParseFlowDirection(GetString("ResourceFlowDirection"));
}

std::string LocalizationManager::LanguageCode()
{
    return LocalizationLookup::LanguageCode();
}

std::optional<std::string> LocalizationManager::CountryCode()
{
    return LocalizationLookup::CountryCode();
}

std::string LocalizationManager::CurrentLocale()
{
    return Runtime::RegionalSettings::Culture();
}

} // namespace Veltrix::GameClient::Localization
