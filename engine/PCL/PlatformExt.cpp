/*
 * Connects the portable platform layer to its implementations by replacing each global instance in
 * turn.
 */
#include "engine/PCL/PlatformExt.h"

#include "engine/PCL/Sound/CachedAudioFileFactoryImpl.h"
#include "engine/PCL/Sound/CachedSoundFactoryImpl.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/PCL/Sound/PlatformSound.h"
#include "platform/PCL/Platform.h"
#include "platform/PCL/Storage/PlatformStorage.h"
#include "platform/PCL/Threading/TimerImpl.h"

#include <memory>

namespace PlatformPCL {

void PlatformExt::Extend()
{
    Platform::SetInstance(std::make_shared<Platform>());
    Platform::SetPlatformSound(std::make_shared<Sound::PlatformSound>());
    // Storage reuses its existing singleton, while the other services get new objects.
    Platform::SetPlatformStorage(Storage::PlatformStorage::Instance());
    // Each Extend installs a new object into its own global slot; the two cached factories set
    // their base classes' Instance().
    Threading::TimerImpl::Extend();
    Sound::Microphone_XNA_Vocapt::Extend();
    Sound::CachedSoundFactoryImpl::Extend();
    Sound::CachedAudioFileFactoryImpl::Extend();
}

} // namespace PlatformPCL
