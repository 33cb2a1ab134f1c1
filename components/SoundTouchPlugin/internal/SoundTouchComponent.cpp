/*
 * Runs a SoundTouch processor on one channel. Configure checks every argument before touching the
 * processor, then clears it and applies the sample rate, the channel count and the three changes.
 * ProcessSound checks both ranges and feeds the input; with flush it drains and clears the
 * processor so the next sound starts empty. m_configured blocks processing until the first
 * successful Configure.
 */
#include "components/SoundTouchPlugin/internal/SoundTouchComponent.h"

#include "runtime/Exceptions.h"

#include <SoundTouch.h>

#include <cmath>
#include <string>

namespace SoundTouchPlugin {

namespace {

// A change in percent must leave a positive speed factor.
void CheckPercentChange(float change, const char* name)
{
    // A change of -100 % would give a speed factor of 0, whereas -50 halves the speed. NaN and
    // infinities fail isfinite.
    if (!std::isfinite(change) || change <= -100.0f)
        throw Runtime::ArgumentOutOfRangeException(name, std::string("The ") + name +
                                                             " change must be a finite percentage above -100.");
}

void CheckSemitones(float pitch)
{
    if (!std::isfinite(pitch))
        throw Runtime::ArgumentOutOfRangeException("pitch", "The pitch change must be a finite number of semitones.");
}

// [offset, offset + count) must lie within a span of `size` elements.
void CheckRange(size_t size, int32_t offset, int32_t count, const char* offsetName, const char* countName)
{
    // An offset equal to the size is allowed, for an empty range at the end.
    if (offset < 0 || static_cast<size_t>(offset) > size)
        throw Runtime::ArgumentOutOfRangeException(offsetName);
    // The subtraction happens only after the offset check, so it cannot wrap. With size 10, offset
    // 8 and count 3, 3 > 2 throws.
    if (count < 0 || static_cast<size_t>(count) > size - static_cast<size_t>(offset))
        throw Runtime::ArgumentOutOfRangeException(countName);
}

} // namespace

SoundTouchComponent::SoundTouchComponent() : m_soundTouch(std::make_unique<soundtouch::SoundTouch>()) {}

SoundTouchComponent::~SoundTouchComponent() = default;

void SoundTouchComponent::Configure(float tempo, float pitch, float rate, int32_t sampleRate)
{
    CheckPercentChange(tempo, "tempo");
    CheckPercentChange(rate, "rate");
    CheckSemitones(pitch);
    if (sampleRate <= 0)
        throw Runtime::ArgumentOutOfRangeException("sampleRate", "The sample rate must be positive.");

    // Clearing first drops samples queued under the old settings.
    m_soundTouch->clear();
    m_soundTouch->setSampleRate(static_cast<unsigned>(sampleRate));
    m_soundTouch->setChannels(1);
    m_soundTouch->setTempoChange(tempo);
    m_soundTouch->setPitchSemiTones(pitch);
    m_soundTouch->setRateChange(rate);
    // Set only after every check has passed, so a throw above leaves both the processor and this
    // flag unchanged.
    m_configured = true;
}

void SoundTouchComponent::SetPitchSemiTones(float pitch)
{
    CheckSemitones(pitch);
    // Nothing is cleared, so the pitch changes mid-stream. Before Configure this still reaches the
    // processor, but processing stays blocked.
    m_soundTouch->setPitchSemiTones(pitch);
}

void SoundTouchComponent::ProcessSound(std::span<const float> input, int32_t inputOffset, int32_t inputSize,
                                       std::span<float> output, int32_t outputOffset, int32_t maxOutputSize,
                                       int32_t& outputSize, bool flush)
{
    if (!m_configured)
        throw Runtime::InvalidOperationException("The pitch shifter is not configured: call Configure first.");
    CheckRange(input.size(), inputOffset, inputSize, "inputOffset", "inputSize");
    CheckRange(output.size(), outputOffset, maxOutputSize, "outputOffset", "maxOutputSize");

    // An empty input skips putSamples, so a flush-only call just drains the pipeline.
    if (inputSize > 0)
        m_soundTouch->putSamples(input.data() + inputOffset, static_cast<unsigned>(inputSize));
    if (flush)
        m_soundTouch->flush();
    outputSize = static_cast<int32_t>(
        m_soundTouch->receiveSamples(output.data() + outputOffset, static_cast<unsigned>(maxOutputSize)));
    if (flush)
        m_soundTouch->clear(); // what did not fit belongs to this sound, not the next
}

} // namespace SoundTouchPlugin
