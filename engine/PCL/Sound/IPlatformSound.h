/*
 * Interface for starting playback of either an in-memory cached sound or a cached audio file, one
 * overload each.
 */
#pragma once

#include <memory>

namespace PlatformPCL::Sound {

class CachedSound;
class CachedAudioFile;

// Plays portable sounds.
class IPlatformSound {
public:
    virtual ~IPlatformSound() = default;
    virtual void StartPlay(const std::shared_ptr<CachedSound>& sound) = 0;
    virtual void StartPlay(const std::shared_ptr<CachedAudioFile>& file) = 0;
};

} // namespace PlatformPCL::Sound
