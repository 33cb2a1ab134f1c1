#pragma once

#include "engine/PCL/Sound/SoundEnums.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PlatformPCL::Sound {

class SoundInstance;

// PCM held in memory, both as 16-bit bytes and as float samples.
class CachedSound {
public:
    virtual ~CachedSound() = default;
    virtual const std::shared_ptr<const std::vector<std::uint8_t>>& AudioByteData() const = 0;
    virtual const std::vector<float>& AudioFloatData() const = 0;
    virtual int SampleRate() const = 0;
    virtual int BitDepth() const = 0;
    virtual SoundChannels Channels() const = 0;
    virtual std::shared_ptr<SoundInstance> CreateSoundInstance() = 0;
};

} // namespace PlatformPCL::Sound
