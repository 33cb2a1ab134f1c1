#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Core {

// Back-end addresses and shared secrets: configuration, never code.
//
// Values are texts under keys (such as "ServerUrl"), looked up in this order:
//   1. the environment variable "MIMBLET_" + the key in upper case with "_" between its
//      words ("ServerFallbackUrl" -> MIMBLET_SERVER_FALLBACK_URL), for tests and CI;
//   2. "ServiceSettings.json" in the local folder (a machine's own overrides);
//   3. "Assets/ServiceSettings.json" in the package folder (what the install ships).
// Each file is one JSON object of texts; a missing file is no error, an unreadable one, one
// larger than FileUtils::ReadConfigurationFile allows, or a member that is not a text is
// logged (without its value) and skipped. An absent key
// reads as the caller's default.
//
// The package ships empty back-end addresses, so a plain install talks to no server;
// values are never logged. The files are read once, on first use; Reload reads them again.
// Thread-safe: any thread.
class ServiceSettings {
public:
    ServiceSettings() = delete;

    static constexpr std::string_view FileName = "ServiceSettings.json";

    // Keys of the back-end bases and the event signature text.
    static constexpr std::string_view ServerUrlKey = "ServerUrl";
    static constexpr std::string_view ServerFallbackUrlKey = "ServerFallbackUrl";
    static constexpr std::string_view DevelopmentServerUrlKey = "DevelopmentServerUrl";
    static constexpr std::string_view EventSignatureKey = "EventSignature";
    // The salt of the currency save-state signature (11 characters).
    static constexpr std::string_view VcaStateSaltKey = "VcaStateSalt";
    // The recipient of crash-report mails until the grid names one.
    static constexpr std::string_view CrashReportEmailAddressKey = "CrashReportEmailAddress";

    static std::optional<std::string> Find(std::string_view key);
    static std::string Get(std::string_view key, std::string_view defaultValue = {});

    // Drops what was read, so the next lookup reads the files again (tests, after they
    // moved the storage roots or wrote a file).
    static void Reload();

    // The environment variable that overrides `key`.
    static std::string EnvironmentName(std::string_view key);
};

} // namespace Veltrix::Core
