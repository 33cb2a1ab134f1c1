/*
 * Keeps a clone of an engine element as a frame. When its pixels are asked for, it has the engine
 * draw that element into the caller's buffer on the UI thread.
 */
#include "recording/Recording/VideoFrameInfo.h"

#include "engine/Animations/AnimationElement.h"
#include "engine/Engine.h"
#include "runtime/threading/UiThread.h"

namespace Veltrix::Core::Recording {

VideoFrameInfo::VideoFrameInfo(const Animations::AnimationElement& element, int32_t durationInMiliseconds)
    : element(std::make_shared<Animations::AnimationElement>(element.Clone())), duration(durationInMiliseconds)
{
}

void VideoFrameInfo::GetFramePixelBuffer(std::span<uint8_t> buffer)
{
    Runtime::RunOnUiThread([&] { Engine::Required()->RenderFrameTo(element, buffer); });
}

} // namespace Veltrix::Core::Recording
