/*
 * Keeps the process-wide microphone in a function-local static atomic shared_ptr, so Instance and
 * SetInstance need no separate lock.
 */
#include "engine/PCL/Sound/Microphone.h"

#include <atomic>

namespace PlatformPCL::Sound {

namespace {

std::atomic<std::shared_ptr<Microphone>>& MicrophoneSlot()
{
    // Empty at first, so Instance returns null until SetInstance runs.
    static std::atomic<std::shared_ptr<Microphone>> instance;
    return instance;
}

} // namespace

std::shared_ptr<Microphone> Microphone::Instance() { return MicrophoneSlot().load(); }

void Microphone::SetInstance(std::shared_ptr<Microphone> microphone) { MicrophoneSlot().store(std::move(microphone)); }

} // namespace PlatformPCL::Sound
