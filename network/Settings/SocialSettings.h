#pragma once

#include <string>

namespace Veltrix::Gleamnet::Settings {

// The social networks' app ids: configuration, filled by the app.
struct SocialSettings {
    std::string FacebookAppId;
    std::string SinaWeiboAppId;
};

} // namespace Veltrix::Gleamnet::Settings
