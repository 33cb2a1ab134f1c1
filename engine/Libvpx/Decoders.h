#pragma once

#include "engine/Libvpx/VP8Decoder.h"

namespace Libvpx {

// The process-wide decoder handles.
class Decoders {
public:
    // The one VP8 decoder, created on first use (thread-safe); a failed creation is retried
    // on the next call.
    static Libvpx::VP8Decoder& VP8Decoder();
};

} // namespace Libvpx
