/*
 * Prefixes a name with the configured sound directory by plain concatenation, with no separator
 * added, and loads it through SoundEffect's cache.
 */
#include "engine/Sound/SoundEffectExtensions.h"

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "platform/Core/AppConfiguration.h"

namespace Veltrix::Core::Sound {

std::shared_ptr<SoundEffect> SoundEffectExtensions::CreateFromSoundsDirectory(const std::string& name)
{
    return SoundEffect::Create(AppConfiguration::SoundDirectory() + name);
}

std::shared_ptr<SoundEffectInstance> SoundEffectExtensions::CreateInstanceFromSoundsDirectory(const std::string& name)
{
    // Repeated calls share the cached effect but each returns a new instance.
    return CreateFromSoundsDirectory(name)->CreateInstance();
}

} // namespace Veltrix::Core::Sound
