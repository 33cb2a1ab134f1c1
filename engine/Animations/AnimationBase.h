#pragma once

#include "engine/Animations/AnimationElement.h"
#include "engine/Animations/AnimationPriority.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {
class AddOn;
}

namespace Veltrix::Core::Animations {

class Effect;
class IAnimationDescription;

// Base of every character animation: a list of frames the engine plays one by one, calling
// the hooks on the UI thread (OnRefuse on the requester's thread): OnEntry on the first
// played frame, OnPreCycle/OnCycle around each frame, OnFinished when the last frame has
// played, OnExit when the animation leaves (after OnFinished, or early), OnRefuse when a
// request is turned down. Each animation is a class of its own, so that the same animation
// means the same class. Requested through the engine, so held by std::shared_ptr.
class AnimationBase : public std::enable_shared_from_this<AnimationBase> {
public:
    using SoundInstance = AnimationElement::SoundInstance;

    explicit AnimationBase(std::string name) : name(std::move(name)) {}
    virtual ~AnimationBase() = default;

    AnimationBase(const AnimationBase&) = delete;
    AnimationBase& operator=(const AnimationBase&) = delete;

    // The index name the frames were last added from.
    const std::string& Name() const { return name; }
    // True from OnEntry until OnFinished or OnExit.
    bool Started() const { return started; }
    // True after OnFinished.
    bool Ended() const { return ended; }

    virtual void OnEntry();
    virtual void OnFinished();
    virtual void OnExit();
    virtual void OnRefuse();
    virtual void OnPreCycle(int32_t frame);
    virtual void OnCycle(int32_t frame);
    // Requests this animation as the main one; false when the engine refuses it.
    virtual bool PlayAnimation();
    // Asks the engine to end this animation, once, while it is started.
    virtual void Quit();

    // Requests this animation laid over the main one.
    bool PlayAsAuxAnimation();

    // Appends frames from..to (inclusive; counting down when from > to) of index animation
    // `animationName`, with the worn add-ons laid over them; from < 0 means 0, to < 0 or
    // past the end means the last frame. With soundsFromIndex, the index's sounds go on the
    // frames they name. A name the index lacks gets the first frame of the engine's stand-in
    // (IEngine::StandInFor), without sounds; nothing when the index is empty.
    void AddImagesFromAnimation(const std::string& animationName, int32_t from = -1, int32_t to = -1,
                                bool soundsFromIndex = true, bool recordable = true);
    void AddImagesFromAnimationNTimes(const std::string& animationName, int32_t frame, int32_t n);
    void AddLastImageFromAnimationNTimes(const std::string& animationName, int32_t n);
    // One frame per image file.
    void AddImages(const std::vector<QUrl>& uris);

    // ArgumentOutOfRangeException past the last frame.
    void SetSound(const std::string& soundName, int32_t frame);
    void SetEffect(std::shared_ptr<Animations::Effect> effect, int32_t frame);
    // Stops all sounds and gives the frame to be shown next (the pending jump, else the
    // current frame) the new sound.
    void ReplaceSound(const std::string& soundName);
    // The engine moves to `frame` before the next frame.
    void JumpToFrame(int32_t frame, bool stopSounds);
    void StopAllSounds();
    static void StopLoopedSound(const SoundInstance& instance);
    // Lets a looping sound leave its loop and play to its end.
    static void StopSoundLooping(const SoundInstance& instance);
    // StopLoopedSound after `delay`; runs on the caller's thread.
    static QCoro::Task<> StopSoundWithDelay(SoundInstance instance, std::chrono::milliseconds delay);
    void Freeze();
    void Thaw() { frozen = false; }

    std::vector<AnimationElement>& AnimationElements() { return animationElements; }
    const std::vector<AnimationElement>& AnimationElements() const { return animationElements; }
    AnimationElement& AnimationElementAt(int32_t index) { return animationElements.at(static_cast<size_t>(index)); }
    int32_t FrameCount() const { return static_cast<int32_t>(animationElements.size()); }
    int32_t LastFrame() const { return FrameCount() - 1; }
    // The frame being shown; null past the end.
    AnimationElement* CurrentAnimationElement();
    // The frames that have a sound, and the first of them (-1 for none).
    std::vector<int32_t> SoundOffsets() const;
    int32_t SoundOffset() const;

    int32_t CurrentFrame() const { return currentFrame; }
    // The engine moves the frame on as it plays and jumps.
    void SetCurrentFrame(int32_t frame) { currentFrame = frame; }
    // Frames this animation must have played before one of its own class may replace it.
    int32_t InteruptionBorder() const { return interuptionBorder; }
    void SetInteruptionBorder(int32_t value) { interuptionBorder = value; }
    // Index animation whose add-on frames serve when an add-on has none for this one.
    const std::string& FallbackAnimationName() const { return fallbackAnimationName; }
    void SetFallbackAnimationName(std::string value) { fallbackAnimationName = std::move(value); }
    bool DontShowAddOns() const { return dontShowAddOns; }
    void SetDontShowAddOns(bool value) { dontShowAddOns = value; }
    // An add-on this animation always wears.
    const std::shared_ptr<Parlora::Addons::AddOn>& AnimationAddOn() const { return animationAddOn; }
    void SetAnimationAddOn(std::shared_ptr<Parlora::Addons::AddOn> value) { animationAddOn = std::move(value); }
    // The microphone listener must stop while this plays.
    bool KillListener() const { return killListener; }
    void SetKillListener(bool value) { killListener = value; }
    bool Frozen() const { return frozen; }
    bool IsRecordable() const { return isRecordable; }
    void SetIsRecordable(bool value) { isRecordable = value; }
    float TotalTime() const { return totalTime; }
    void SetTotalTime(float value) { totalTime = value; }

    // Pending jump target; -1 for none.
    int32_t JumpFrame = -1;
    bool StopSoundsOnJump = false;
    // Set by Quit, which may run on the capture thread while the UI thread's tick reads it.
    std::atomic<bool> HasQuit = false;
    // The frame being advanced will not be drawn.
    bool Skip = false;
    int32_t Priority = AnimationPriority::NORMAL;

    boost::signals2::signal<void(AnimationBase& sender)> Refuse;
    boost::signals2::signal<void(AnimationBase& sender)> Entry;
    boost::signals2::signal<void(AnimationBase& sender)> Finished;
    boost::signals2::signal<void(AnimationBase& sender)> Exit;

protected:
    std::vector<AnimationElement> animationElements;
    std::string name;
    std::string fallbackAnimationName;
    std::atomic<bool> started = false;   // read by Quit on any thread
    bool ended = false;
    float totalTime = 0;
    int32_t currentFrame = 0;
    int32_t interuptionBorder = 2;
    bool dontShowAddOns = false;
    std::shared_ptr<Parlora::Addons::AddOn> animationAddOn;
    bool killListener = true;
    bool frozen = false;
    bool isRecordable = false;

private:
    void AddFrames(const IAnimationDescription& description, int32_t from, int32_t to, bool recordable);
};

} // namespace Veltrix::Core::Animations
