#include "runtime/globalization/RegionalSettings.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace Runtime {

namespace {

constexpr std::string_view CLocaleCulture = "en-US";

// The locale of one category, as the C library picks it.
std::string_view CategoryLocale(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace

std::string RegionalSettings::CultureOf(std::string_view posixLocale)
{
    const std::string_view name = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::string(CLocaleCulture);
    std::string culture(name);
    std::replace(culture.begin(), culture.end(), '_', '-');
    return culture;
}

std::string RegionalSettings::Culture()
{
    return CultureOf(CategoryLocale("LC_NUMERIC"));
}

bool RegionalSettings::IsMetric()
{
    // A locale without a region ("en") stands for its language's main region.
    const QLocale::Territory region = QLocale(QString::fromStdString(CultureOf(CategoryLocale("LC_MEASUREMENT")))).territory();
    return region != QLocale::UnitedStates && region != QLocale::Liberia && region != QLocale::Myanmar;
}

} // namespace Runtime
