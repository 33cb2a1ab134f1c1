#pragma once

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace Veltrix::Gleamnet::Data {

// The app's usage-session clock: when the app first started, when the current session
// started, when it was last paused and how many sessions there have been. A resume after a
// pause of more than SessionResetPauseDuration starts the next session; a pause of exactly
// that length continues the current one. Times are wall-clock milliseconds since the Unix
// epoch from Runtime::Clock, stored in the local settings across runs.
//
// Any thread: the operations run under one recursive lock (Init re-enters it through
// AfterInit and OnAppResume). OnNewSession handlers run on the resuming thread after the
// lock is released.
class AppSession {
public:
    using Milliseconds = std::chrono::milliseconds;
    // (previousSessionDuration, pauseDuration, sessionId)
    using NewSessionHandler = void(Milliseconds previousSessionDuration, Milliseconds pauseDuration, std::int32_t sessionId);

    static constexpr std::string_view Tag = "AppSession";
    static constexpr Milliseconds SessionResetPauseDuration = std::chrono::minutes(3);

    virtual ~AppSession() = default;

    // Loads the stored clock, then AfterInit.
    void Init();
    // Records a pause now.
    void OnAppPause();
    // Starts a new session when the pause lasted more than SessionResetPauseDuration.
    void OnAppResume();

    boost::signals2::signal<NewSessionHandler> OnNewSession;
    void FireNewSessionEvent(Milliseconds previousSessionDuration, Milliseconds pauseDuration, std::int32_t sessionId);

    std::int64_t FirstStartTime() const;
    void SetFirstStartTime(std::int64_t value);
    bool IsFirstStart() const;
    void SetIsFirstStart(bool value);
    std::int32_t SessionId() const;
    void SetSessionId(std::int32_t value);
    Milliseconds PreviousSessionDuration() const;
    void SetPreviousSessionDuration(Milliseconds value);
    Milliseconds PauseDuration() const;
    void SetPauseDuration(Milliseconds value);
    bool IsFirstSession() const { return SessionId() == 0; }

protected:
    virtual void AfterInit();
    // Moves to the next session; `toTime` is when the last pause began. Called under Lock.
    virtual void CreateNewSession(std::int64_t toTime);

    // Re-entered by Init -> AfterInit -> OnAppResume -> CreateNewSession.
    mutable std::recursive_mutex Lock;

    std::int64_t m_startTime = 0;
    std::int64_t m_pauseTime = 0;
    std::int64_t m_firstStartTime = 0;
    bool m_isFirstStart = false;
    std::int32_t m_sessionId = 0;
    Milliseconds m_previousSessionDuration{0};
    Milliseconds m_pauseDuration{0};

private:
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::int64_t>> m_firstStartTimePref{"GN.AppSession.FirstStartDateTime", std::nullopt};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::int64_t>> m_startTimePref{"GN.AppSession.StartTime", std::nullopt};
    WinUtils::Storage::IsolatedStorageProperty<std::optional<std::int64_t>> m_pauseTimePref{"GN.AppSession.PauseTime", std::nullopt};
    WinUtils::Storage::IsolatedStorageProperty<std::int32_t> m_sessionIdPref{"GN.AppSession.SessionId", 0};
};

} // namespace Veltrix::Gleamnet::Data
