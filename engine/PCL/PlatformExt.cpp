#include "engine/PCL/PlatformExt.h"

#include "engine/PCL/Sound/CachedAudioFileFactoryImpl.h"
#include "engine/PCL/Sound/CachedSoundFactoryImpl.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/PCL/Sound/PlatformSound.h"
#include "platform/PCL/Platform.h"

#include <memory>

namespace PlatformPCL {

void PlatformExt::Extend()
{
    Platform::SetInstance(std::make_shared<Platform>());
    Platform::SetPlatformSound(std::make_shared<Sound::PlatformSound>());
    //! NOTE: the storage and timer extension steps join here, in that order, when their
    //! implementations exist.
    Sound::Microphone_XNA_Vocapt::Extend();
    Sound::CachedSoundFactoryImpl::Extend();
    Sound::CachedAudioFileFactoryImpl::Extend();
}

} // namespace PlatformPCL
