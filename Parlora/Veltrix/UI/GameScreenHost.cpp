/*
 * Forwards the framework's game-screen notifications to the calls the app installed, held in one
 * function-local static table; each forwarder passes its reason text through, or logs a warning
 * naming the call when that slot is empty.
 */
#include "Parlora/Veltrix/UI/GameScreenHost.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::UI {

namespace {

GameScreenHost::Calls& Installed()
{
    // Built on first use, so calls made before Install find it empty rather than uninitialised.
    static GameScreenHost::Calls calls;   // UI thread only
    return calls;
}

// Runs `call` when the app installed it; logs the lost call otherwise.
template <typename Call, typename... Args>
void Run(const Call& call, const char* name, const Args&... args)
{
    if (call)
        call(args...);
    else
        WinUtils::Log::Logger::WarnT("GameScreenHost", "No app installed; {0} goes nowhere", std::string(name));
}

} // namespace

// Replaces the whole table: a slot left empty in the new Calls drops a call installed earlier.
void GameScreenHost::Install(Calls calls) { Installed() = std::move(calls); }

void GameScreenHost::LeaveGameScreen(const std::string& reason)
{
    Run(Installed().leaveGameScreen, "LeaveGameScreen", reason);
}

void GameScreenHost::EnterGameScreen(const std::string& reason)
{
    Run(Installed().enterGameScreen, "EnterGameScreen", reason);
}

void GameScreenHost::InfoMenuClosed() { Run(Installed().infoMenuClosed, "InfoMenuClosed"); }

void GameScreenHost::RecorderSharingListClosed()
{
    Run(Installed().recorderSharingListClosed, "RecorderSharingListClosed");
}

void GameScreenHost::StopTouchProcessing(const std::string& reason)
{
    Run(Installed().stopTouchProcessing, "StopTouchProcessing", reason);
}

void GameScreenHost::StartTouchProcessing(const std::string& reason)
{
    Run(Installed().startTouchProcessing, "StartTouchProcessing", reason);
}

} // namespace Veltrix::UI
