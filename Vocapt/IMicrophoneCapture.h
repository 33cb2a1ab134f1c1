#pragma once

// The microphone capture component as the main program sees it: activated by class name
// ("Vocapt.MicrophoneCapture") from libVocapt.so and used only through this interface.

#include "runtime/activation/IInspectable.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Vocapt {

inline constexpr const char* MicrophoneCaptureClassName = "Vocapt.MicrophoneCapture";

// Capture states; the values are shared with the main program and never change.
// Capture enters 0, 1, 2, 3, 5, 6, 8, 11 and 12; the others are declared only.
enum class DeviceState : int32_t {
    DeviceStateUnInitialized = 0,
    DeviceStateInError = 1,
    DeviceStateDiscontinuity = 2,
    DeviceStateFlushing = 3,
    DeviceStateActivated = 4,
    DeviceStateInitialized = 5,
    DeviceStateStarting = 6,
    DeviceStatePlaying = 7,
    DeviceStateCapturing = 8,
    DeviceStatePausing = 9,
    DeviceStatePaused = 10,
    DeviceStateStopping = 11,
    DeviceStateStopped = 12,
};

class DeviceStateChangedEventArgs {
public:
    DeviceStateChangedEventArgs(DeviceState state, int32_t errorCode) : m_state(state), m_errorCode(errorCode) {}

    DeviceState State() const { return m_state; }
    // The 32-bit result code behind the change (see CaptureResults.h); 0 for ordinary changes.
    int32_t ErrorCode() const { return m_errorCode; }

private:
    DeviceState m_state;
    int32_t m_errorCode;
};

// One captured packet: 16-bit little-endian samples of the first channel only.
class DataReadyEventArgs {
public:
    explicit DataReadyEventArgs(std::vector<uint8_t> buffer) : m_buffer(std::move(buffer)) {}

    // A new array for every packet.
    const std::vector<uint8_t>& Buffer() const { return m_buffer; }
    // The number of bytes in Buffer().
    uint32_t Size() const { return static_cast<uint32_t>(m_buffer.size()); }

private:
    std::vector<uint8_t> m_buffer;
};

class IMicrophoneCapture;
using DeviceStateChangedHandler = std::function<void(IMicrophoneCapture& sender, const DeviceStateChangedEventArgs& args)>;
using DataReadyHandler = std::function<void(IMicrophoneCapture& sender, const DataReadyEventArgs& args)>;

// Captures the default audio source. Every outcome arrives as an event; no member throws
// for a missing, refused or lost device.
class __attribute__((visibility("default"))) IMicrophoneCapture : public Runtime::IInspectable {
public:
    // Raised on the thread that made the change: the caller of Initialize, Start or Stop
    // for immediate changes, otherwise the component's capture thread.
    boost::signals2::signal<void(IMicrophoneCapture&, const DeviceStateChangedEventArgs&)> StateChanged;
    // Raised on the component's capture thread, once per packet, in capture order.
    boost::signals2::signal<void(IMicrophoneCapture&, const DataReadyEventArgs&)> DataReady;

    // Starts opening the default source (replacing any earlier engine); the outcome is
    // DeviceStateInitialized or DeviceStateInError.
    virtual void Initialize() = 0;
    // True from DeviceStateInitialized until an error.
    virtual bool IsInitialized() const = 0;
    // Starts capturing; without an open source it initialises first and starts when the
    // source is ready. A start already pending, or a wrong state, does nothing.
    virtual void Start() = 0;
    // Stops capturing; refused (no change) when nothing is capturing.
    virtual void Stop() = 0;
    // The source's own rate; 0 before initialisation and after an error.
    virtual uint32_t GetSampleRate() const = 0;
    // 16 once initialised; 0 before initialisation and after an error.
    virtual uint32_t GetBitsPerSample() const = 0;
    // Always 1: packets carry the first channel only.
    virtual uint32_t GetChannels() const = 0;
};

} // namespace Vocapt
