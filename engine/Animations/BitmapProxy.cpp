/*
 * Formats a bitmap reference as text: an image by its URL, a video frame as animation name and
 * frame (e.g. walk:12), then position and size.
 */
#include "engine/Animations/BitmapProxy.h"

#include "runtime/Format.h"

namespace Veltrix::Core::Animations {

std::string BitmapProxy::ToString() const
{
    const std::string source = Type == BitmapProxyType::Image ? FileUri.toString().toStdString()
                                                              : AnimationName + ":" + std::to_string(FrameIndex);
    return Runtime::Format("BitmapProxy src:{0} x:{1} y:{2} w:{3} h:{4})", source, X, Y, Width, Height);
}

} // namespace Veltrix::Core::Animations
