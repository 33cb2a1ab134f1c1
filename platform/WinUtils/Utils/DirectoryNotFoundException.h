#pragma once

#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Utils {

// A folder of a path is missing. Thrown with the platform's failure nested inside
// (std::throw_with_nested) as the inner error.
class DirectoryNotFoundException : public Runtime::IOException {
public:
    explicit DirectoryNotFoundException(const std::string& message) : Runtime::IOException(message) {}
};

} // namespace Veltrix::WinUtils::Utils
