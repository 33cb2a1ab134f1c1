#pragma once

#include "engine/PCL/Sound/SoundEnums.h"

#include <memory>
#include <string>

namespace PlatformPCL::Sound {

class SoundInstance;

// A sound file by path, with the format it is known to have.
class CachedAudioFile {
public:
    virtual ~CachedAudioFile() = default;
    virtual const std::string& FileUri() const = 0;
    virtual int SampleRate() const = 0;
    virtual int BitDepth() const = 0;
    virtual SoundChannels Channels() const = 0;
    virtual std::shared_ptr<SoundInstance> CreateSoundInstance() = 0;
};

} // namespace PlatformPCL::Sound
