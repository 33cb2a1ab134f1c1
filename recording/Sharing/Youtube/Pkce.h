#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Veltrix::Sharing::Youtube {

// Proof of possession for an authorisation code (PKCE, S256) and the random texts of a
// sign-in. Any thread.
class Pkce {
public:
    Pkce() = delete;

    // `bytes` random bytes from the system's generator as unpadded URL-safe Base64;
    // 32 bytes give the 43 characters of a code verifier. std::runtime_error when the
    // generator fails.
    static std::string RandomToken(std::size_t bytes = 32);
    // The S256 challenge of a verifier: unpadded URL-safe Base64 of its SHA-256.
    static std::string Challenge(std::string_view verifier);
};

} // namespace Veltrix::Sharing::Youtube
