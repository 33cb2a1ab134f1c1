#pragma once

#include <string>

namespace Veltrix::Parlora::Addons {

class AddOnGiftExtensions {
public:
    AddOnGiftExtensions() = delete;

    // Whether the address's path has at least two segments and the next to last is the
    // gift folder ("…/gifts/<archive>").
    static bool IsGiftUri(const std::string& url);
    // The last segment of the address's path (not percent-decoded); empty when none.
    static std::string LastSegment(const std::string& url);
};

} // namespace Veltrix::Parlora::Addons
