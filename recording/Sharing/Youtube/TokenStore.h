#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace Veltrix::Sharing::Youtube {

// What a sign-in granted: the tokens, when the access token runs out, and for which
// client and scope they were granted.
struct StoredToken {
    std::string ClientId;
    std::string Scope;
    std::string AccessToken;
    std::string RefreshToken;
    std::int64_t ExpiresAtMs = 0; // wall time, milliseconds since the Unix epoch
};

// The granted tokens of each user key, in a JSON file of their own that only the user
// may read or write (0600, also while it is being replaced). A change replaces the file
// durably (Utils::FileUtils::ReplaceFileContents). A file nested beyond the JSON limits
// of server documents counts as damaged, as does one that is not JSON: it holds nothing.
// Tokens are never logged. Any thread.
class TokenStore {
public:
    explicit TokenStore(std::filesystem::path file) : m_file(std::move(file)) {}

    // "youtube_tokens.json" in the app's local folder.
    static std::filesystem::path DefaultFile();

    // None when nothing is stored for the key or the file cannot be read.
    std::optional<StoredToken> Load(const std::string& userKey) const;
    // False when the file could not be written (logged).
    bool Save(const std::string& userKey, const StoredToken& token);
    void Erase(const std::string& userKey);

    const std::filesystem::path& File() const { return m_file; }

private:
    bool Replace(const std::string& text);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
};

} // namespace Veltrix::Sharing::Youtube
