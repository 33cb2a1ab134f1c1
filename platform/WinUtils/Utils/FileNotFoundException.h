#pragma once

#include "runtime/Exceptions.h"

namespace Veltrix::WinUtils::Utils {

// A file or folder that storage expected to find is gone. Thrown with the platform's
// failure nested inside (std::throw_with_nested) as the inner error.
class FileNotFoundException : public Runtime::IOException {
public:
    explicit FileNotFoundException(const std::string& message) : Runtime::IOException(message) {}
};

} // namespace Veltrix::WinUtils::Utils
