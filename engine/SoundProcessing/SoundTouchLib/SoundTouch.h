#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace SoundTouchLib {

// The process-wide pitch-shift component ("SoundTouchPlugin.SoundTouchComponent", created
// on first use) behind static calls. The component holds one configuration for the whole
// process: callers keep configure-and-process together under one lock of their own.
// A component that cannot be created fails each call with a PlatformException.
class SoundTouch {
public:
    SoundTouch() = delete;

    // `tempo` and `rate` are changes in percent, `pitch` in semitones.
    static void InitSoundTouch(float tempo, float pitch, float rate, int32_t sampleRate);
    static void SetPitch(float pitch);
    // Processes input[inputOffset, +inputSize) into output from outputOffset, at most
    // maxOutputSize samples; outputSize receives how many were written.
    static void ProcessSound(std::span<const float> input, int32_t inputOffset, int32_t inputSize,
                             std::span<float> output, int32_t outputOffset, int32_t maxOutputSize,
                             int32_t& outputSize, bool flush);
    // The whole input into a new array of maxOutputLength samples; returns how many were written.
    static int32_t ProcessSound(std::span<const float> input, std::vector<float>& output, int32_t maxOutputLength,
                                bool flush);
};

} // namespace SoundTouchLib
