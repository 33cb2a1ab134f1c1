#pragma once

#include "runtime/activation/IInspectable.h"

#include <cstdint>
#include <span>

namespace SoundTouchPlugin {

// The voice pitch shifter, activated as "SoundTouchPlugin.SoundTouchComponent".
// One channel of float samples in -1..1. Configure, then process: a call with `flush`
// returns everything the input yields (when `maxOutputSize` leaves room for it; the
// input's length divided by the tempo and rate factors) and leaves the shifter empty for
// the next sound; calls without it stream, keeping what is still in the pipeline.
// Threads: one caller at a time (the caller keeps configure-and-process under its lock).
class ISoundTouchComponent : public Runtime::IInspectable {
public:
    // Sets the changes and the sample rate and empties the pipeline.
    // `tempo` and `rate` are changes in percent (0 = unchanged, 15.0 = 15 % faster; more
    // than -100), `pitch` in semitones; `sampleRate` in Hz (> 0).
    // Bad values are an ArgumentOutOfRangeException and leave the settings as they were.
    virtual void Configure(float tempo, float pitch, float rate, int32_t sampleRate) = 0;
    // Changes the pitch (semitones) alone, keeping whatever is in the pipeline.
    virtual void SetPitchSemiTones(float pitch) = 0;
    // Feeds input[inputOffset, inputOffset + inputSize) and writes up to `maxOutputSize`
    // samples from output[outputOffset]; returns with `outputSize` set to how many it
    // wrote (its value on entry is not used). Ranges outside the spans are an
    // ArgumentOutOfRangeException; processing before Configure an InvalidOperationException.
    virtual void ProcessSound(std::span<const float> input, int32_t inputOffset, int32_t inputSize,
                              std::span<float> output, int32_t outputOffset, int32_t maxOutputSize,
                              int32_t& outputSize, bool flush) = 0;
};

} // namespace SoundTouchPlugin
