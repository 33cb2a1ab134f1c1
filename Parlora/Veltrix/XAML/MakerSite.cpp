/*
 * Joins a path onto the configured maker site, or gives none when no site is set.
 */
#include "Parlora/Veltrix/XAML/MakerSite.h"

#include "platform/Core/ServiceSettings.h"

namespace Veltrix::XAML {

std::optional<std::string> MakerSite::Page(std::string_view path)
{
    std::string site = Core::ServiceSettings::Get(Key);
    // "a//" plus "/eula/" gives "a/eula/"; a value made only of slashes counts as unset.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    if (site.empty())
        return std::nullopt;
    return site + std::string(path);
}

} // namespace Veltrix::XAML
