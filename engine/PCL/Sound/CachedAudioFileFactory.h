#pragma once

#include "engine/PCL/Sound/SoundEnums.h"

#include <memory>
#include <string>

namespace PlatformPCL::Sound {

class CachedAudioFile;

// Makes cached audio files; the platform extension installs the implementation.
class CachedAudioFileFactory {
public:
    virtual ~CachedAudioFileFactory() = default;

    // Null until installed. Any thread.
    static std::shared_ptr<CachedAudioFileFactory> Instance();
    static void SetInstance(std::shared_ptr<CachedAudioFileFactory> factory);

    virtual std::shared_ptr<CachedAudioFile> CreateCachedAudioFile(std::string fileUri, int sampleRate, int bitDepth,
                                                                   SoundChannels channels) = 0;
};

} // namespace PlatformPCL::Sound
