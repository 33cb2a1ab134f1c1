#pragma once

#include "engine/AnimationIndexReader.h"
#include "platform/PCL/Display/Size.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Veltrix::Core {

namespace Animations {
class AnimationBase;
class AnimationElement;
} // namespace Animations

namespace Sound {
class Listener;
}

// The character engine: the frame source (the character video and its index), the 10
// frames-per-second loop that plays animations with their sounds, and the frame events
// the clip recorder follows. UI thread unless a member says otherwise.
class IEngine {
public:
    // A frame's element as the events and LastRenderedElement hand it out: a copy made for
    // that frame (the engine never changes it afterwards).
    using ElementPtr = std::shared_ptr<Animations::AnimationElement>;
    using FrameEvent = boost::signals2::signal<void(IEngine& sender, const ElementPtr& element)>;

    virtual ~IEngine() = default;

    // The decoded frame size in pixels; 0 before set-up.
    virtual int32_t VideoWidth() const = 0;
    virtual int32_t VideoHeight() const = 0;
    // The logical scene the character is drawn in (320 x 480 unless set).
    virtual int32_t SceneWidth() const = 0;
    virtual void SetSceneWidth(int32_t value) = 0;
    virtual int32_t SceneHeight() const = 0;
    virtual void SetSceneHeight(int32_t value) = 0;
    // The scene pixels cut from each side when the scene fills the screen's height.
    virtual int32_t SceneXOffset() const = 0;
    // (videoWidth / sceneWidth, videoHeight / sceneHeight).
    virtual PlatformPCL::Display::Size SceneSpaceToVideoSpaceRatio() const = 0;
    // The element of the last frame shown; null before the first.
    virtual ElementPtr LastRenderedElement() const = 0;

    // Frames per second.
    virtual int32_t GetFPS() const = 0;
    // The microphone listener created at set-up; null before.
    virtual std::shared_ptr<Sound::Listener> DefaultListener() const = 0;
    // Any thread.
    virtual std::shared_ptr<Animations::AnimationBase> CurrentAnimation() const = 0;
    // The animation that was current when the engine last stopped. Any thread.
    virtual std::shared_ptr<Animations::AnimationBase> StoppedAnimation() const = 0;

    // Every animation of the index by name.
    virtual const AnimationDescriptionMap& GetAnimationDescriptions() const = 0;
    // The description of `name`, or null when the index has none.
    virtual std::shared_ptr<Animations::VideoAnimationDescription> GetAnimationDescription(const std::string& name) const = 0;
    // What stands in for `missingName`, which the index lacks (a damaged index): the first
    // animation of the video, of which an animation shows only the first frame; null when
    // the index has none. Each missing name is logged once. Any thread.
    virtual std::shared_ptr<Animations::VideoAnimationDescription> StandInFor(const std::string& missingName) = 0;

    // The first call initialises the listener and starts it unless the engine is stopped;
    // later calls do nothing.
    virtual QCoro::Task<> InitializeListenerAsync() = 0;
    // The current animation or an auxiliary one wants the microphone listener off. Any thread.
    virtual bool ShouldKillListener() const = 0;

    // Requests `animation` as the main animation, or as an auxiliary one laid over it;
    // false when refused. Any thread.
    virtual bool PlayAnimation(const std::shared_ptr<Animations::AnimationBase>& animation, bool aux) = 0;
    // Ends `animation` on the next tick; false when it is neither current nor playing as
    // an auxiliary animation. Any thread.
    virtual bool EndAnimation(const std::shared_ptr<Animations::AnimationBase>& animation) = 0;
    // A uniformly drawn integer from min to max, both included (min when max < min). Any thread.
    virtual int32_t Rand(int32_t min, int32_t max) = 0;

    // Stream frame `frameIndex` (as frame references number it) of `animationName`, 4 bytes
    // per pixel B, G, R, A, rows top first. Any thread: decoder calls are serialised.
    virtual std::vector<uint8_t> DecodeFrame(const std::string& animationName, int32_t frameIndex) = 0;
    // The same into `target` (video width x height, 32 bits per pixel).
    virtual void DecodeFrame(const std::string& animationName, int32_t frameIndex, QImage& target) = 0;
    // The same into a buffer of at least video width x height pixels.
    virtual void DecodeFrame(const std::string& animationName, int32_t frameIndex, std::span<uint32_t> buffer) = 0;
    // Shows the frame on screen.
    virtual void RenderFrame(const std::string& animationName, int32_t frameIndex) = 0;
    // Draws `element` (video frame and overlays) off screen into `output`, 4 bytes per
    // pixel at the video size; nothing without an element, bitmaps or output.
    virtual void RenderFrameTo(const ElementPtr& element, std::span<uint8_t> output) = 0;
    // Shows `element` on screen.
    virtual void RenderFrame(const ElementPtr& element) = 0;
    // Shows a picture of video width x height pixels (4 bytes each, B, G, R, A, rows top
    // first) on screen instead of a frame; a shorter buffer fills the top rows only.
    virtual void RenderVideoFrameFromByteArray(std::span<const uint8_t> pixels) = 0;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;

    // Raised on the UI thread for every frame played, then FrameSkipped for a frame
    // advanced but not shown, or FrameRendered for a frame shown.
    FrameEvent FrameIncreased;
    FrameEvent FrameRendered;
    FrameEvent FrameSkipped;
};

} // namespace Veltrix::Core
