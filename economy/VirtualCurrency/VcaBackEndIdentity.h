#pragma once

#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// What the save-state upload tells the back end about the app: the platform name and the
// application id (which also name the upload's path) and the user agent. The app's
// back-end identity supplies them (see VcaSaveStateHelper::SetIdentitySource).
struct VcaBackEndIdentity {
    std::string Platform;
    std::string ApplicationId;
    std::string UserAgent;
};

} // namespace Veltrix::Parlora::VirtualCurrency
