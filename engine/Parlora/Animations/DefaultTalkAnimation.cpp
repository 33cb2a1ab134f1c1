/*
 * Builds the reply animation. The speech samples, either given or taken from the engine's
 * listener, become one mouth frame per engine frame of audio, chosen from the sound processor's
 * amplitude chunks, followed by three closing frames; the whole sound is loaded on the first
 * element. Setup must run after construction, which Create does. The cycle and finish hooks record
 * the last frame and whether play ended normally, and exit tells the speech animation that the
 * speech finished.
 */
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"

#include "engine/Engine.h"
#include "engine/Sound/Listener.h"
#include "engine/SoundProcessing/SoundProcessor.h"
#include "platform/Core/AppConfiguration.h"

#include <algorithm>
#include <cstdlib>

namespace Veltrix::Parlora::Animations {

namespace {

// Reads and then clears, so a second talk animation built for the same speech finds nothing. With
// no listener there is no speech, and Setup adds no frames.
std::optional<std::vector<int16_t>> TakeListenersSpeech()
{
    const auto listener = Core::Engine::Required()->DefaultListener();
    if (!listener)
        return std::nullopt;
    auto speech = listener->ReadSPData();
    listener->ClearSPBuffer();
    return speech;
}

} // namespace

DefaultTalkAnimation::DefaultTalkAnimation(std::shared_ptr<ISpeechAnimation> speech,
                                           std::optional<std::vector<int16_t>> samples)
    : AnimationBase(RequiredSpeechAnimation(speech)->SpeechAnimationImage()), speechAnimation(std::move(speech))
{
    Priority = Core::Animations::AnimationPriority::NORMAL_LOW;
    killListener = true;
    // Only an empty optional, not an empty vector, makes it take the listener's speech; a given
    // empty vector is kept.
    audioBuffer = samples ? std::move(samples) : TakeListenersSpeech();
}

void DefaultTalkAnimation::Setup()
{
    if (!audioBuffer)
        return;
    const std::string mouth = speechAnimation->SpeechAnimationImage();
    for (const int32_t frame : AnimationFramesForSound(*audioBuffer))
        AddImagesFromAnimation(mouth, frame, frame, false, true);
    // Three frames of mouth frame 0 close the reply.
    AddImagesFromAnimationNTimes(mouth, 0, 3);
    // front() needs at least one element to carry the sound.
    if (FrameCount() > 0) {
        const auto length = static_cast<int>(audioBuffer->size());
        // The whole buffer is loaded as one channel at the application's sample rate, with its
        // length counted in samples.
        animationElements.front().LoadSound(*audioBuffer, Core::AppConfiguration::AudioSampleRate(), length, 1);
    }
}

std::vector<int32_t> DefaultTalkAnimation::AnimationFramesForSound(const std::vector<int16_t>& samples)
{
    const auto engine = Core::Engine::Required();
    // Frames are FPS times seconds of audio, computed in 64 bits before the division. At 10 fps
    // and 16000 Hz, 24000 samples give 10*24000/16000 = 15 frames.
    const auto n = static_cast<int32_t>(static_cast<int64_t>(engine->GetFPS()) * static_cast<int64_t>(samples.size())
                                        / Core::AppConfiguration::AudioSampleRate());
    std::vector<int32_t> chunks;
    // With no listener, chunks stays empty and every frame gets amplitude 0, which falls in the
    // random band.
    if (const auto listener = engine->DefaultListener())
        chunks = listener->CurrentSoundProcessor().GetAudioAmplitudeChunks();
    std::vector<int32_t> frames;
    frames.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) {
        // Frame i reads the chunk at the same fraction of the list: with n = 4 and 8 chunks, frame
        // 1 reads chunk 0.25*8 = 2. The bound check below catches an index at the end of the list.
        const auto chunk = static_cast<size_t>(static_cast<float>(i) / static_cast<float>(n)
                                               * static_cast<float>(chunks.size()));
        frames.push_back(NormalisedMouthIndex(chunk < chunks.size() ? chunks[chunk] : 0));
    }
    return frames;
}

int32_t DefaultTalkAnimation::NormalisedMouthIndex(int32_t amplitude)
{
    // Any amplitude under 4000, negative ones included, gives Rand(1, 4).
    if (amplitude < 4000)
        return Core::Engine::Required()->Rand(1, 4);
    // 4000 gives 3 and 10023 gives 9, so this band overlaps the random band at 3.
    if (amplitude <= 10023)
        return std::abs(amplitude) / 1024;
    // 10024 gives 10, and 32767 gives 22743/4400 + 10 = 15. The cap holds larger values at 15.
    return std::min((std::abs(amplitude) - 10024) / 4400 + 10, 15);
}

void DefaultTalkAnimation::OnEntry()
{
    AnimationBase::OnEntry();
    // Cleared on entry so a flag from an earlier play does not carry over.
    haveFinishedNormally = false;
}

void DefaultTalkAnimation::OnCycle(int32_t frame)
{
    AnimationBase::OnCycle(frame);
    lastCycle = frame;
}

void DefaultTalkAnimation::OnFinished()
{
    AnimationBase::OnFinished();
    // True only from here until OnExit clears it.
    haveFinishedNormally = true;
}

void DefaultTalkAnimation::OnExit()
{
    AnimationBase::OnExit();
    // Sent on every exit, whether the animation finished or was quit.
    speechAnimation->SpeechFinished();
    haveFinishedNormally = false;
}

} // namespace Veltrix::Parlora::Animations
