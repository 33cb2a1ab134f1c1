#pragma once

#include "runtime/Exceptions.h"

#include <cerrno>
#include <cstdint>
#include <exception>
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

// The errno value of a system error code; EIO for a code of another category.
inline int ErrnoOf(const std::error_code& error)
{
    return error.category() == std::system_category() || error.category() == std::generic_category() ? error.value() : EIO;
}

[[noreturn]] inline void ThrowSystemError(const std::string& what, const std::error_code& error)
{
    throw PlatformException(HResultFromErrno(ErrnoOf(error)), what + ": " + error.message());
}

// A system call that failed with `error` (an errno value): "<what>: <the system's words>".
[[noreturn]] inline void ThrowCallFailed(const std::string& what, int error)
{
    ThrowSystemError(what, std::error_code(error, std::generic_category()));
}

// Whether the system error says the disk had no room for what was written: it is full, or
// the user's quota on it is used up.
inline bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT; }

// Whether the failure, or one nested inside it, is a system error of no room on the disk:
// a PlatformException whose result code stands for one (HResultFromErrno), or a
// std::system_error with that code.
inline bool IsNoRoomFailure(const std::exception& failure)
{
    if (const auto* platform = dynamic_cast<const PlatformException*>(&failure))
        for (const int error : {ENOSPC, EDQUOT})
            if (platform->HResult() == HResultFromErrno(error))
                return true;
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure); system && IsNoRoomError(ErrnoOf(system->code())))
        return true;
    try {
        std::rethrow_if_nested(failure);
    } catch (const std::exception& inner) {
        return IsNoRoomFailure(inner);
    } catch (...) {
    }
    return false;
}

} // namespace Runtime
