/*
 * Keeps the single VP8Decoder as a function-local static.
 */
#include "engine/Libvpx/Decoders.h"

namespace Libvpx {

Libvpx::VP8Decoder& Decoders::VP8Decoder()
{
    static Libvpx::VP8Decoder decoder;
    return decoder;
}

} // namespace Libvpx
