#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Veltrix::Mimblet::XAML {

// The cardboard sign that slides in now and then while the character idles and invites
// the user to watch a clip for food. Its schedule (milliseconds since the epoch on the
// replaceable clock) is kept in memory only: 30 s after the sign's creation, 45 s after
// an untapped showing, the server's time-out after the idle check that follows a tap,
// at once after the hungry animation; never in the first app sessions. UI thread only.
class CardboardControl : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr double ANIMATION_SPEED_RATIO = 1.2;
    static constexpr std::int64_t FIRST_POPUP_DELAY = 30;
    static constexpr std::int64_t ShowingMillis = 5000;

    // What the sign asks of the rest of the app; tests give their own.
    struct Services {
        std::function<bool()> VideoClipAvailable;
        std::function<bool()> InternetAvailable;
        std::function<std::int32_t()> SessionId;
        std::function<void()> StartShowingVideoClip;
    };
    static void SetServices(Services services);

    CardboardControl();
    ~CardboardControl() override;

    static CardboardControl* LastInstance();

    void SetDelay(std::int64_t seconds);
    // Server settings of the sign ("ext.fHC.*"); a missing key keeps its value.
    void GridDataAvailable(const nlohmann::json* grid);
    // Every game animation's start: the character is busy, a visible sign goes at once.
    static void OnAnimationStarted();
    static void Prevent();
    // A blink or yawn ended: the character idles.
    static void OnIdleAnimationFinished();
    // The hungry animation ended: the sign is due at once.
    static void OnHungryAnimationFinished();
    void CheckTimeouts();
    void WindowSizeChanged(double width, double height);

    bool Disabled() const { return m_disabled; }
    std::int64_t Timeout() const { return m_timeout; }
    std::int64_t NoClickTimeout() const { return m_noClickTimeout; }
    std::int64_t MinSession() const { return m_minSession; }
    std::int64_t NextDisplayTime() const { return m_nextDisplayTime; }
    bool AnimationInProgress() const { return m_animationInProgress; }
    bool IsShown() const;

private:
    void OnPointerPressed();
    void OnWiggleReturnCompleted();
    void Collapse();
    static std::int64_t Now();

    bool m_disabled = false;
    std::int64_t m_timeout = 20;
    std::int64_t m_noClickTimeout = 45;
    std::int64_t m_minSession = 3;
    std::int64_t m_nextDisplayTime = 0;
    bool m_animationInProgress = false;
    bool m_clicked = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Mimblet::XAML
