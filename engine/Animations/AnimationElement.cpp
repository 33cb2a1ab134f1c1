/*
 * Holds a frame's bitmaps and sounds and drives their playback. Repeating sounds play on every
 * PlaySound. One-time sounds play once, then move to a stop list that the next StopSound empties.
 * Each sound that starts, and each stopped sound that was still playing, is reported to the sound
 * recorder.
 */
#include "engine/Animations/AnimationElement.h"

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"

#include <algorithm>
#include <cstring>

namespace Veltrix::Core::Animations {

using Sound::SoundEffect;
using Sound::SoundRecorder;

// Without a bitmap (for example, an index past an animation's end) the frame starts empty.
AnimationElement::AnimationElement(std::optional<BitmapProxy> bitmap)
{
    if (bitmap)
        bitmaps.push_back(std::move(*bitmap));
}

AnimationElement::AnimationElement(std::string animationName, int32_t frameIndex)
    : bitmaps{BitmapProxy(std::move(animationName), frameIndex)}
{
}

void AnimationElement::SetSoundName(std::string name)
{
    soundName = std::move(name);
    // Every repeating sound is dropped, including those from LoadSound and AddSound; an empty name
    // leaves the frame silent.
    sounds.clear();
    if (soundName.empty())
        return;
    sounds.push_back(SoundEffect::Create(AppConfiguration::SoundDirectory() + soundName)->CreateInstance());
}

void AnimationElement::LoadSound(std::span<const int16_t> pcm, int sampleRate, int length, int channels)
{
    if (pcm.empty() || sampleRate <= 0 || length <= 0)
        return;
    // Length counts int16 values and is capped at the span: 1000 values with length 400 copy 400
    // values, 800 bytes, as 16-bit sound.
    const auto samples = pcm.first(std::min(pcm.size(), static_cast<size_t>(length)));
    auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size_bytes());
    std::memcpy(bytes->data(), samples.data(), samples.size_bytes());
    sounds.push_back(SoundEffect::Create(std::move(bytes), sampleRate, channels, 16)->CreateInstance());
}

void AnimationElement::AddSound(SoundInstance instance, bool repeating)
{
    (repeating ? sounds : oneTimeSounds).push_back(std::move(instance));
}

void AnimationElement::PlayAndRecordSound(const SoundInstance& instance)
{
    // Only instances whose Play reports success are recorded.
    if (instance->Play())
        SoundRecorder::Instance().OnSoundPlayed(instance);
}

void AnimationElement::PlaySound()
{
    for (const auto& instance : sounds)
        PlayAndRecordSound(instance);
    for (const auto& instance : oneTimeSounds)
        PlayAndRecordSound(instance);
    // Kept so StopSound can still stop them, and cleared so they do not play again on the next
    // showing.
    oneTimeSoundsToStop.insert(oneTimeSoundsToStop.end(), oneTimeSounds.begin(), oneTimeSounds.end());
    oneTimeSounds.clear();
}

void AnimationElement::StopSound()
{
    const auto stop = [](const SoundInstance& instance) {
        // Instances not playing are neither reported nor stopped.
        if (!instance->IsPlaying())
            return;
        SoundRecorder::Instance().OnSoundStopped(instance);
        instance->Stop();
    };
    std::for_each(sounds.begin(), sounds.end(), stop);
    std::for_each(oneTimeSoundsToStop.begin(), oneTimeSoundsToStop.end(), stop);
    // One-time sounds are stopped once; the repeating ones stay for the next showing.
    oneTimeSoundsToStop.clear();
}

AnimationElement AnimationElement::Clone() const
{
    AnimationElement clone;
    clone.bitmaps = bitmaps;
    clone.recordable = recordable;
    clone.soundName = soundName;
    clone.sounds = sounds;
    clone.oneTimeSounds = oneTimeSounds;
    return clone;
}

void AnimationElement::Merge(const AnimationElement& other)
{
    bitmaps.insert(bitmaps.end(), other.bitmaps.begin(), other.bitmaps.end());
    // The other frame's sound name, recordable flag and effect are not taken.
    sounds.insert(sounds.end(), other.sounds.begin(), other.sounds.end());
    oneTimeSounds.insert(oneTimeSounds.end(), other.oneTimeSounds.begin(), other.oneTimeSounds.end());
}

bool AnimationElement::operator==(const AnimationElement& other) const
{
    return sounds.size() == other.sounds.size() && bitmaps == other.bitmaps;
}

} // namespace Veltrix::Core::Animations
