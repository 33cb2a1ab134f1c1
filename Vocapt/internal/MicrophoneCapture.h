#pragma once

#include "Vocapt/IMicrophoneCapture.h"
#include "Vocapt/internal/VocaptCapture.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace Vocapt {

// The component's class: owns one capture engine at a time, follows its states (an error
// or a stop releases it, so the next Start opens the source afresh) and forwards its
// events. Created only through std::make_shared (its handlers hold it weakly).
class MicrophoneCapture final : public IMicrophoneCapture, public std::enable_shared_from_this<MicrophoneCapture> {
public:
    MicrophoneCapture() = default;
    ~MicrophoneCapture() override;

    void Initialize() override;
    bool IsInitialized() const override;
    void Start() override;
    void Stop() override;
    uint32_t GetSampleRate() const override;
    uint32_t GetBitsPerSample() const override;
    uint32_t GetChannels() const override;

private:
    // Runs on the thread that changed the engine's state (see IMicrophoneCapture).
    void OnEngineStateChanged(const VocaptCapture* engine, const DeviceStateChangedEventArgs& args);
    // Releases `engine` when it is the current one (any engine when null).
    void ReleaseEngine(const VocaptCapture* engine);

    mutable std::mutex m_mutex;
    std::shared_ptr<VocaptCapture> m_engine;
    boost::signals2::connection m_stateConnection;
    boost::signals2::connection m_dataConnection;
    MixFormat m_mixFormat;
    // The diagnostic written for the last error: the same failure again (a retry while
    // the server is away) is not written again until a device has been initialised.
    std::string m_lastDiagnostic;
    bool m_isInitialized = false;
    bool m_startPending = false;
};

} // namespace Vocapt
