/*
 * Hashes text with OpenSSL's one-shot EVP_Digest using SHA-1 and writes the digest out as
 * lower-case hexadecimal.
 */
#include "platform/WinUtils/Utils/CryptoUtils.h"

#include "runtime/Exceptions.h"

#include <openssl/evp.h>

namespace Veltrix::WinUtils::Utils {

std::string CryptoUtils::Sha1(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_sha1(), nullptr) != 1)
        throw Runtime::PlatformException(Runtime::HResults::Fail, "EVP_Digest: SHA-1 failed");
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digestLength);
    // Each byte becomes two digits, high nibble first: 0xA7 gives "a7", so a 20-byte digest gives
    // 40 characters.
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0x0F];
    }
    return hex;
}

} // namespace Veltrix::WinUtils::Utils
