#pragma once

#include "engine/PCL/Sound/ISoundData.h"
#include "engine/PCL/Sound/SoundEnums.h"

#include <memory>

namespace PlatformPCL::Sound {

// One play of a cached sound or cached audio file.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual SoundState State() const = 0;
    // All samples of the sound; null when there is nothing to play.
    virtual std::shared_ptr<ISoundData> GetData() const = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

} // namespace PlatformPCL::Sound
