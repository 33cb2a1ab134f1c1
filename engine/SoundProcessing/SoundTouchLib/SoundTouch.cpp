/*
 * Forwards static calls to one plugin component shared by the process, activated on first use.
 * Component keeps the shared pointer in a function-local static guarded by its own mutex, so
 * concurrent first calls activate it once. That mutex covers only creation, not the calls that
 * follow, so callers must keep configuring and processing together themselves. The vector overload
 * of ProcessSound sizes and zero-fills the output, then passes the whole input from offset 0.
 */
#include "engine/SoundProcessing/SoundTouchLib/SoundTouch.h"

#include "components/SoundTouchPlugin/ISoundTouchComponent.h"
#include "runtime/activation/Activator.h"

#include <memory>
#include <mutex>

namespace SoundTouchLib {

namespace {

SoundTouchPlugin::ISoundTouchComponent& Component()
{
    // Created once; a failed activation is tried again on the next call.
    static std::shared_ptr<SoundTouchPlugin::ISoundTouchComponent> component;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!component)
        component = Runtime::Activator::Current().Activate<SoundTouchPlugin::ISoundTouchComponent>(
            "SoundTouchPlugin.SoundTouchComponent");
    return *component;
}

} // namespace

void SoundTouch::InitSoundTouch(float tempo, float pitch, float rate, int32_t sampleRate)
{
    Component().Configure(tempo, pitch, rate, sampleRate);
}

void SoundTouch::SetPitch(float pitch) { Component().SetPitchSemiTones(pitch); }

void SoundTouch::ProcessSound(std::span<const float> input, int32_t inputOffset, int32_t inputSize,
                              std::span<float> output, int32_t outputOffset, int32_t maxOutputSize, int32_t& outputSize,
                              bool flush)
{
    Component().ProcessSound(input, inputOffset, inputSize, output, outputOffset, maxOutputSize, outputSize, flush);
}

int32_t SoundTouch::ProcessSound(std::span<const float> input, std::vector<float>& output, int32_t maxOutputLength,
                                 bool flush)
{
    // Earlier contents are discarded; samples past the returned count stay 0.
    output.assign(static_cast<size_t>(maxOutputLength), 0.0f);
    int32_t written = 0;
    ProcessSound(input, 0, static_cast<int32_t>(input.size()), output, 0, maxOutputLength, written, flush);
    return written;
}

} // namespace SoundTouchLib
