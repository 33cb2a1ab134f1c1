#pragma once

#include <string>
#include <string_view>

namespace Veltrix::WinUtils {

// Turns a device UDID into the user id the back end knows the device by: a reversible
// scrambling of the UDID's characters, written as URL-safe Base64. The same UDID always
// gives the same UID. This hides the UDID's form; it is no secret and proves nothing.
class UserIdConverter {
public:
    UserIdConverter() = delete;

    static std::string UdidToUid(std::string_view udid);

    // Removes every "=", maps "+" to "-" and "/" to "_", then pads with "=" to a multiple
    // of 4 characters: the standard Base64 length with the URL-safe alphabet.
    static std::string MakeSafeURL64String(std::string_view text);
};

} // namespace Veltrix::WinUtils
