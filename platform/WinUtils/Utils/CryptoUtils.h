#pragma once

#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Utils {

class CryptoUtils {
public:
    // SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
    static std::string Sha1(std::string_view text);
};

} // namespace Veltrix::WinUtils::Utils
