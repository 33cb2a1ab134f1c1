#include "Vocapt/internal/VocaptCapture.h"

#include "Vocapt/CaptureResults.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <cstring>
#include <utility>

namespace Vocapt {

namespace {

using enum DeviceState;

// A server that accepts the connection but never answers must not leave activation
// hanging: connecting and reading the source's format get this long together.
constexpr pa_usec_t ConnectTimeoutUsec = 5 * PA_USEC_PER_SEC;
// Packets of about 130 ms: the listener examines blocks of just over a quarter second, so
// two packets make a block and speech is heard as soon as with smaller ones, while the
// library's thread and the capture thread are woken some eight times a second for them
// rather than fifty.
constexpr pa_usec_t PacketUsec = 130 * PA_USEC_PER_MSEC;
constexpr uint32_t BytesPerSample = 2; // samples are always requested as 16-bit

int32_t ResultFromPulseError(int error)
{
    switch (error) {
    case PA_ERR_ACCESS:
        return CaptureResults::AccessDenied;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_NOENTITY:
        return CaptureResults::NoMicrophone;
    case PA_ERR_TIMEOUT:
        return CaptureResults::Timeout;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return CaptureResults::ResourcesInvalidated;
    default:
        return CaptureResults::Fail;
    }
}

// The first channel of `frames` interleaved 16-bit frames; zeros for a hole (no data).
std::vector<uint8_t> FirstChannel(const uint8_t* data, size_t frames, size_t channels)
{
    const size_t frameBytes = channels * BytesPerSample;
    if (!data)
        return std::vector<uint8_t>(frames * BytesPerSample);
    if (channels == 1)
        return std::vector<uint8_t>(data, data + frames * frameBytes);
    std::vector<uint8_t> samples(frames * BytesPerSample);
    for (size_t frame = 0; frame < frames; ++frame)
        std::memcpy(&samples[frame * BytesPerSample], data + frame * frameBytes, BytesPerSample);
    return samples;
}

} // namespace

// Holds PulseAudio's main-loop lock for the capture thread, which lets it go while it
// waits and while it raises events.
class VocaptCapture::LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock()
    {
        if (m_locked)
            pa_threaded_mainloop_unlock(m_loop);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

    void Lock()
    {
        pa_threaded_mainloop_lock(m_loop);
        m_locked = true;
    }
    void Unlock()
    {
        m_locked = false;
        pa_threaded_mainloop_unlock(m_loop);
    }
    // Sleeps until a callback or a request signals the loop.
    void Wait() { pa_threaded_mainloop_wait(m_loop); }

private:
    pa_threaded_mainloop* m_loop;
    bool m_locked = true;
};

// PulseAudio callbacks run on the main-loop thread with the lock held: they only record
// what happened and wake the capture thread.
struct VocaptCapture::Callbacks {
    static VocaptCapture& Engine(void* userdata) { return *static_cast<VocaptCapture*>(userdata); }
    static void Wake(void* userdata) { pa_threaded_mainloop_signal(Engine(userdata).m_loop.get(), 0 /* wait_for_accept */); }

    static void ContextState(pa_context*, void* userdata) { Wake(userdata); }
    static void StreamState(pa_stream*, void* userdata) { Wake(userdata); }
    static void StreamRead(pa_stream*, size_t, void* userdata) { Wake(userdata); }

    // The user (or the server, when the source went away) moved the stream to another source.
    static void StreamMoved(pa_stream*, void* userdata)
    {
        Engine(userdata).m_checkSource = true;
        Engine(userdata).m_moved = true;
        Wake(userdata);
    }

    // The source the stream records from; eol > 0 ends the answer, eol < 0 is a failure
    // (the source went away meanwhile, and the stream moves on or fails by itself).
    static void SourceChecked(pa_context*, const pa_source_info* info, int, void* userdata)
    {
        auto& engine = Engine(userdata);
        if (info && info->monitor_of_sink != PA_INVALID_INDEX)
            engine.m_monitorSource = info->name;
        Wake(userdata);
    }

