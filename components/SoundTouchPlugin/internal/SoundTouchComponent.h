/*
 * The component holds its SoundTouch processor through a unique_ptr to a forward-declared type, so
 * SoundTouch.h is needed only in the .cpp, where the destructor is defined with the type complete.
 * m_configured stays false until Configure succeeds.
 */
#pragma once

#include "components/SoundTouchPlugin/ISoundTouchComponent.h"

#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace SoundTouchPlugin {

// ISoundTouchComponent over one SoundTouch processor of its own.
class SoundTouchComponent final : public ISoundTouchComponent {
public:
    SoundTouchComponent();
    ~SoundTouchComponent() override;

    void Configure(float tempo, float pitch, float rate, int32_t sampleRate) override;
    void SetPitchSemiTones(float pitch) override;
    void ProcessSound(std::span<const float> input, int32_t inputOffset, int32_t inputSize, std::span<float> output,
                      int32_t outputOffset, int32_t maxOutputSize, int32_t& outputSize, bool flush) override;

private:
    std::unique_ptr<soundtouch::SoundTouch> m_soundTouch;
    bool m_configured = false;
};

} // namespace SoundTouchPlugin
