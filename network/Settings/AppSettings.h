#pragma once

#include <string>

namespace Veltrix::Gleamnet::Settings {

// What the app hands the network library at start-up: its back-end application id and
// whether this is a development build. Set once by the app context before any request;
// read-only afterwards.
class AppSettings {
public:
    const std::string& ApplicationId() const { return m_applicationId; }
    void SetApplicationId(std::string value) { m_applicationId = std::move(value); }
    bool DevelPlatform() const { return m_develPlatform; }
    void SetDevelPlatform(bool value) { m_develPlatform = value; }

private:
    std::string m_applicationId;
    bool m_develPlatform = false;
};

} // namespace Veltrix::Gleamnet::Settings
