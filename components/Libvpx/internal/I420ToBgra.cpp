#include "components/Libvpx/internal/I420ToBgra.h"

#include "runtime/Exceptions.h"

#include <libyuv/convert_argb.h>

#include <string>

namespace Libvpx {

void I420ToBgra(Plane y, Plane u, Plane v, int width, int height, uint8_t* destination)
{
    // libyuv's "ARGB" is its name for 32-bit pixels 0xAARRGGBB, which are B, G, R, A in
    // memory; its I420 conversion is BT.601 studio range with alpha 255, and picks the
    // processor's vector instructions at run time.
    const int result = libyuv::I420ToARGB(y.Data, y.Stride, u.Data, u.Stride, v.Data, v.Stride,
                                          destination, width * 4, width, height);
    if (result != 0)
        throw Runtime::PlatformException(Runtime::HResults::Fail,
                                         "I420ToARGB refused a " + std::to_string(width) + "x" + std::to_string(height) +
                                             " picture");
}

} // namespace Libvpx
