#pragma once

#include "platform/Parlora/Localization/StringCandidate.h"

#include <string_view>

namespace Veltrix::Parlora::Localization {

// A string table that another table can ask first (its master).
class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual StringCandidate GetLocalizedString(std::string_view name) = 0;
};

} // namespace Veltrix::Parlora::Localization
