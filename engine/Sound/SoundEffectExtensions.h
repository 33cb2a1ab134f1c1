#pragma once

#include <memory>
#include <string>

namespace Veltrix::Core::Sound {

class SoundEffect;
class SoundEffectInstance;

// Sounds by name from the app's sound folder (AppConfiguration::SoundDirectory() followed
// directly by the name).
class SoundEffectExtensions {
public:
    SoundEffectExtensions() = delete;

    static std::shared_ptr<SoundEffect> CreateFromSoundsDirectory(const std::string& name);
    static std::shared_ptr<SoundEffectInstance> CreateInstanceFromSoundsDirectory(const std::string& name);
};

} // namespace Veltrix::Core::Sound
