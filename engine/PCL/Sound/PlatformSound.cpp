/*
 * Plays each sound or file by creating a fresh sound instance and starting it, without keeping the
 * instance afterwards.
 */
#include "engine/PCL/Sound/PlatformSound.h"

#include "engine/PCL/Sound/CachedAudioFile.h"
#include "engine/PCL/Sound/CachedSound.h"
#include "engine/PCL/Sound/SoundInstance.h"

namespace PlatformPCL::Sound {

void PlatformSound::StartPlay(const std::shared_ptr<CachedSound>& sound)
{
    sound->CreateSoundInstance()->Play();
}

void PlatformSound::StartPlay(const std::shared_ptr<CachedAudioFile>& file)
{
    file->CreateSoundInstance()->Play();
}

} // namespace PlatformPCL::Sound
