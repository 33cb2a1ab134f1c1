#pragma once

#include "engine/PCL/Sound/SoundInstance.h"

#include <atomic>
#include <mutex>

namespace PlatformPCL::Sound {

class BufferEndWrapper;
class CachedAudioFile;
class CachedSound;

// Plays a cached sound or a cached audio file through the WavePlayer.
class SoundInstanceImpl final : public SoundInstance, public std::enable_shared_from_this<SoundInstanceImpl> {
public:
    explicit SoundInstanceImpl(std::shared_ptr<CachedSound> cachedSound) : cachedSound(std::move(cachedSound)) {}
    explicit SoundInstanceImpl(std::shared_ptr<CachedAudioFile> cachedAudioFile)
        : cachedAudioFile(std::move(cachedAudioFile)) {}

    SoundState State() const override { return state; }
    std::shared_ptr<ISoundData> GetData() const override;
    // Starts the play on the thread pool and returns at once.
    void Play() override;
    void Stop() override;

    void PlayStarted() { state = SoundState::Playing; }
    void PlayStopped() { state = SoundState::Stopped; }
    std::shared_ptr<BufferEndWrapper> GetBufferEndWrapper() const;
    void SetBufferEndWrapper(std::shared_ptr<BufferEndWrapper> wrapper);

private:
    std::atomic<SoundState> state{SoundState::Stopped};
    std::shared_ptr<CachedAudioFile> cachedAudioFile;
    std::shared_ptr<CachedSound> cachedSound;
    mutable std::mutex wrapperMutex;
    std::shared_ptr<BufferEndWrapper> bufferEndWrapper;
};

} // namespace PlatformPCL::Sound
