#pragma once

#include <functional>
#include <string>

namespace Veltrix::UI {

// The app around the framework's screens, which sits above them: a screen that covers
// the game tells the app as it opens and as it closes (each caller with its own reason
// text), and the info menu and the record button's sharing list tell it when they
// closed. The app installs its calls once at start-up; a call made before that is logged
// and goes nowhere. UI thread only.
class GameScreenHost {
public:
    struct Calls {
        std::function<void(const std::string& reason)> leaveGameScreen;
        std::function<void(const std::string& reason)> enterGameScreen;
        std::function<void()> infoMenuClosed;
        std::function<void(const std::string& reason)> stopTouchProcessing;
        std::function<void(const std::string& reason)> startTouchProcessing;
        std::function<void()> recorderSharingListClosed;
    };

    // Replaces the installed calls (empty ones: none).
    static void Install(Calls calls);

    static void LeaveGameScreen(const std::string& reason);
    static void EnterGameScreen(const std::string& reason);
    static void InfoMenuClosed();
    // The record button's sharing list closed and the game screen is back.
    static void RecorderSharingListClosed();
    // An overlay that must keep touches from the game while it is on screen.
    static void StopTouchProcessing(const std::string& reason);
    static void StartTouchProcessing(const std::string& reason);
};

} // namespace Veltrix::UI
