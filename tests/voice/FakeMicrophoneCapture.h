#pragma once

// A capture component driven by the test: it records the calls it gets and raises the
// states and packets the test asks for, on the test's thread.

#include "Vocapt/IMicrophoneCapture.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace VoiceTests {

class FakeMicrophoneCapture : public Vocapt::IMicrophoneCapture {
public:
    using State = Vocapt::DeviceState;

    // The answer Initialize gives at once; none leaves the device silent.
    std::optional<State> InitializeAnswer = State::DeviceStateInitialized;
    uint32_t SampleRate = 44100;

    std::atomic<int> InitializeCalls = 0;
    std::atomic<int> StartCalls = 0;
    std::atomic<int> StopCalls = 0;

    void Initialize() override
    {
        ++InitializeCalls;
        if (InitializeAnswer)
            Raise(*InitializeAnswer);
    }
    bool IsInitialized() const override { return initialized; }
    void Start() override { ++StartCalls; }
    void Stop() override { ++StopCalls; }
    uint32_t GetSampleRate() const override { return initialized ? SampleRate : 0; }
    uint32_t GetBitsPerSample() const override { return initialized ? 16 : 0; }
    uint32_t GetChannels() const override { return 1; }

    void Raise(State state)
    {
        if (state == State::DeviceStateInitialized)
            initialized = true;
        if (state == State::DeviceStateInError)
            initialized = false;
        StateChanged(*this, Vocapt::DeviceStateChangedEventArgs(state, 0));
    }
    void Deliver(std::vector<uint8_t> bytes) { DataReady(*this, Vocapt::DataReadyEventArgs(std::move(bytes))); }

private:
    std::atomic<bool> initialized = false;
};

} // namespace VoiceTests
