#pragma once

#include "engine/Animations/BitmapProxy.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Veltrix::Core::Sound {
class SoundEffectInstance;
}

namespace Veltrix::Core::Animations {

class Effect;

// One frame of an animation: the bitmaps to draw and the sounds to start when it is shown.
// Built on one thread, then played by the UI thread; sound instances may be shared with clones.
class AnimationElement {
public:
    using SoundInstance = std::shared_ptr<Sound::SoundEffectInstance>;

    AnimationElement() = default;
    explicit AnimationElement(std::optional<BitmapProxy> bitmap);
    // A frame showing stream frame `frameIndex` of `animationName`.
    AnimationElement(std::string animationName, int32_t frameIndex);

    std::vector<BitmapProxy>& Bitmaps() { return bitmaps; }
    const std::vector<BitmapProxy>& Bitmaps() const { return bitmaps; }

    // The sound file (in the app's sound folder) started every time the frame shows; empty
    // for none. Setting it replaces the frame's repeating sounds; PlatformException when the
    // file cannot be loaded.
    const std::string& SoundName() const { return soundName; }
    void SetSoundName(std::string name);

    // Adds 16-bit PCM (the first `length` samples of `pcm`) as a repeating sound; nothing
    // without data or with a rate or length that is not positive.
    void LoadSound(std::span<const int16_t> pcm, int sampleRate, int length, int channels);
    // Repeating sounds play every time the frame shows, the others the next time only.
    void AddSound(SoundInstance instance, bool repeating);
    // Starts the frame's sounds and reports each one that started to the sound recorder.
    void PlaySound();
    static void PlayAndRecordSound(const SoundInstance& instance);
    // Stops the repeating sounds and the one-time sounds started so far.
    void StopSound();

    const std::vector<SoundInstance>& Sounds() const { return sounds; }
    const std::vector<SoundInstance>& OneTimeSounds() const { return oneTimeSounds; }

    // The frame may go into a recorded clip.
    bool IsRecordable() const { return recordable; }
    void SetIsRecordable(bool value) { recordable = value; }

    const std::shared_ptr<Animations::Effect>& Effect() const { return effect; }
    void SetEffect(std::shared_ptr<Animations::Effect> value) { effect = std::move(value); }

    // Copies the bitmaps and shares the sounds; the effect and the started one-time sounds are not taken.
    AnimationElement Clone() const;
    // Lays `other` over this frame: its bitmaps after these, its sounds beside these.
    void Merge(const AnimationElement& other);

    // Same bitmaps pairwise and the same number of repeating sounds.
    bool operator==(const AnimationElement& other) const;

private:
    std::vector<BitmapProxy> bitmaps;
    std::string soundName;
    std::vector<SoundInstance> sounds;
    std::vector<SoundInstance> oneTimeSounds;
    std::vector<SoundInstance> oneTimeSoundsToStop;
    bool recordable = false;
    std::shared_ptr<Animations::Effect> effect;
};

} // namespace Veltrix::Core::Animations
