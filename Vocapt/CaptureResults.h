#pragma once

// The 32-bit result codes the capture component reports in
// DeviceStateChangedEventArgs::ErrorCode and returns for refused requests.

#include <cstdint>

namespace Vocapt::CaptureResults {

inline constexpr int32_t Ok = 0;
// No server, no source, or only the monitor of an output: there is no microphone.
inline constexpr int32_t NoMicrophone = static_cast<int32_t>(0x80004002);        // E_NOINTERFACE
inline constexpr int32_t AccessDenied = static_cast<int32_t>(0x80070005);        // E_ACCESSDENIED
// The source or the server went away while it was in use.
inline constexpr int32_t ResourcesInvalidated = static_cast<int32_t>(0x88890026); // AUDCLNT_E_RESOURCES_INVALIDATED
inline constexpr int32_t OutOfMemory = static_cast<int32_t>(0x8007000E);         // E_OUTOFMEMORY
inline constexpr int32_t Fail = static_cast<int32_t>(0x80004005);                // E_FAIL
// The server accepted the connection but did not answer in time.
inline constexpr int32_t Timeout = static_cast<int32_t>(0x800705B4);             // HRESULT_FROM_WIN32(ERROR_TIMEOUT)
// Start or stop asked in a state that does not allow it.
inline constexpr int32_t InvalidState = static_cast<int32_t>(0x8007139F);        // HRESULT_FROM_WIN32(ERROR_INVALID_STATE)

} // namespace Vocapt::CaptureResults
