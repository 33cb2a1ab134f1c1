/*
 * The activatable factory: Create installs FFmpeg logging, then returns a new encoder over the
 * given stream.
 */
#pragma once

#include "Encodrix/IVideoEncoderFactory.h"

namespace Veltrix::VideoEncoding {

// The activatable class "Veltrix.VideoEncoding.VideoEncoder": creates encoders.
class VideoEncoderFactory final : public IVideoEncoderFactory {
public:
    // MimbletActivateInstance compares names against this with strcmp; any other name activates
    // nothing.
    static constexpr const char* kClassName = "Veltrix.VideoEncoding.VideoEncoder";

    std::shared_ptr<IVideoEncoder> Create(int32_t width, int32_t height,
                                          std::shared_ptr<Runtime::IRandomAccessStream> stream) override;
    bool IsAvailable() const override { return true; }
};

} // namespace Veltrix::VideoEncoding
