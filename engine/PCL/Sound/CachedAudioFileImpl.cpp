/*
 * Passes the new instance a shared pointer to this file, so the file must itself be owned by a
 * shared_ptr.
 */
#include "engine/PCL/Sound/CachedAudioFileImpl.h"

#include "engine/PCL/Sound/SoundInstanceImpl.h"

namespace PlatformPCL::Sound {

std::shared_ptr<SoundInstance> CachedAudioFileImpl::CreateSoundInstance()
{
    return std::make_shared<SoundInstanceImpl>(shared_from_this());
}

} // namespace PlatformPCL::Sound
