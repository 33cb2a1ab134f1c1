#pragma once

#include "engine/PCL/Sound/IPlatformSound.h"

namespace PlatformPCL::Sound {

// Starts a new sound instance of the sound or file.
class PlatformSound final : public IPlatformSound {
public:
    void StartPlay(const std::shared_ptr<CachedSound>& sound) override;
    void StartPlay(const std::shared_ptr<CachedAudioFile>& file) override;
};

} // namespace PlatformPCL::Sound
