#pragma once

#include "Encodrix/IVideoEncoder.h"
#include "runtime/activation/IInspectable.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <cstdint>
#include <memory>

namespace Veltrix::VideoEncoding {

// What activating "Veltrix.VideoEncoding.VideoEncoder" gives: the class's factory.
class IVideoEncoderFactory : public Runtime::IInspectable {
public:
    // Begins an MP4 file of width x height frames, written from the start of the stream,
    // which the encoder keeps until it is destroyed. Width and height must be positive
    // and even (H.264 stores colour at half resolution); a null stream, a bad size or
    // any library failure throws Runtime::PlatformException with a result code
    // (HResults::InvalidArg for the arguments), and no encoder is returned.
    virtual std::shared_ptr<IVideoEncoder> Create(int32_t width, int32_t height,
                                                  std::shared_ptr<Runtime::IRandomAccessStream> stream) = 0;
    // Whether the platform can encode clips: always true.
    virtual bool IsAvailable() const = 0;
};

} // namespace Veltrix::VideoEncoding