    // Called when the source is suspended and again when it resumes. What the stream
    // holds at the suspension came before the gap; the next byte after it comes after.
    static void StreamSuspended(pa_stream* stream, void* userdata)
    {
        auto& engine = Engine(userdata);
        if (pa_stream_is_suspended(stream) != 1 || engine.m_gapAt)
            return;
        const size_t waiting = pa_stream_readable_size(stream);
        engine.m_gapAt = engine.m_bytesTaken + (waiting == static_cast<size_t>(-1) ? 0 : waiting);
    }

    static void ConnectTimedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        Engine(userdata).m_timedOut = true;
        Wake(userdata);
    }

    // Called once with the source, then once more with eol > 0; eol < 0 on failure.
    static void SourceInfo(pa_context* context, const pa_source_info* info, int eol, void* userdata)
    {
        auto& source = Engine(userdata).m_source;
        if (eol < 0)
            source.Error = pa_context_errno(context);
        if (info) {
            source.Name = info->name;
            source.SampleRate = info->sample_spec.rate;
            source.Channels = info->sample_spec.channels;
            source.ChannelMap = info->channel_map;
            source.IsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
            source.Found = true;
        }
        Wake(userdata);
    }
};

void VocaptCapture::LoopDeleter::operator()(pa_threaded_mainloop* loop) const
{
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void VocaptCapture::ContextDeleter::operator()(pa_context* context) const
{
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

void VocaptCapture::StreamDeleter::operator()(pa_stream* stream) const
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

std::shared_ptr<VocaptCapture> VocaptCapture::Create()
{
    auto engine = std::make_shared<VocaptCapture>(CreationKey{});
    engine->m_loop.reset(pa_threaded_mainloop_new());
    if (!engine->m_loop)
        return nullptr;
    // The context is created before the loop runs, so no lock is needed yet.
    engine->m_context.reset(pa_context_new(pa_threaded_mainloop_get_api(engine->m_loop.get()), "Mimblet"));
    if (!engine->m_context)
        return nullptr;
    pa_context_set_state_callback(engine->m_context.get(), &Callbacks::ContextState, engine.get());
    if (pa_threaded_mainloop_start(engine->m_loop.get()) < 0)
        return nullptr;
    return engine;
}

VocaptCapture::~VocaptCapture()
{
    if (m_thread.joinable()) {
        // The thread holds the engine alive while it runs, so the last owner can only be
        // here once the thread has finished its work; on the thread itself it cannot join.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    // Stop the loop before freeing what lives on it, so no callback runs meanwhile.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop.get());
    m_stream.reset();
    m_context.reset();
}

void VocaptCapture::Activate()
{
    // The capture thread begins by taking the loop's lock, and a connection that fails at
    // once closes the engine from that thread (Close reads m_thread): holding the lock until
    // m_thread is set keeps the thread from reading it half-assigned.
    LoopLock lock(m_loop.get());
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
}

template <typename Change>
void VocaptCapture::Post(Change change)
{
    LoopLock lock(m_loop.get());
    change();
    pa_threaded_mainloop_signal(m_loop.get(), 0 /* wait_for_accept */);
}

int32_t VocaptCapture::StartCapture()
{
    if (m_stateEvent.TrySetState({DeviceStateInitialized}, DeviceStateStarting))
        return CaptureResults::InvalidState;
    Post([this] { m_startRequested = true; });
    return CaptureResults::Ok;
}

int32_t VocaptCapture::StopCapture()
{
    const auto refused = m_stateEvent.TrySetState({DeviceStateCapturing, DeviceStateDiscontinuity, DeviceStateInError},
                                                  DeviceStateStopping);
    if (!refused) {
        Post([this] { m_stopRequested = true; });
        return CaptureResults::Ok;
    }
    // A stop that arrives while the stream is opening would otherwise be lost and leave
    // the microphone open: it runs as soon as capture has begun.
    if (*refused == DeviceStateStarting) {
        Post([this] { m_stopPending = true; });
        return CaptureResults::Ok;
    }
    return CaptureResults::InvalidState;
}

void VocaptCapture::Close()
{
    Post([this] { m_quit = true; });
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

MixFormat VocaptCapture::GetMixFormat() const
{
    std::lock_guard lock(m_formatMutex);
    return m_format;
}

std::string VocaptCapture::FailureText() const
{
    std::lock_guard lock(m_formatMutex);
    return m_failureText;
}

void VocaptCapture::Diagnose(std::string text)
{
    std::lock_guard lock(m_formatMutex);
    m_failureText = std::move(text);
}

// Capture thread.
void VocaptCapture::Run()
{
    LoopLock lock(m_loop.get());
    const int32_t result = Connect(lock);
    if (m_quit) {
        // Closed while connecting: nobody listens any more.
    } else if (result != CaptureResults::Ok) {
        Fail(lock, result);
    } else {
        {
            std::lock_guard formatLock(m_formatMutex);
            m_format = {m_source.SampleRate, m_source.Channels, BytesPerSample * 8};
        }
        lock.Unlock();
        m_stateEvent.SetState(DeviceStateInitialized);
        lock.Lock();
    }
    while (!m_quit) {
        if (!Step(lock))
            lock.Wait();
    }
    CloseStream();
    m_context.reset();
    lock.Unlock();
    pa_threaded_mainloop_stop(m_loop.get());
}

// Capture thread, lock held: connects and reads the default source's format.
int32_t VocaptCapture::Connect(LoopLock& lock)
{
    // Never start a server of our own: no server means no microphone.
    if (pa_context_connect(m_context.get(), nullptr /* default server */, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return LibraryFailure("pa_context_connect");
    m_connectTimeout = pa_context_rttime_new(m_context.get(), pa_rtclock_now() + ConnectTimeoutUsec,
                                             &Callbacks::ConnectTimedOut, this);
    int32_t result = WaitUntilConnected(lock);
    if (result == CaptureResults::Ok)
        result = ReadSourceFormat(lock);
    if (m_connectTimeout) {
        pa_threaded_mainloop_get_api(m_loop.get())->time_free(m_connectTimeout);
        m_connectTimeout = nullptr;
    }
    return result;
}

int32_t VocaptCapture::WaitUntilConnected(LoopLock& lock)
{
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context.get());
        if (state == PA_CONTEXT_READY)
            return CaptureResults::Ok;
        if (!PA_CONTEXT_IS_GOOD(state))
            return LibraryFailure("pa_context_connect");
        if (m_timedOut) {
            Diagnose("pa_context_connect: the server did not answer in time");
            return CaptureResults::Timeout;
        }
        if (m_quit)
            return CaptureResults::Fail;
        lock.Wait();
    }
}

int32_t VocaptCapture::ReadSourceFormat(LoopLock& lock)
{
    pa_operation* query = pa_context_get_source_info_by_name(m_context.get(), "@DEFAULT_SOURCE@", &Callbacks::SourceInfo, this);
    if (!query)
        return LibraryFailure("pa_context_get_source_info_by_name");
    while (pa_operation_get_state(query) == PA_OPERATION_RUNNING && !m_timedOut && !m_quit
           && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context.get())))
        lock.Wait();
    const bool answered = pa_operation_get_state(query) == PA_OPERATION_DONE;
    if (!answered)
        pa_operation_cancel(query);
    pa_operation_unref(query);

    if (m_quit)
        return CaptureResults::Fail;
    if (m_timedOut && !answered) {
        Diagnose("pa_context_get_source_info_by_name: the server did not answer in time");
        return CaptureResults::Timeout;
    }
    if (!answered || m_source.Error != 0)
        return LibraryFailure("pa_context_get_source_info_by_name");
    if (!m_source.Found)
        return CaptureResults::NoMicrophone;
    if (m_source.IsMonitor) {
        // A monitor only repeats what an output plays: capturing it would make the
        // character hear its own voice, so it counts as no microphone.
        Diagnose("the default source " + m_source.Name + " is the monitor of an output");
        return CaptureResults::NoMicrophone;
    }
    return CaptureResults::Ok;
}

// Capture thread, lock held: acts on one request or one batch of packets. Returns false
// when there was nothing to do, so the caller may sleep until the next wake-up.
bool VocaptCapture::Step(LoopLock& lock)
{
    const DeviceState state = m_stateEvent.GetState();
    if (ServerLost(state)) {
        Fail(lock, LibraryFailure("pa_context"));
        return true;
    }
    if (std::exchange(m_startRequested, false)) {
        OpenStream(lock);
        return true;
    }
    if (std::exchange(m_stopRequested, false)) {
        FinishStop(lock);
        return true;
    }
    if (state == DeviceStateStarting)
        return AwaitStreamReady(lock);
    if (state != DeviceStateCapturing)
        return false;
    if (std::exchange(m_stopPending, false)) {
        lock.Unlock();
        StopCapture();
        lock.Lock();
        return true;
    }
    if (std::exchange(m_checkSource, false)) {
        CheckSource();
        return true;
    }
    if (RefuseMonitor(lock))
        return true;
    // Nothing is read from a source not yet looked at: it may be a monitor.
    if (m_sourceQuery) {
        if (pa_operation_get_state(m_sourceQuery) == PA_OPERATION_RUNNING)
            return false;
        pa_operation_unref(std::exchange(m_sourceQuery, nullptr));
        return true;
    }
    return ReadPackets(lock);
}

// Lock held: asks which source the stream records from; the answer wakes the thread.
void VocaptCapture::CheckSource()
{
    CancelSourceQuery();
    const uint32_t source = m_stream ? pa_stream_get_device_index(m_stream.get()) : PA_INVALID_INDEX;
    if (source == PA_INVALID_INDEX)
        return;
    m_sourceQuery = pa_context_get_source_info_by_index(m_context.get(), source, &Callbacks::SourceChecked, this);
}

void VocaptCapture::CancelSourceQuery()
{
    if (!m_sourceQuery)
        return;
    pa_operation_cancel(m_sourceQuery);
    pa_operation_unref(std::exchange(m_sourceQuery, nullptr));
}

// Lock held: ends capture when the stream records from the monitor of an output (moved
// there, or put there by the server's memory of an earlier move): the character would
// hear its own voice. Returns whether it did.
bool VocaptCapture::RefuseMonitor(LoopLock& lock)
{
    if (!m_monitorSource)
        return false;
    Diagnose("the source " + *m_monitorSource + " is the monitor of an output");
    m_monitorSource.reset();
    // Moved away from a working microphone, capture lost it; started there, there was none.
    Fail(lock, m_moved ? CaptureResults::ResourcesInvalidated : CaptureResults::NoMicrophone);
    return true;
}

bool VocaptCapture::ServerLost(DeviceState state) const
{
    const bool needsServer = state == DeviceStateInitialized || state == DeviceStateStarting
                             || state == DeviceStateCapturing || state == DeviceStateDiscontinuity;
    return needsServer && pa_context_get_state(m_context.get()) != PA_CONTEXT_READY;
}

void VocaptCapture::OpenStream(LoopLock& lock)
{
    // The source's own rate, channels and channel order, so the server neither resamples
    // nor remixes; only the sample format is converted to 16-bit.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, m_source.SampleRate, m_source.Channels};
    m_stream.reset(pa_stream_new(m_context.get(), "Microphone", &spec, &m_source.ChannelMap));
    if (!m_stream) {
        Fail(lock, LibraryFailure("pa_stream_new"));
        return;
    }
    pa_stream_set_state_callback(m_stream.get(), &Callbacks::StreamState, this);
    pa_stream_set_read_callback(m_stream.get(), &Callbacks::StreamRead, this);
    pa_stream_set_suspended_callback(m_stream.get(), &Callbacks::StreamSuspended, this);
    pa_stream_set_moved_callback(m_stream.get(), &Callbacks::StreamMoved, this);
    m_bytesTaken = 0;
    m_gapAt.reset();
    m_moved = false;
    m_monitorSource.reset();

    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1); // server default
    attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(PacketUsec, &spec));
    // No source name: a stream the app did not tie to a source follows the desktop's default
    // input and may be moved in the sound settings. Where it lands is checked (CheckSource).
    if (pa_stream_connect_record(m_stream.get(), nullptr /* default source */, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        Fail(lock, LibraryFailure("pa_stream_connect_record"));
}

bool VocaptCapture::AwaitStreamReady(LoopLock& lock)
{
    if (!m_stream)
        return false;
    const pa_stream_state_t state = pa_stream_get_state(m_stream.get());
    if (!PA_STREAM_IS_GOOD(state)) {
        Fail(lock, LibraryFailure("pa_stream_connect_record"));
        return true;
    }
    if (state != PA_STREAM_READY)
        return false;
    m_checkSource = true;
    lock.Unlock();
    m_stateEvent.TrySetState({DeviceStateStarting}, DeviceStateCapturing);
    lock.Lock();
    return true;
}

bool VocaptCapture::ReadPackets(LoopLock& lock)
{
    if (!m_stream)
        return false;
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream.get()))) {
        Fail(lock, LibraryFailure("pa_stream"));
        return true;
    }
    std::vector<Packet> packets;
    const int32_t result = TakePackets(packets);
    if (!packets.empty()) {
        // Copied under the lock; raised without it, so handlers may call back into the engine.
        lock.Unlock();
        Deliver(packets);
        lock.Lock();
    }
    // A read that fails ends capture with its code; what was read before it is delivered.
    if (result != CaptureResults::Ok) {
        Fail(lock, result);
        return true;
    }
    return !packets.empty();
}

