/*
 * Extend installs a new instance globally. Each CreateCachedAudioFile builds a new
 * CachedAudioFileImpl that holds only the path and format; the file is not opened and nothing is
 * cached.
 */
#include "engine/PCL/Sound/CachedAudioFileFactoryImpl.h"

#include "engine/PCL/Sound/CachedAudioFileImpl.h"

namespace PlatformPCL::Sound {

void CachedAudioFileFactoryImpl::Extend()
{
    SetInstance(std::make_shared<CachedAudioFileFactoryImpl>());
}

std::shared_ptr<CachedAudioFile> CachedAudioFileFactoryImpl::CreateCachedAudioFile(std::string fileUri, int sampleRate,
                                                                                   int bitDepth, SoundChannels channels)
{
    return std::make_shared<CachedAudioFileImpl>(std::move(fileUri), sampleRate, bitDepth, channels);
}

} // namespace PlatformPCL::Sound
