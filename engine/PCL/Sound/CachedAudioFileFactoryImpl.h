/*
 * Declares the concrete audio-file factory that the platform extension installs.
 */
#pragma once

#include "engine/PCL/Sound/CachedAudioFileFactory.h"

namespace PlatformPCL::Sound {

class CachedAudioFileFactoryImpl final : public CachedAudioFileFactory {
public:
    // Installs a new CachedAudioFileFactoryImpl as CachedAudioFileFactory::Instance().
    static void Extend();

    // Returns a new file object on every call, even for a path already seen.
    std::shared_ptr<CachedAudioFile> CreateCachedAudioFile(std::string fileUri, int sampleRate, int bitDepth,
                                                           SoundChannels channels) override;
};

} // namespace PlatformPCL::Sound