// Lock held: moves the packets waiting in the stream's buffer into `packets`. Returns the
// result code of a failed read, after which nothing more is taken.
int32_t VocaptCapture::TakePackets(std::vector<Packet>& packets)
{
    for (;;) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream.get(), &data, &bytes) < 0)
            return LibraryFailure("pa_stream_peek");
        if (bytes == 0)
            return CaptureResults::Ok;
        // A hole (no data for `bytes`) is a gap in the capture, and so is the first packet
        // after a suspension: either is reported as a discontinuity. A hole is delivered
        // as silence of its length, so the timeline stays whole.
        const bool afterGap = m_gapAt && m_bytesTaken >= *m_gapAt;
        if (afterGap)
            m_gapAt.reset();
        packets.push_back({FirstChannel(static_cast<const uint8_t*>(data), bytes / (m_source.Channels * BytesPerSample),
                                        m_source.Channels),
                           data == nullptr || afterGap});
        m_bytesTaken += bytes;
        if (pa_stream_drop(m_stream.get()) < 0)
            return LibraryFailure("pa_stream_drop");
    }
}

// Capture thread, lock released.
void VocaptCapture::Deliver(std::vector<Packet>& packets)
{
    for (Packet& packet : packets) {
        // A discontinuity is raised once; capture then goes on in Capturing without a
        // second event.
        const bool raisedDiscontinuity =
            packet.Discontinuity && !m_stateEvent.TrySetState({DeviceStateCapturing}, DeviceStateDiscontinuity);
        if (raisedDiscontinuity)
            m_stateEvent.TrySetState({DeviceStateDiscontinuity}, DeviceStateCapturing, false /* raise */);
        // A stop asked by a handler ends delivery: nothing is read while stopping.
        if (m_stateEvent.GetState() != DeviceStateCapturing)
            return;
        m_dataEvent.Raise(std::move(packet.Bytes));
    }
}

void VocaptCapture::FinishStop(LoopLock& lock)
{
    CloseStream();
    lock.Unlock();
    m_stateEvent.SetState(DeviceStateFlushing);
    m_stateEvent.SetState(DeviceStateStopped);
    lock.Lock();
}

void VocaptCapture::Fail(LoopLock& lock, int32_t code)
{
    CloseStream();
    m_stopPending = false;
    lock.Unlock();
    m_stateEvent.SetState(DeviceStateInError, code);
    lock.Lock();
}

void VocaptCapture::CloseStream()
{
    CancelSourceQuery();
    m_checkSource = false;
    m_monitorSource.reset();
    m_stream.reset();
}

// Lock held: notes which call failed and why, and maps the library's error to a result code.
int32_t VocaptCapture::LibraryFailure(const char* call)
{
    const int error = pa_context_errno(m_context.get());
    Diagnose(std::string(call) + ": " + pa_strerror(error));
    return ResultFromPulseError(error);
}

} // namespace Vocapt
