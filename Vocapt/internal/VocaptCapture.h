#pragma once

#include "Vocapt/internal/DataReadyEvent.h"
#include "Vocapt/internal/DeviceStateChangedEvent.h"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Vocapt {

// The format packets are captured in, before the reduction to one channel.
struct MixFormat {
    uint32_t SampleRate = 0;
    uint32_t Channels = 0;
    uint32_t BitsPerSample = 0;
};

// One capture session on the desktop's default source, over the PulseAudio asynchronous
// API. The record stream names no source and may be moved: it follows the default source
// and the user's choice in the sound settings, and a source that is the monitor of an
// output (where it starts or where it is moved) ends capture, as no microphone.
//
// Threads: PulseAudio's threaded main loop runs the library and its callbacks, which only
// record what happened and wake the capture thread. The capture thread (one per engine)
// connects, reads the source's format, opens and closes the record stream, copies each
// packet under the main-loop lock and raises the engine's events with the lock released.
// StartCapture, StopCapture and Close may be called from any thread, including from
// handlers of the engine's own events.
class VocaptCapture : public std::enable_shared_from_this<VocaptCapture> {
    struct CreationKey {};

public:
    // Null when the library objects cannot be created.
    static std::shared_ptr<VocaptCapture> Create();
    explicit VocaptCapture(CreationKey) {}
    ~VocaptCapture();

    VocaptCapture(const VocaptCapture&) = delete;
    VocaptCapture& operator=(const VocaptCapture&) = delete;

    DeviceStateChangedEvent& StateEvent() { return m_stateEvent; }
    DataReadyEvent& DataEvent() { return m_dataEvent; }

    // Starts the capture thread, which connects to the server and ends in
    // DeviceStateInitialized or DeviceStateInError. Throws std::system_error when the
    // thread cannot start.
    void Activate();
    // Only from DeviceStateInitialized; otherwise CaptureResults::InvalidState.
    int32_t StartCapture();
    // From DeviceStateCapturing or DeviceStateInError; while starting, the stop waits for
    // the stream to open and then runs. Otherwise CaptureResults::InvalidState.
    int32_t StopCapture();
    // Ends the capture thread and releases the connection. Waits for the thread unless
    // called on it (from an event handler), in which case the thread ends after the handler.
    void Close();

    MixFormat GetMixFormat() const;
    // What failed, in the library's words ("call: reason"), for the diagnostic of the
    // error state; empty before a failure.
    std::string FailureText() const;

private:
    struct Callbacks;
    friend struct Callbacks;
    class LoopLock;

    struct LoopDeleter { void operator()(pa_threaded_mainloop* loop) const; };
    struct ContextDeleter { void operator()(pa_context* context) const; };
    struct StreamDeleter { void operator()(pa_stream* stream) const; };

    struct SourceFormat {
        std::string Name;
        uint32_t SampleRate = 0;
        uint8_t Channels = 0;
        pa_channel_map ChannelMap{};
        bool IsMonitor = false;
        bool Found = false;
        int Error = 0;   // a PulseAudio error code when the query failed
    };

    struct Packet {
        std::vector<uint8_t> Bytes;
        bool Discontinuity = false;
    };

    template <typename Change>
    void Post(Change change);

    void Run();
    int32_t Connect(LoopLock& lock);
    int32_t WaitUntilConnected(LoopLock& lock);
    int32_t ReadSourceFormat(LoopLock& lock);
    bool Step(LoopLock& lock);
    void OpenStream(LoopLock& lock);
    bool AwaitStreamReady(LoopLock& lock);
    void CheckSource();
    void CancelSourceQuery();
    bool RefuseMonitor(LoopLock& lock);
    bool ReadPackets(LoopLock& lock);
    int32_t TakePackets(std::vector<Packet>& packets);
    void Deliver(std::vector<Packet>& packets);
    void FinishStop(LoopLock& lock);
    void Fail(LoopLock& lock, int32_t code);
    void CloseStream();
    int32_t LibraryFailure(const char* call);
    void Diagnose(std::string text);
    bool ServerLost(DeviceState state) const;

    DeviceStateChangedEvent m_stateEvent;
    DataReadyEvent m_dataEvent;

    // Declared first so that it is freed last, after the objects that live on it.
    std::unique_ptr<pa_threaded_mainloop, LoopDeleter> m_loop;
    std::unique_ptr<pa_context, ContextDeleter> m_context;
    std::unique_ptr<pa_stream, StreamDeleter> m_stream;
    pa_time_event* m_connectTimeout = nullptr;
    // The query for the source the stream records from, while it runs.
    pa_operation* m_sourceQuery = nullptr;

    // Requests and callback results, guarded by the main-loop lock.
    bool m_quit = false;
    bool m_startRequested = false;
    bool m_stopRequested = false;
    bool m_stopPending = false;
    bool m_timedOut = false;
    SourceFormat m_source;
    // The stream opened or moved: the source it records from is looked at before more
    // packets are read. m_monitorSource names that source when it is a monitor.
    bool m_checkSource = false;
    bool m_moved = false;
    std::optional<std::string> m_monitorSource;
    // Bytes taken from the record stream since it opened, and where in that count the
    // gap left by a suspended source lies (the server sends no data while the source
    // sleeps, so what follows does not join on to what came before).
    uint64_t m_bytesTaken = 0;
    std::optional<uint64_t> m_gapAt;

    mutable std::mutex m_formatMutex;   // guards the two members below
    MixFormat m_format;
    std::string m_failureText;

    std::thread m_thread;
};

} // namespace Vocapt
