#pragma once

#include "runtime/diagnostics/ExceptionTrace.h"

#include <stdexcept>
#include <string>

namespace Runtime::Xaml {

// Markup that cannot be loaded, or that lacks an element the code needs: a fault of the
// markup, reported with the file and the element concerned.
class XamlParseException : public std::runtime_error, public Runtime::ExceptionTrace {
public:
    explicit XamlParseException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Runtime::Xaml
