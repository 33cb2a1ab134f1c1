#pragma once

#include "engine/PCL/Sound/Microphone.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Vocapt {
class IMicrophoneCapture;
class DeviceStateChangedEventArgs;
class DataReadyEventArgs;
enum class DeviceState : int32_t;
}

namespace PlatformPCL::Sound {

// The microphone over the capture component "Vocapt.MicrophoneCapture".
//
// It follows the component's states for as long as it lives: when capture stops by
// itself while the client is started (the component ended it, or the server or the
// source went away), the client starts the component again (at once after a stop, every
// RecoveryDelay after an error) until capture runs again or Stop is called, so the
// listener never stays deaf behind a client that believes it is started. After a Stop in
// Error, Restart takes the recovery up again.
//
// TryInitialize on the UI thread; Start, Stop and Restart on any thread; the component's events
// arrive on its capture thread.
class Microphone_XNA_Vocapt : public Microphone, public std::enable_shared_from_this<Microphone_XNA_Vocapt> {
public:
    using CaptureFactory = std::function<std::shared_ptr<Vocapt::IMicrophoneCapture>()>;

    static constexpr std::chrono::milliseconds PollInterval{100};
    static constexpr std::chrono::milliseconds RecoveryDelay{1000};

    // The factory creates the component; by default it is activated by class name.
    explicit Microphone_XNA_Vocapt(CaptureFactory factory = {});
    ~Microphone_XNA_Vocapt() override;

    // Installs a new client as Microphone::Instance.
    static void Extend();

    WaveSoundFormat GetWaveSoundFormat() const override;
    QCoro::Task<bool> TryInitialize() override;
    bool IsAvailable() const override { return isAvailable.load(); }
    void Start() override;
    void Stop() override;
    void Restart() override;

private:
    void OnStateChanged(const Vocapt::DeviceStateChangedEventArgs& args);
    void OnInitializationStateChanged(Vocapt::DeviceState state);
    void OnRunningStateChanged(Vocapt::DeviceState state);
    void OnDataReady(const Vocapt::DataReadyEventArgs& args);
    void ReadWaveFormat(const Vocapt::IMicrophoneCapture& capture);
    void ScheduleRecovery(std::chrono::milliseconds delay);
    void Recover();
    bool ForgetRecovery();

    CaptureFactory factory;
    std::atomic<bool> isAvailable = false;
    // The initialisation handler answers the component's states until TryInitialize has
    // seen the outcome; the running handler after that.
    std::atomic<bool> initializing = false;

    mutable std::mutex mutex;   // the object's lock; guards the members below
    std::shared_ptr<Vocapt::IMicrophoneCapture> microphone;
    WaveSoundFormat waveFormat;
    bool wantsCapture = false;        // Start was called and Stop was not
    bool recoveryScheduled = false;
    // A recovery was logged and capture has not run since: later attempts of the same
    // outage (every RecoveryDelay while the server is away) are not logged again.
    bool recoveryLogged = false;
    boost::signals2::scoped_connection stateConnection;
    boost::signals2::scoped_connection dataConnection;
};

} // namespace PlatformPCL::Sound
