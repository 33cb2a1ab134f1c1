#include "Encodrix/Encodrix.Native/VideoEncoderFactory.h"

#include "Encodrix/Encodrix.Native/VideoEncoder.h"
#include "runtime/ffmpeg/FfmpegLog.h"

#include <cstring>

namespace Veltrix::VideoEncoding {

std::shared_ptr<IVideoEncoder> VideoEncoderFactory::Create(int32_t width, int32_t height,
                                                           std::shared_ptr<Runtime::IRandomAccessStream> stream)
{
    // Before the first codec opens: what FFmpeg says goes into the app's log.
    Runtime::Media::FfmpegLog::Install();
    return std::make_shared<VideoEncoder>(width, height, std::move(stream));
}

} // namespace Veltrix::VideoEncoding

// The library's one exported symbol: activation by class name.
extern "C" __attribute__((visibility("default"))) bool MimbletActivateInstance(
    const char* className, std::shared_ptr<Runtime::IInspectable>* instance)
{
    using Veltrix::VideoEncoding::VideoEncoderFactory;
    if (!className || !instance || std::strcmp(className, VideoEncoderFactory::kClassName) != 0)
        return false;
    *instance = std::make_shared<VideoEncoderFactory>();
    return true;
}
