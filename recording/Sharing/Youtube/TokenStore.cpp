#include "recording/Sharing/Youtube/TokenStore.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Veltrix::Sharing::Youtube {

namespace {

constexpr std::string_view Tag = "TokenStore";

nlohmann::json ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nlohmann::json::object();
    std::ostringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        WinUtils::Log::Logger::WarnT(Tag, "The token file is not valid and is ignored");
        return nlohmann::json::object();
    }
    return json;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

} // namespace

std::filesystem::path TokenStore::DefaultFile() { return Runtime::StorageRoots::LocalFolder() / "youtube_tokens.json"; }

std::optional<StoredToken> TokenStore::Load(const std::string& userKey) const
{
    std::lock_guard lock(m_mutex);
    const auto all = ReadAll(m_file);
    const auto entry = all.find(userKey);
    if (entry == all.end() || !entry->is_object())
        return std::nullopt;
    // Members of the wrong kind make the entry unusable, as if nothing were stored.
    const auto text = [&](const char* name, std::string& value) {
        const auto found = entry->find(name);
        if (found == entry->end())
            return true;
        if (!found->is_string())
            return false;
        value = found->get<std::string>();
        return true;
    };
    StoredToken token;
    const auto expiry = entry->find("expires_at_ms");
    if (!text("client_id", token.ClientId) || !text("scope", token.Scope) || !text("access_token", token.AccessToken)
        || !text("refresh_token", token.RefreshToken) || (expiry != entry->end() && !expiry->is_number_integer())) {
        WinUtils::Log::Logger::WarnT(Tag, "The stored grant of \"{0}\" is not valid and is ignored", userKey);
        return std::nullopt;
    }
    if (expiry != entry->end())
        token.ExpiresAtMs = expiry->get<std::int64_t>();
    if (token.AccessToken.empty() && token.RefreshToken.empty())
        return std::nullopt;
    return token;
}

bool TokenStore::Save(const std::string& userKey, const StoredToken& token)
{
    std::lock_guard lock(m_mutex);
    auto all = ReadAll(m_file);
    all[userKey] = {{"client_id", token.ClientId},
                    {"scope", token.Scope},
                    {"access_token", token.AccessToken},
                    {"refresh_token", token.RefreshToken},
                    {"expires_at_ms", token.ExpiresAtMs}};
    return Replace(all.dump());
}

void TokenStore::Erase(const std::string& userKey)
{
    std::lock_guard lock(m_mutex);
    auto all = ReadAll(m_file);
    if (all.erase(userKey) > 0)
        Replace(all.dump());
}

bool TokenStore::Replace(const std::string& text)
{
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    const std::filesystem::path temporary = m_file.string() + ".new";
    std::filesystem::remove(temporary, error);
    // Created readable by the user alone, before a byte is in it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        WinUtils::Log::Logger::ErrorT(Tag, "open of the token file failed: {0}", std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, text);
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), m_file.c_str()) != 0) {
        WinUtils::Log::Logger::ErrorT(Tag, "The token file could not be written: {0}", std::strerror(errno));
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace Veltrix::Sharing::Youtube
