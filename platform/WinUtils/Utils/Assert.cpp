/*
 * Out-of-line Assert members: the fixed-message HasText and IsTrue, and TypeName, which Fail uses
 * to name the expected and the thrown exception types.
 */
#include "platform/WinUtils/Utils/Assert.h"

#include <cstdlib>
#include <memory>

namespace Veltrix::WinUtils::Utils {

void Assert::HasText(std::string_view argument, std::string_view name)
{
    if (argument.empty())
        throw Runtime::ArgumentNullException(
            std::string(name),
            Runtime::Format("Argument '{0}' cannot be null or resolve to an empty string : '{1}'", name, argument));
}

void Assert::IsTrue(bool expression)
{
    if (!expression)
        throw Runtime::ArgumentException("Assertion failed: the expression must be true");
}

std::string Assert::TypeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc and released with std::free; when demangling
    // fails, the raw mangled name from type_info is returned instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace Veltrix::WinUtils::Utils
