#pragma once

#include "runtime/Exceptions.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

namespace Runtime {

// The platform's result code for a system error: the HRESULT_FROM_WIN32 shape over errno,
// with the two codes callers test for mapped to their platform values.
inline int32_t HResultFromErrno(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return HResults::FileNotFound;
    if (error == EACCES || error == EPERM)
        return HResults::AccessDenied;
    return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

[[noreturn]] inline void ThrowSystemError(const std::string& what, const std::error_code& error)
{
    const int code = error.category() == std::system_category() || error.category() == std::generic_category()
                         ? error.value()
                         : EIO;
    throw PlatformException(HResultFromErrno(code), what + ": " + error.message());
}

} // namespace Runtime
