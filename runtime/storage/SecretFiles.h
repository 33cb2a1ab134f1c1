#pragma once

#include <array>
#include <string_view>

namespace Runtime {

// The files in the local folder that hold the user's credentials (sign-in tokens). They
// never leave the machine: whatever copies the local folder elsewhere (the debug dump)
// leaves every one of them out. A new credential file gets its name here.
class SecretFiles {
public:
    static constexpr std::string_view FacebookToken = "facebook_token.json";
    static constexpr std::string_view YoutubeTokens = "youtube_tokens.json";

    // Every name above, relative to the local folder.
    static constexpr std::array<std::string_view, 2> All {FacebookToken, YoutubeTokens};

    SecretFiles() = delete;
};

} // namespace Runtime
