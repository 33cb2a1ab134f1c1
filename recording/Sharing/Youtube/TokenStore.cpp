/*
 * Keeps every user key's tokens in one JSON object on disk, read whole and rewritten whole on each
 * change. Load, Save and Erase each hold m_mutex across their read and write, so calls on one
 * store don't lose each other's entries. ReadAll turns a missing, over-deep or non-object file
 * into an empty object, so the next Save drops whatever the damaged file held. Replace creates the
 * folder and writes with owner-only permissions, logging instead of throwing on failure.
 */
#include "recording/Sharing/Youtube/TokenStore.h"

#include "network/Utils/JsonUtils.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/SecretFiles.h"
#include "runtime/storage/StorageRoots.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Veltrix::Sharing::Youtube {

namespace {

constexpr std::string_view TokenStoreTag = "TokenStore";

nlohmann::json ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file reads as an empty store.
    if (!in)
        return nlohmann::json::object();
    std::ostringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    // Nested too deep, a damaged file would overflow the stack of whatever copies or
    // writes it (the next Save writes it out again).
    if (const auto beyond = Gleamnet::Utils::JsonUtils::CheckLimits(text)) {
        WinUtils::Log::Logger::WarnT(TokenStoreTag, "The token file is not valid and is ignored: {0}", *beyond);
        return nlohmann::json::object();
    }
    // Parsing without exceptions turns invalid text into a discarded value, which fails the object
    // check below like an array does.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        WinUtils::Log::Logger::WarnT(TokenStoreTag, "The token file is not valid and is ignored");
        return nlohmann::json::object();
    }
    return json;
}

} // namespace

std::filesystem::path TokenStore::DefaultFile() { return Runtime::StorageRoots::LocalFolder() / Runtime::SecretFiles::YoutubeTokens; }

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
    // The expiry must be an integer: a stored 1.5e12 as a float fails the entry.
    const auto expiry = entry->find("expires_at_ms");
    if (!text("client_id", token.ClientId) || !text("scope", token.Scope) || !text("access_token", token.AccessToken)
        || !text("refresh_token", token.RefreshToken) || (expiry != entry->end() && !expiry->is_number_integer())) {
        WinUtils::Log::Logger::WarnT(TokenStoreTag, "The stored grant of \"{0}\" is not valid and is ignored", userKey);
        return std::nullopt;
    }
    if (expiry != entry->end())
        token.ExpiresAtMs = expiry->get<std::int64_t>();
    // An entry with neither token, such as {}, counts as nothing stored.
    if (token.AccessToken.empty() && token.RefreshToken.empty())
        return std::nullopt;
    return token;
}

bool TokenStore::Save(const std::string& userKey, const StoredToken& token)
{
    std::lock_guard lock(m_mutex);
    auto all = ReadAll(m_file);
    // Overwrites the whole entry, writing empty strings and a zero expiry as they are.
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
    // erase returns how many members went, so an absent key writes nothing.
    if (all.erase(userKey) > 0)
        Replace(all.dump());
}

bool TokenStore::Replace(const std::string& text)
{
    try {
        std::filesystem::create_directories(m_file.parent_path());
        Veltrix::Utils::FileUtils::ReplaceFileContents(m_file, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return true;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT(TokenStoreTag, "The token file could not be written: {0}", e.what());
        return false;
    }
}

} // namespace Veltrix::Sharing::Youtube
