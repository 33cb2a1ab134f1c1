/*
 * Makes a sign-in's random verifier and its S256 challenge with OpenSSL: RAND_bytes for the
 * randomness, SHA-256 for the hash, and unpadded URL-safe Base64 for both results.
 */
#include "recording/Sharing/Youtube/Pkce.h"

#include "platform/Utils/Base64.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Veltrix::Sharing::Youtube {

std::string Pkce::RandomToken(std::size_t bytes)
{
    std::vector<std::uint8_t> random(bytes);
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return Utils::Base64::EncodeWebSafe(random, false);
}

std::string Pkce::Challenge(std::string_view verifier)
{
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
    // Hashes the verifier's characters as raw bytes; the 32-byte digest encodes to 43 characters.
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return Utils::Base64::EncodeWebSafe(digest, false);
}

} // namespace Veltrix::Sharing::Youtube
