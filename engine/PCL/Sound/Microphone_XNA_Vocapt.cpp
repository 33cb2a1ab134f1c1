#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"

#include "Vocapt/IMicrophoneCapture.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/activation/Activator.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/Delay.h"
#include "runtime/threading/ThreadPool.h"

namespace PlatformPCL::Sound {

using Vocapt::DeviceState;
using Veltrix::WinUtils::Log::Logger;

namespace {

std::shared_ptr<Vocapt::IMicrophoneCapture> ActivateCapture()
{
    return Runtime::Activator::Current().Activate<Vocapt::IMicrophoneCapture>(Vocapt::MicrophoneCaptureClassName);
}

std::string StartRefusal(MicrophoneState state)
{
    switch (state) {
    case MicrophoneState::Uninitialized:
        return "Cannot call Start in the Uninitialized state.";
    case MicrophoneState::Initializing:
        return "Cannot call Start in the Initializing state.";
    case MicrophoneState::Started:
        return "Cannot call Start in the Started state.";
    case MicrophoneState::Error:
        return "Cannot call Start in the Error state.";
    default:
        return Runtime::Format("Cannot call Start in the current state (state = {0})", static_cast<int>(state));
    }
}

} // namespace

Microphone_XNA_Vocapt::Microphone_XNA_Vocapt(CaptureFactory factory)
    : factory(factory ? std::move(factory) : CaptureFactory(ActivateCapture))
{
}

Microphone_XNA_Vocapt::~Microphone_XNA_Vocapt() = default;

void Microphone_XNA_Vocapt::Extend() { Microphone::SetInstance(std::make_shared<Microphone_XNA_Vocapt>()); }

WaveSoundFormat Microphone_XNA_Vocapt::GetWaveSoundFormat() const
{
    std::lock_guard lock(mutex);
    return waveFormat;
}

QCoro::Task<bool> Microphone_XNA_Vocapt::TryInitialize()
{
    if (isAvailable)
        co_return true;
    const auto self = shared_from_this();   // alive until the outcome is known
    {
        std::lock_guard lock(mutex);
        SetState(MicrophoneState::Initializing);
    }

    std::shared_ptr<Vocapt::IMicrophoneCapture> capture;
    try {
        capture = factory();
    } catch (const std::exception& e) {
        Logger::ErrorT("Microphone", e, "The capture component is not available");
        SetState(MicrophoneState::Error);
        co_return false;
    }
    initializing = true;
    {
        std::weak_ptr<Microphone_XNA_Vocapt> weak = weak_from_this();
        std::lock_guard lock(mutex);
        microphone = capture;
        stateConnection = capture->StateChanged.connect(
            [weak](Vocapt::IMicrophoneCapture&, const Vocapt::DeviceStateChangedEventArgs& args) {
                if (auto alive = weak.lock())
                    alive->OnStateChanged(args);
            });
        // Connected whatever the outcome: a failed device may be restarted later.
        dataConnection = capture->DataReady.connect(
            [weak](Vocapt::IMicrophoneCapture&, const Vocapt::DataReadyEventArgs& args) {
                if (auto alive = weak.lock())
                    alive->OnDataReady(args);
            });
    }
    capture->Initialize();

    // The component always reaches a final state (it gives up on a silent server), so the
    // wait has an end.
    while (State() == MicrophoneState::Initializing)
        co_await Runtime::Delay(PollInterval);
    initializing = false;

    isAvailable = capture->IsInitialized();
    if (isAvailable)
        ReadWaveFormat(*capture);
    co_return isAvailable.load();
}

void Microphone_XNA_Vocapt::Start()
{
    std::shared_ptr<Vocapt::IMicrophoneCapture> capture;
    {
        std::lock_guard lock(mutex);
        const MicrophoneState current = State();
        if (current != MicrophoneState::Ready)
            throw Runtime::InvalidOperationException(StartRefusal(current));
        SetState(MicrophoneState::Initializing);
        wantsCapture = true;
        capture = microphone;
    }
    // Outside the lock: the component raises immediate changes on this thread.
    capture->Start();
    // An error reported meanwhile stands.
    ExchangeState(MicrophoneState::Initializing, MicrophoneState::Started);
}

void Microphone_XNA_Vocapt::Stop()
{
    std::shared_ptr<Vocapt::IMicrophoneCapture> capture;
    {
        std::lock_guard lock(mutex);
        // Also ends a recovery still waiting for the device.
        wantsCapture = false;
        if (State() != MicrophoneState::Started)
            return;
        capture = microphone;
        SetState(MicrophoneState::Ready);
    }
    capture->Stop();
}

void Microphone_XNA_Vocapt::Restart()
{
    {
        std::lock_guard lock(mutex);
        if (State() != MicrophoneState::Error || !microphone)
            return;
        wantsCapture = true;
    }
    ScheduleRecovery(std::chrono::milliseconds(0));
}

// Capture thread, or the thread whose call made the change.
void Microphone_XNA_Vocapt::OnStateChanged(const Vocapt::DeviceStateChangedEventArgs& args)
{
    if (initializing)
        OnInitializationStateChanged(args.State());
    else
        OnRunningStateChanged(args.State());
}

void Microphone_XNA_Vocapt::OnInitializationStateChanged(DeviceState state)
{
    if (state == DeviceState::DeviceStateInError) {
        SetState(MicrophoneState::Error);
    } else if (state == DeviceState::DeviceStateInitialized) {
        isAvailable = true;
        SetState(MicrophoneState::Ready);
    } else {
        ExchangeState(MicrophoneState::Initializing, MicrophoneState::Uninitialized);
    }
}

void Microphone_XNA_Vocapt::OnRunningStateChanged(DeviceState state)
{
    bool wants = false;
    std::shared_ptr<Vocapt::IMicrophoneCapture> capture;
    {
        std::lock_guard lock(mutex);
        wants = wantsCapture;
        capture = microphone;
    }
    switch (state) {
    case DeviceState::DeviceStateUnInitialized:
        isAvailable = false;
        SetState(MicrophoneState::Uninitialized);
        break;
    case DeviceState::DeviceStateInError:
        isAvailable = false;
        SetState(MicrophoneState::Error);
        if (wants)
            ScheduleRecovery(RecoveryDelay);
        break;
    case DeviceState::DeviceStateInitialized:
        // A new initialisation: after a stop, or on the way back after a loss. A start
        // the client still wants follows from the component by itself.
        isAvailable = true;
        if (capture)
            ReadWaveFormat(*capture);
        SetState(wants ? MicrophoneState::Started : MicrophoneState::Ready);
        if (ForgetRecovery())
            Logger::InfoT("Microphone", "Capture is back");
        break;
    case DeviceState::DeviceStateStarting:
        // A start that was pending in the component (it opens the device first) when Stop
        // came: the component's stop waits for capture to begin, then ends it.
        if (!wants && capture)
            capture->Stop();
        break;
    case DeviceState::DeviceStateStopped:
        // Capture ended without Stop: start again.
        if (wants)
            ScheduleRecovery(std::chrono::milliseconds(0));
        break;
    default:
        break;
    }
}

// Capture thread.
void Microphone_XNA_Vocapt::OnDataReady(const Vocapt::DataReadyEventArgs& args)
{
    OnBufferReady(BufferReadyArgs{args.Buffer(), static_cast<std::int32_t>(args.Size())});
}

void Microphone_XNA_Vocapt::ReadWaveFormat(const Vocapt::IMicrophoneCapture& capture)
{
    WaveSoundFormat format;
    format.Encoding = WaveSoundFormatEncoding::Pcm;
    format.SampleRate = static_cast<std::int32_t>(capture.GetSampleRate());
    format.BitsPerSample = static_cast<std::int32_t>(capture.GetBitsPerSample());
    format.Channels = static_cast<std::int32_t>(capture.GetChannels());
    std::lock_guard lock(mutex);
    waveFormat = format;
}

void Microphone_XNA_Vocapt::ScheduleRecovery(std::chrono::milliseconds delay)
{
    bool logged = false;
    {
        std::lock_guard lock(mutex);
        if (std::exchange(recoveryScheduled, true))
            return;
        logged = std::exchange(recoveryLogged, true);
    }
    if (!logged)
        Logger::WarnT("Microphone", "Capture ended by itself; starting it again until it runs");
    std::weak_ptr<Microphone_XNA_Vocapt> weak = weak_from_this();
    // The clock's thread only hands over: starting the component may take a moment.
    Runtime::Clock::Current()->ScheduleAfter(delay, [weak] {
        Runtime::ThreadPool::Post([weak] {
            if (auto self = weak.lock())
                self->Recover();
        });
    });
}

// Whether a recovery was logged; the next outage is logged again.
bool Microphone_XNA_Vocapt::ForgetRecovery()
{
    std::lock_guard lock(mutex);
    return std::exchange(recoveryLogged, false);
}

// Pool thread.
void Microphone_XNA_Vocapt::Recover()
{
    std::shared_ptr<Vocapt::IMicrophoneCapture> capture;
    {
        std::lock_guard lock(mutex);
        recoveryScheduled = false;
        if (!wantsCapture)
            return;
        capture = microphone;
    }
    // Without an open source the component initialises first and starts when it is ready;
    // a failure comes back as an error and another attempt.
    if (capture)
        capture->Start();
}

} // namespace PlatformPCL::Sound
