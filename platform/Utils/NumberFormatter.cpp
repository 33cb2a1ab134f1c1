/*
 * Formats a 32-bit count for display in the current interface culture, with Arabic handled apart
 * as plain digits.
 */
#include "platform/Utils/NumberFormatter.h"

#include "platform/Parlora/Localization/LocalizationLookup.h"
#include "platform/Parlora/Localization/LocalizationManager.h"

#include <QLocale>
#include <QString>

#include <algorithm>

namespace Veltrix::Utils {

using Veltrix::Parlora::Localization::LocalizationManager;

std::string NumberFormatter::Format(std::int32_t value)
{
    if (LocalizationManager::LanguageCode() == "ar") {
        // std::to_string yields only digits and, for a negative value, a leading minus sign, which
        // stays.
        std::string text = std::to_string(value);
        std::erase(text, ',');
        std::erase(text, '.');
        return text;
    }
    const QLocale culture(QString::fromStdString(Parlora::Localization::LocalizationLookup::CurrentUiCulture()));
    // QLocale::toString on an integer adds that culture's group separators.
    return culture.toString(value).toStdString();
}

} // namespace Veltrix::Utils
