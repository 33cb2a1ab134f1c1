/*
 * Implements the framework string table over LocalizationLookup with the "Parlora/Resources/"
 * prefix, keeps the master table in a process-wide atomic shared_ptr, and passes regional queries
 * to Runtime::RegionalSettings.
 */
#include "platform/Parlora/Localization/LocalizationManager.h"

#include "platform/Parlora/Localization/LocalizationLookup.h"
#include "runtime/globalization/RegionalSettings.h"

#include <atomic>

namespace Veltrix::Parlora::Localization {

namespace {

std::atomic<std::shared_ptr<ILocalizationManager>>& Master()
{
    // Starts empty, so lookups use this table alone until a master is set; it is atomic so any
    // thread may read it while it is replaced.
    static std::atomic<std::shared_ptr<ILocalizationManager>> master;
    return master;
}

} // namespace

std::string LocalizationManager::GetString(std::string_view name)
{
    return GetStringCandidate(name).Value;
}

StringCandidate LocalizationManager::GetStringCandidate(std::string_view name)
{
    // The shared_ptr returned here lives until Resolve returns, so the master stays alive through
    // its lookup even if it is replaced meanwhile.
    return LocalizationLookup::Resolve(MasterLocalizationManager().get(), ResourceLookupPrefix, name);
}

StringCandidate LocalizationManager::RequestString(std::string_view name)
{
    return LocalizationLookup::Request(ResourceLookupPrefix, name);
}

std::shared_ptr<ILocalizationManager> LocalizationManager::MasterLocalizationManager()
{
    return Master().load();
}

void LocalizationManager::SetMasterLocalizationManager(std::shared_ptr<ILocalizationManager> master)
{
    Master().store(std::move(master));
}

Runtime::Xaml::FlowDirection LocalizationManager::FlowDirection()
{
    // An absent key reads as the empty text, and so as left to right.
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

bool LocalizationManager::IsMetric()
{
    return Runtime::RegionalSettings::IsMetric();
}

} // namespace Veltrix::Parlora::Localization
