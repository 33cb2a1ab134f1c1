#pragma once

// The small exception hierarchy that stands for the platform's error kinds. Each kind
// derives from the matching std:: exception so that generic handlers still catch it, and
// from ExceptionTrace, which keeps the stack of the code that threw it.

#include "runtime/diagnostics/ExceptionTrace.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Runtime {

// Argument errors keep the name of the offending parameter beside the message.
class ArgumentException : public std::invalid_argument, public ExceptionTrace {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), m_paramName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_paramName; }

private:
    std::string m_paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName, const std::string& message = "Value cannot be null.")
        : ArgumentException(message, std::move(paramName)) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName,
                                         const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentException(message, std::move(paramName)) {}
};

class InvalidOperationException : public std::logic_error, public ExceptionTrace {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

class ObjectDisposedException : public InvalidOperationException {
public:
    explicit ObjectDisposedException(const std::string& objectName)
        : InvalidOperationException("Cannot access a disposed object. Object name: '" + objectName + "'.") {}
};

class NotSupportedException : public std::logic_error, public ExceptionTrace {
public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};

class FormatException : public std::invalid_argument, public ExceptionTrace {
public:
    explicit FormatException(const std::string& message) : std::invalid_argument(message) {}
};

class OverflowException : public std::overflow_error, public ExceptionTrace {
public:
    explicit OverflowException(const std::string& message = "Arithmetic operation resulted in an overflow.")
        : std::overflow_error(message) {}
};

class DivideByZeroException : public std::domain_error, public ExceptionTrace {
public:
    explicit DivideByZeroException(const std::string& message = "Attempted to divide by zero.")
        : std::domain_error(message) {}
};

// A value that cannot be converted to the type asked for (a stored setting of another type).
class InvalidCastException : public std::runtime_error, public ExceptionTrace {
public:
    explicit InvalidCastException(const std::string& message = "Specified cast is not valid.")
        : std::runtime_error(message) {}
};

// Work that was stopped through its cancellation token before it finished.
class OperationCanceledException : public std::runtime_error, public ExceptionTrace {
public:
    explicit OperationCanceledException(const std::string& message = "The operation was canceled.")
        : std::runtime_error(message) {}
};

// An input/output failure of the file system (an item that already exists, a folder that
// is gone). Storage code throws it with the platform's failure nested inside
// (std::throw_with_nested), as the inner error.
class IOException : public std::runtime_error, public ExceptionTrace {
public:
    explicit IOException(const std::string& message) : std::runtime_error(message) {}
};

class NotFoundException : public std::runtime_error, public ExceptionTrace {
public:
    explicit NotFoundException(const std::string& message) : std::runtime_error(message) {}
};

// A failure reported by the platform or by a component, carrying its 32-bit result code.
class PlatformException : public std::runtime_error, public ExceptionTrace {
public:
    PlatformException(int32_t hresult, const std::string& message)
        : std::runtime_error(message), m_hresult(hresult) {}
    int32_t HResult() const noexcept { return m_hresult; }

private:
    int32_t m_hresult;
};

// Result codes the platform layer reports.
namespace HResults {
inline constexpr int32_t ClassNotRegistered = static_cast<int32_t>(0x80040154); // REGDB_E_CLASSNOTREG
inline constexpr int32_t NoInterface = static_cast<int32_t>(0x80004002);        // E_NOINTERFACE
inline constexpr int32_t Fail = static_cast<int32_t>(0x80004005);               // E_FAIL
inline constexpr int32_t InvalidArg = static_cast<int32_t>(0x80070057);         // E_INVALIDARG
inline constexpr int32_t OutOfMemory = static_cast<int32_t>(0x8007000E);        // E_OUTOFMEMORY
inline constexpr int32_t IllegalMethodCall = static_cast<int32_t>(0x8000000E);  // E_ILLEGAL_METHOD_CALL
inline constexpr int32_t FileNotFound = static_cast<int32_t>(0x80070002);       // ERROR_FILE_NOT_FOUND
inline constexpr int32_t AccessDenied = static_cast<int32_t>(0x80070005);       // E_ACCESSDENIED
inline constexpr int32_t InvalidData = static_cast<int32_t>(0x8007000D);        // ERROR_INVALID_DATA
} // namespace HResults

} // namespace Runtime
