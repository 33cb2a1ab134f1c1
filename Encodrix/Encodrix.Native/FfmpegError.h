#pragma once

#include <cstdint>

namespace Veltrix::VideoEncoding {

// The result code that stands for an FFmpeg error (an AVERROR value).
int32_t ResultCodeOf(int averror);

// Throws Runtime::PlatformException "call: FFmpeg's text" with the mapped result code.
[[noreturn]] void ThrowFfmpegError(const char* call, int averror);

// Returns a non-negative FFmpeg result unchanged; throws for an error.
inline int CheckFfmpeg(const char* call, int result)
{
    if (result < 0)
        ThrowFfmpegError(call, result);
    return result;
}

} // namespace Veltrix::VideoEncoding
