#pragma once

#include <stdexcept>

namespace Veltrix::WinUtils::Utils {

// A portable service that has no platform implementation behind it.
class NotImplementedInReferenceAssembly : public std::logic_error {
public:
    NotImplementedInReferenceAssembly()
        : std::logic_error("This functionality is not implemented in the portable version of this assembly. ") {}
};

} // namespace Veltrix::WinUtils::Utils
