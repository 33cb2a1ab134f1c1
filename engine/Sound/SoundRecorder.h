#pragma once

#include "engine/Recording/SoundInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Veltrix::Core::SoundProcessing {
class ShortSampleBuffer;
}

namespace Veltrix::Core::Sound {

class SoundEffect;
class SoundEffectInstance;

// Notes when each sound started, left its loop and stopped, counted in engine frames,
// so that a clip's sound track can be rebuilt from the sounds' own samples. The clip
// recorder advances it by one frame per recorded engine frame and asks for the mixed
// track at the end. Sounds are noted also while not recording, so that a recording joins
// the sounds already playing where they are.
//
// Thread-safe: plays and frames come from the UI thread, the mix is built on a worker.
class SoundRecorder {
public:
    static SoundRecorder& Instance();

    void OnSoundPlayed(const std::shared_ptr<SoundEffectInstance>& instance);
    void OnSoundStopped(const std::shared_ptr<SoundEffectInstance>& instance);
    void OnSoundLoopingStopped(const std::shared_ptr<SoundEffectInstance>& instance);
    void IncreaseFrame();
    void StartRecording();
    void StopRecording();
    // The recorded sounds mixed into one 16-bit track; with maxLength > 0 (seconds) a
    // track that is not empty is cut or padded with silence to exactly that length.
    std::vector<std::uint8_t> GetRecordedSoundBuffer(float maxLength);

    // The sounds of the current recording.
    std::vector<Recording::SoundInfo> Sounds() const;
    bool IsRecording() const;

    // Interleaved samples of `effect` per engine frame.
    static int SamplesPerFrame(const SoundEffect& effect);
    // The samples of one recorded sound as the recording heard them; none when the sound
    // has no samples left.
    static std::shared_ptr<SoundProcessing::ShortSampleBuffer> CreateSoundBufferFromInfo(const Recording::SoundInfo& info);

private:
    struct Playing {
        std::shared_ptr<SoundEffectInstance> Instance;
        std::shared_ptr<Recording::SoundInfo> Info;
    };

    // Under the lock.
    std::int32_t NowLocked(const SoundEffect& effect) const;
    void JoinRecordingLocked(Recording::SoundInfo& info);

    mutable std::mutex mutex;
    bool recording = false;
    std::int64_t frame = 0;
    std::map<const SoundEffectInstance*, Playing> playingSoundEffects;
    std::vector<std::shared_ptr<Recording::SoundInfo>> sounds;
};

} // namespace Veltrix::Core::Sound
