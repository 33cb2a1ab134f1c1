/*
 * Keeps the session clock in memory and mirrors it into stored properties. Init loads or seeds the
 * clock, OnAppPause writes the pause time, and OnAppResume uses that pause to decide whether
 * CreateNewSession moves to the next session. It then fires OnNewSession outside the lock.
 * CreateNewSession and AfterInit are virtual, so a subclass's additions run inside the same locked
 * sequence.
 */
#include "network/Data/AppSession.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"

#include <QDateTime>

namespace Veltrix::Gleamnet::Data {

using WinUtils::Log::Logger;

namespace {

std::int64_t NowMs() { return Runtime::Clock::Current()->WallTimeMs(); }

std::string LocalTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

void AppSession::Init()
{
    std::lock_guard lock(Lock);
    const std::int64_t now = NowMs();
    // Only the first run of an installation finds no stored first-start time; it stores now and
    // marks the first start.
    if (const auto stored = m_firstStartTimePref.Value()) {
        m_firstStartTime = *stored;
    } else {
        m_firstStartTime = now;
        m_firstStartTimePref.SetValue(now);
        m_isFirstStart = true;
    }
    // Missing start or pause times default to now, so on a fresh install the resume in AfterInit
    // sees no pause and starts no session.
    m_startTime = m_startTimePref.Value().value_or(now);
    m_pauseTime = m_pauseTimePref.Value().value_or(now);
    m_sessionId = m_sessionIdPref.Value();
    AfterInit();
}

void AppSession::AfterInit()
{
    // Treats the time since the stored pause as a pause, so a relaunch after a long gap starts a
    // new session.
    OnAppResume();
    if (Logger::DebugEnabled()) {
        std::lock_guard lock(Lock);
        Logger::DebugT(Tag, "Init StartTime={0}, PauseTime={1}, SessionId={2}, PreviousSessionDuration={3}, FirstStartTime={4}, IsFirstStart={5}",
                       LocalTime(m_startTime), LocalTime(m_pauseTime), m_sessionId, m_previousSessionDuration.count(),
                       LocalTime(m_firstStartTime), m_isFirstStart);
    }
}

void AppSession::OnAppPause()
{
    std::lock_guard lock(Lock);
    m_startTimePref.SetValue(m_startTime);
    m_pauseTime = NowMs();
    m_pauseTimePref.SetValue(m_pauseTime);
}

void AppSession::OnAppResume()
{
    Milliseconds previousSessionDuration{0};
    Milliseconds pauseDuration{0};
    std::int32_t sessionId = 0;
    {
        std::lock_guard lock(Lock);
        const std::int64_t now = NowMs();
        // A pause time ahead of the clock is left alone: no new session and no stored change.
        if (m_pauseTime > now) {
            Logger::WarnT(Tag, "Last pause time is in future! PauseTime={0}, now={1}", LocalTime(m_pauseTime), LocalTime(now));
            return;
        }
        // Example: paused at 1,000,000 ms, a resume at 1,180,000 is exactly three minutes later
        // and continues the session, while 1,180,001 starts a new one.
        if (now <= m_pauseTime + SessionResetPauseDuration.count())
            return;
        CreateNewSession(m_pauseTime);
        // Copied under the lock so the event carries this session's values even if another thread
        // changes them before it fires.
        previousSessionDuration = m_previousSessionDuration;
        pauseDuration = m_pauseDuration;
        sessionId = m_sessionId;
    }
    FireNewSessionEvent(previousSessionDuration, pauseDuration, sessionId);
}

void AppSession::CreateNewSession(std::int64_t toTime)
{
    std::lock_guard lock(Lock);
    const std::int64_t now = NowMs();
    // The previous session ends when the pause began, not now; e.g. start 0, pause 600,000, now
    // 900,000 gives 600,000 ms previous and 300,000 ms pause.
    m_previousSessionDuration = Milliseconds(toTime - m_startTime);
    m_pauseDuration = Milliseconds(now - m_pauseTime);
    // Truncation to seconds means only a gap of at least a whole second backward is logged; -500
    // ms becomes 0.
    if (std::chrono::duration_cast<std::chrono::seconds>(m_previousSessionDuration).count() < 0)
        Logger::WarnT(Tag, "PreviousSessionDuration is negative ({0}), user manually changed time back", m_previousSessionDuration.count());
    // Numbered one higher because the id is incremented below.
    Logger::DebugT(Tag, "New session #{0}, StartTime={1}, PauseTime={2}, PreviousSessionDuration={3}, PauseDuration={4}",
                   m_sessionId + 1, LocalTime(m_startTime), LocalTime(m_pauseTime), m_previousSessionDuration.count(),
                   m_pauseDuration.count());
    m_startTime = now;
    m_pauseTime = now;
    ++m_sessionId;
    m_isFirstStart = false;
    // Persisted so a restart resumes from the new session's times and id.
    m_startTimePref.SetValue(m_startTime);
    m_pauseTimePref.SetValue(m_pauseTime);
    m_sessionIdPref.SetValue(m_sessionId);
}

void AppSession::FireNewSessionEvent(Milliseconds previousSessionDuration, Milliseconds pauseDuration, std::int32_t sessionId)
{
    if (!OnNewSession.empty())
        OnNewSession(previousSessionDuration, pauseDuration, sessionId);
}

std::int64_t AppSession::FirstStartTime() const { std::lock_guard lock(Lock); return m_firstStartTime; }
void AppSession::SetFirstStartTime(std::int64_t value) { std::lock_guard lock(Lock); m_firstStartTime = value; }
bool AppSession::IsFirstStart() const { std::lock_guard lock(Lock); return m_isFirstStart; }
void AppSession::SetIsFirstStart(bool value) { std::lock_guard lock(Lock); m_isFirstStart = value; }
std::int32_t AppSession::SessionId() const { std::lock_guard lock(Lock); return m_sessionId; }
void AppSession::SetSessionId(std::int32_t value) { std::lock_guard lock(Lock); m_sessionId = value; }
AppSession::Milliseconds AppSession::PreviousSessionDuration() const { std::lock_guard lock(Lock); return m_previousSessionDuration; }
void AppSession::SetPreviousSessionDuration(Milliseconds value) { std::lock_guard lock(Lock); m_previousSessionDuration = value; }
AppSession::Milliseconds AppSession::PauseDuration() const { std::lock_guard lock(Lock); return m_pauseDuration; }
void AppSession::SetPauseDuration(Milliseconds value) { std::lock_guard lock(Lock); m_pauseDuration = value; }

} // namespace Veltrix::Gleamnet::Data
