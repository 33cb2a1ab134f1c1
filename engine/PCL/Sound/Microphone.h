#pragma once

#include "engine/PCL/Sound/BufferReadyArgs.h"
#include "engine/PCL/Sound/SoundEnums.h"
#include "engine/PCL/Sound/WaveSoundFormat.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>

namespace PlatformPCL::Sound {

// The portable microphone the voice listener uses. The platform installs its
// implementation as Instance at start-up; without one there is no microphone.
class Microphone {
public:
    virtual ~Microphone() = default;

    // The installed microphone; null when the platform has none. Any thread.
    static std::shared_ptr<Microphone> Instance();
    static void SetInstance(std::shared_ptr<Microphone> microphone);

    // Raised once per captured packet, in capture order, on the capture thread.
    boost::signals2::signal<void(Microphone& sender, const BufferReadyArgs& args)> BufferReady;

    // Any thread.
    MicrophoneState State() const { return state.load(); }

    virtual WaveSoundFormat GetWaveSoundFormat() const = 0;
    // Opens the device once; completes with whether it is available. UI thread.
    virtual QCoro::Task<bool> TryInitialize() = 0;
    virtual bool IsAvailable() const = 0;
    // Starts capturing; only from Ready (InvalidOperationException otherwise).
    virtual void Start() = 0;
    // Stops capturing; nothing unless started.
    virtual void Stop() = 0;
    // Capturing is wanted again after an error ended it: the device is brought back in the
    // background and the state becomes Started once it captures. Nothing outside Error.
    virtual void Restart() = 0;

protected:
    void OnBufferReady(const BufferReadyArgs& args) { BufferReady(*this, args); }
    void SetState(MicrophoneState value) { state.store(value); }
    // Sets `desired` only while the state is still `expected`.
    bool ExchangeState(MicrophoneState expected, MicrophoneState desired)
    {
        return state.compare_exchange_strong(expected, desired);
    }

private:
    std::atomic<MicrophoneState> state = MicrophoneState::Uninitialized;
};

} // namespace PlatformPCL::Sound
