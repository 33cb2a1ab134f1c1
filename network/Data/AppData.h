#pragma once

#include "network/Settings/AppSettings.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Data {

// The identity every back-end request carries: application id and version, platform
// name, user agent, the three back-end bases, and whether this start is the first one or
// the first after an update.
//
// The bases come from the service settings (Veltrix::Core::ServiceSettings: "ServerUrl",
// "ServerFallbackUrl", "DevelopmentServerUrl"), read when the object is made; they are
// empty unless configured, and a request to an empty base fails without sending anything.
//
// The app context sets Settings and calls Init once, on the UI thread, before any request;
// afterwards the object is only read, from any thread.
class AppData {
public:
    static constexpr std::string_view UNDEFINED_VALUE = "Undefined";
    static constexpr std::string_view UNDEFINED_VERSION = "1.0.0.0";

    AppData();

    // Reads the package manifest, then decides the first-start and update flags (storing
    // the current version under "appVersion").
    void Init();

    std::string ApplicationId() const;
    const std::string& ApplicationName() const { return m_applicationName; }
    const std::string& ApplicationVersion() const { return m_applicationVersion; }
    bool ApplicationPreinstalled() const { return m_applicationPreinstalled; }
    const std::string& NewsletterSubscriptionToken() const { return m_newsletterSubscriptionToken; }
    // Accepted and not kept.
    void SetNewsletterToken(std::string_view token);
    bool IsFirstStart() const { return m_isFirstStart; }
    bool IsUpdateState() const { return m_isUpdateState; }

    const std::shared_ptr<Settings::AppSettings>& Settings() const { return m_settings; }
    void SetSettings(std::shared_ptr<Settings::AppSettings> settings) { m_settings = std::move(settings); }

    const std::string& ServerUrl() const { return m_serverUrlValue; }
    const std::string& ServerFallbackUrl() const { return m_serverFallbackUrlValue; }
    const std::string& DevelopmentServerUrl() const { return m_developmentServerUrlValue; }

    bool UsingDevelPlatform() const;
    // "WindowsPhone" or "Windows" after the device's OS type, with "-devel" on the
    // development platform; names the platform in back-end paths.
    std::string Platform() const;
    // ApplicationId "/" ApplicationVersion.
    std::string UserAgent() const;

private:
    void GetApplicationDataFromManifest();
    void CheckUpdateState();
    void CheckApplicationPreinstalled();

    std::string m_serverUrlValue;
    std::string m_serverFallbackUrlValue;
    std::string m_developmentServerUrlValue;
    WinUtils::Storage::IsolatedStorageProperty<bool> m_eulaConfirmedSetting{"eulaConfirmed", false};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> m_appVersionSetting{"appVersion", std::nullopt};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> m_appTokenSetting{"appToken", std::nullopt};
    std::string m_applicationName{UNDEFINED_VALUE};
    bool m_applicationPreinstalled = false;
    std::string m_applicationVersion{UNDEFINED_VERSION};
    std::string m_newsletterSubscriptionToken;
    bool m_isFirstStart = false;
    bool m_isUpdateState = false;
    std::shared_ptr<Settings::AppSettings> m_settings = std::make_shared<Settings::AppSettings>();
};

} // namespace Veltrix::Gleamnet::Data
