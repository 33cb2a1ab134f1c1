#pragma once

#include <cstdint>
#include <string>

namespace Veltrix::Utils {

// Counts shown to the user (currency amounts) in the current language.
class NumberFormatter {
public:
    NumberFormatter() = delete;

    // Group separators and no decimals in the current user-interface culture
    // ("1,234,567" in en-US, "1.234.567" in de-DE); plain digits for Arabic.
    static std::string Format(std::int32_t value);
};

} // namespace Veltrix::Utils
