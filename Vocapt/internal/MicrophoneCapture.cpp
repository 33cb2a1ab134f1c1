#include "Vocapt/internal/MicrophoneCapture.h"

#include "Vocapt/CaptureResults.h"

#include <QLoggingCategory>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace Vocapt {

namespace {

using enum DeviceState;

Q_LOGGING_CATEGORY(VocaptLog, "Vocapt")

// What the code means to a user.
std::string CodeText(int32_t code)
{
    switch (code) {
    case CaptureResults::NoMicrophone: return "No microphone available";
    case CaptureResults::AccessDenied: return "Access Denied";
    case CaptureResults::ResourcesInvalidated: return "Endpoint Lost Access To Resources";
    default: return "Capture failed";
    }
}

// The diagnostic of an error, one line: what it means, the code, then what failed in the
// library's words.
std::string Diagnostic(int32_t code, const std::string& failure)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08" PRIx32, static_cast<uint32_t>(code));
    return CodeText(code) + " (" + hex + ")" + (failure.empty() ? std::string() : ": " + failure);
}

// A missing or lost microphone is an ordinary state of a desktop (no server, no source, a
// server that restarts), which the client recovers from: a warning; anything else is an
// error.
void Report(int32_t code, const std::string& diagnostic)
{
    if (code == CaptureResults::NoMicrophone || code == CaptureResults::ResourcesInvalidated)
        qCWarning(VocaptLog, "%s", diagnostic.c_str());
    else
        qCCritical(VocaptLog, "%s", diagnostic.c_str());
}

} // namespace

MicrophoneCapture::~MicrophoneCapture()
{
    ReleaseEngine(nullptr);
}

void MicrophoneCapture::Initialize()
{
    ReleaseEngine(nullptr);
    auto engine = VocaptCapture::Create();
    if (!engine) {
        OnEngineStateChanged(nullptr, DeviceStateChangedEventArgs(DeviceStateInError, CaptureResults::OutOfMemory));
        return;
    }
    const VocaptCapture* key = engine.get();
    std::weak_ptr<MicrophoneCapture> weakSelf = weak_from_this();
    auto stateConnection = engine->StateEvent().StateChangedEvent.connect(
        [weakSelf, key](const DeviceStateChangedEventArgs& args) {
            if (auto self = weakSelf.lock())
                self->OnEngineStateChanged(key, args);
        });
    auto dataConnection = engine->DataEvent().DataReady.connect([weakSelf](const DataReadyEventArgs& args) {
        if (auto self = weakSelf.lock())
            self->DataReady(*self, args);
    });
    {
        std::lock_guard lock(m_mutex);
        m_engine = engine;
        m_stateConnection = stateConnection;
        m_dataConnection = dataConnection;
    }
    try {
        engine->Activate();
    } catch (const std::system_error&) {
        OnEngineStateChanged(key, DeviceStateChangedEventArgs(DeviceStateInError, CaptureResults::Fail));
    }
}

bool MicrophoneCapture::IsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_isInitialized;
}

void MicrophoneCapture::Start()
{
    std::shared_ptr<VocaptCapture> engine;
    {
        std::lock_guard lock(m_mutex);
        if (m_startPending)
            return;
        engine = m_engine;
        m_startPending = !engine;
    }
    if (engine)
        engine->StartCapture();
    else
        Initialize();
}

void MicrophoneCapture::Stop()
{
    std::shared_ptr<VocaptCapture> engine;
    {
        std::lock_guard lock(m_mutex);
        engine = m_engine;
    }
    if (engine)
        engine->StopCapture();
}

uint32_t MicrophoneCapture::GetSampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_mixFormat.SampleRate;
}

uint32_t MicrophoneCapture::GetBitsPerSample() const
{
    std::lock_guard lock(m_mutex);
    return m_mixFormat.BitsPerSample;
}

uint32_t MicrophoneCapture::GetChannels() const
{
    return 1;
}

void MicrophoneCapture::OnEngineStateChanged(const VocaptCapture* engine, const DeviceStateChangedEventArgs& args)
{
    std::shared_ptr<VocaptCapture> startNow;
    std::string diagnostic;
    {
        std::lock_guard lock(m_mutex);
        // A late event of an engine that Initialize has already replaced.
        if (engine && engine != m_engine.get())
            return;
        if (args.State() == DeviceStateInError) {
            m_isInitialized = false;
            m_mixFormat = {};
            // A start waiting for this engine will never come; the next Start tries again.
            m_startPending = false;
            diagnostic = Diagnostic(args.ErrorCode(), m_engine ? m_engine->FailureText() : std::string());
            if (diagnostic == m_lastDiagnostic)
                diagnostic.clear();
            else
                m_lastDiagnostic = diagnostic;
        } else if (args.State() == DeviceStateInitialized) {
            m_isInitialized = true;
            m_mixFormat = m_engine->GetMixFormat();
            m_lastDiagnostic.clear();
            if (std::exchange(m_startPending, false))
                startNow = m_engine;
        }
    }
    if (args.State() == DeviceStateInError) {
        ReleaseEngine(engine);
        // The component has no log of its own: its diagnostics go to Qt's message handler,
        // which the app routes into its log (and a program without one onto stderr).
        if (!diagnostic.empty())
            Report(args.ErrorCode(), diagnostic);
    } else if (args.State() == DeviceStateStopped) {
        ReleaseEngine(engine);
    }
    StateChanged(*this, args);
    // Subscribers hear Initialized before the Starting it leads to.
    if (startNow)
        startNow->StartCapture();
}

void MicrophoneCapture::ReleaseEngine(const VocaptCapture* engine)
{
    std::shared_ptr<VocaptCapture> released;
    boost::signals2::connection stateConnection;
    boost::signals2::connection dataConnection;
    {
        std::lock_guard lock(m_mutex);
        if (engine && engine != m_engine.get())
            return;
        released = std::move(m_engine);
        stateConnection = std::exchange(m_stateConnection, {});
        dataConnection = std::exchange(m_dataConnection, {});
    }
    stateConnection.disconnect();
    dataConnection.disconnect();
    if (released)
        released->Close();
}

} // namespace Vocapt
