/*
 * Reads the client-secrets JSON. Parse takes the "installed" object, or "web" when there is none.
 * It requires four non-empty string members, and both addresses must pass IsWebPageAddress;
 * anything else throws invalid_argument. Load resolves app addresses to a path, reads the file and
 * turns a missing file or any exception into nullopt with one log line.
 */
#include "recording/Sharing/Youtube/ClientSecrets.h"

#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/storage/StorageAddress.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>

namespace Veltrix::Sharing::Youtube {

namespace {

constexpr std::string_view ClientSecretsTag = "ClientSecrets";

std::string Member(const nlohmann::json& client, const char* name)
{
    const auto found = client.find(name);
    // A missing, non-string or empty member all throw alike, and the message names the key, never
    // a value.
    if (found == client.end() || !found->is_string() || found->get<std::string>().empty())
        throw std::invalid_argument(std::string("The client secrets lack \"") + name + "\"");
    return found->get<std::string>();
}

} // namespace

ClientSecrets ClientSecrets::Parse(std::string_view json)
{
    // With exceptions off, malformed JSON gives a discarded value that is not an object, so the
    // check below refuses it.
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (!root.is_object())
        throw std::invalid_argument("The client secrets are not a JSON object");
    const auto installed = root.find("installed");
    // "installed" wins when both are present. If "installed" exists but is not an object, "web" is
    // not tried and parsing fails.
    const auto client = installed != root.end() ? installed : root.find("web");
    if (client == root.end() || !client->is_object())
        throw std::invalid_argument("The client secrets hold no \"installed\" object");
    // Aggregate order is ClientId, ClientSecret, AuthUri, TokenUri, so the member names here must
    // stay in that order.
    ClientSecrets secrets{Member(*client, "client_id"), Member(*client, "client_secret"), Member(*client, "auth_uri"),
                          Member(*client, "token_uri")};
    for (const std::string* address : {&secrets.AuthUri, &secrets.TokenUri})
        if (!WinUtils::Web::Url::IsWebPageAddress(*address))
            throw std::invalid_argument("The client secrets name an address that is not http or https");
    return secrets;
}

std::optional<ClientSecrets> ClientSecrets::Load(const std::string& address)
{
    try {
        const std::filesystem::path file =
            Runtime::StorageAddress::IsAppAddress(address) ? Runtime::StorageAddress::ToPath(address) : std::filesystem::path(address);
        const std::optional<std::string> text = Utils::FileUtils::ReadConfigurationFile(file);
        if (!text) {
            WinUtils::Log::Logger::WarnT(ClientSecretsTag, "No client secrets at {0}: uploads are not offered", address);
            return std::nullopt;
        }
        return Parse(*text);
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT(ClientSecretsTag, e, "The client secrets at {0} cannot be used", address);
        return std::nullopt;
    }
}

} // namespace Veltrix::Sharing::Youtube
