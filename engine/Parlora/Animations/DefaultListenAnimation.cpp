/*
 * Plays the listening pose made from the speech animation's listen frames and holds it on frame 0
 * every cycle, adding each cycle's milliseconds to listenTime. On exit it gives that time back to
 * the recorder, then tells the speech animation to reset boredom and that listening finished. The
 * weak reference to the listener that started it is read and written only under listenerLock.
 */
#include "engine/Parlora/Animations/DefaultListenAnimation.h"

#include "engine/Engine.h"
#include "recording/Recorder.h"

namespace Veltrix::Parlora::Animations {

// RequiredSpeechAnimation throws before the base reads the listen image name; the member is moved
// from `speech` only after the base is built.
DefaultListenAnimation::DefaultListenAnimation(std::shared_ptr<ISpeechAnimation> speech)
    : AnimationBase(RequiredSpeechAnimation(speech)->ListenAnimationImage()), speechAnimation(std::move(speech))
{
    Priority = Core::Animations::AnimationPriority::NORMAL_LOW;
    killListener = false;
    // Unlike the talk animation, it does not make the engine's listener deaf, so the speech that
    // started it keeps reaching the detector.
    isRecordable = false;
}

void DefaultListenAnimation::OnEntry()
{
    AnimationBase::OnEntry();
    // Reset on every entry, so a replayed animation counts from zero.
    listenTime = 0;
    listening = true;
    cycleBegin = speechAnimation->CycleBegin();
    cycleEnd = speechAnimation->CycleEnd();
    AddImagesFromAnimation(speechAnimation->ListenAnimationImage(), cycleBegin, cycleEnd, false, false);
    speechAnimation->ListeningStarted();
}

void DefaultListenAnimation::OnCycle(int32_t frame)
{
    AnimationBase::OnCycle(frame);
    // Integer division: at 30 fps each cycle adds 33 ms, so 30 cycles count 990 ms rather than
    // 1000.
    listenTime += 1000 / Core::Engine::Required()->GetFPS();
    // The pose is held until the animation is quit.
    JumpToFrame(0, false);
}

void DefaultListenAnimation::OnExit()
{
    AnimationBase::OnExit();
    // Listening is cut from the clip, so it does not count toward the clip's length.
    Core::Recorder::Instance()->TakeBackListeningTime(listenTime);
    speechAnimation->ResetBoredom();
    speechAnimation->ListeningFinished();
}

std::shared_ptr<Core::Sound::Listener> DefaultListenAnimation::AnimationListener() const
{
    std::lock_guard lock(listenerLock);
    // lock gives null once the listener is gone; the animation never keeps it alive.
    return listener.lock();
}

void DefaultListenAnimation::SetAnimationListener(const std::shared_ptr<Core::Sound::Listener>& value)
{
    std::lock_guard lock(listenerLock);
    listener = value;
}

} // namespace Veltrix::Parlora::Animations
