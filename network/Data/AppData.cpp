/*
 * Fills in the request identity. The constructor copies the three back-end bases from the service
 * settings. Init reads the package's title and version, then compares that version with the stored
 * "appVersion" to set the first-start and update flags. ApplicationId and UsingDevelPlatform read
 * the shared AppSettings and give an empty id and false when it is null; Platform and UserAgent
 * are rebuilt on every call.
 */
#include "network/Data/AppData.h"

#include "network/Utils/ApplicationInfoHelper.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/DeviceManager.h"

namespace Veltrix::Gleamnet::Data {

using Core::ServiceSettings;

AppData::AppData()
    : m_serverUrlValue(ServiceSettings::Get(ServiceSettings::ServerUrlKey))
    , m_serverFallbackUrlValue(ServiceSettings::Get(ServiceSettings::ServerFallbackUrlKey))
    , m_developmentServerUrlValue(ServiceSettings::Get(ServiceSettings::DevelopmentServerUrlKey))
{
}

void AppData::Init()
{
    // The manifest has to be read first, because CheckUpdateState compares the stored version
    // against m_applicationVersion.
    GetApplicationDataFromManifest();
    CheckUpdateState();
    CheckApplicationPreinstalled();
}

void AppData::GetApplicationDataFromManifest()
{
    const std::string title = Utils::ApplicationInfoHelper::Title();
    const std::string version = Utils::ApplicationInfoHelper::Version();
    m_applicationName = title.empty() ? std::string(UNDEFINED_VALUE) : title;
    m_applicationVersion = version.empty() ? std::string(UNDEFINED_VERSION) : version;
}

void AppData::CheckUpdateState()
{
    if (!m_appVersionSetting.Exists())
        m_isFirstStart = true;
    if (m_appVersionSetting.Value() != m_applicationVersion) {
        m_appVersionSetting.SetValue(m_applicationVersion);
        m_isUpdateState = true;
    }
}

void AppData::CheckApplicationPreinstalled() { m_applicationPreinstalled = false; }

void AppData::SetNewsletterToken(std::string_view) {}

std::string AppData::ApplicationId() const { return m_settings ? m_settings->ApplicationId() : std::string(); }

bool AppData::UsingDevelPlatform() const { return m_settings && m_settings->DevelPlatform(); }

std::string AppData::Platform() const
{
    const auto osType = WinUtils::DeviceManager::Current()->OSType();
    std::string name = osType == WinUtils::Device::WinType::WindowsPhone ? "WindowsPhone" : "Windows";
    if (UsingDevelPlatform())
        name += "-devel";
    return name;
}

std::string AppData::UserAgent() const { return ApplicationId() + "/" + m_applicationVersion; }

} // namespace Veltrix::Gleamnet::Data
