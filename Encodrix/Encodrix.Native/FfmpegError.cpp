/*
 * Maps FFmpeg error codes to the runtime's result codes and throws them with FFmpeg's own
 * description of the error.
 */
#include "Encodrix/Encodrix.Native/FfmpegError.h"

#include "runtime/Exceptions.h"

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace Veltrix::VideoEncoding {

// Out of memory and bad arguments keep their meaning; any other error becomes Fail.
int32_t ResultCodeOf(int averror)
{
    using namespace Runtime::HResults;
    if (averror == AVERROR(ENOMEM))
        return OutOfMemory;
    if (averror == AVERROR(EINVAL) || averror == AVERROR(ERANGE))
        return InvalidArg;
    return Fail;
}

void ThrowFfmpegError(const char* call, int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    throw Runtime::PlatformException(ResultCodeOf(averror), std::string(call) + ": " + text);
}

} // namespace Veltrix::VideoEncoding
