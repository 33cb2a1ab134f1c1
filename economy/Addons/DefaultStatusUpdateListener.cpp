/*
 * Each callback saves the add-on's current state, sets the new state and the progress or error,
 * and announces one change carrying the saved state. The event is fired through a UI-thread call.
 * Progress announcements are throttled. Start clears the finished flag, while finish, error and
 * cancel set it.
 */
#include "economy/Addons/DefaultStatusUpdateListener.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnChangeEvent.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"
#include "runtime/threading/UiThread.h"

#include <vector>

namespace Veltrix::Parlora::Addons {

using WinUtils::Log::Logger;

void DefaultStatusUpdateListener::Announce(AddOnState previousState) const
{
    // A one-element list of the add-on and its state before the change.
    std::vector<AddOnChangeEvent> changes{{addOn, previousState}};
    // The list is moved into the lambda so it outlives this call.
    Runtime::CallOnUiThread([changes = std::move(changes)] {
        Events::EventBus::Instance().FireEvent(Events::CommonEvents::ADDONS_CHANGED, changes);
    });
}

void DefaultStatusUpdateListener::OnStarted()
{
    isFinished = false;
    Logger::DebugT(TAG, "Add-on {0} started installing", addOn->Id());
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::DOWNLOADING);
    addOn->SetInstallProgress(0);
    Announce(previous);
}

void DefaultStatusUpdateListener::OnPending()
{
    Logger::DebugT(TAG, "Add-on {0} pending", addOn->Id());
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::PENDING_INSTALL);
    addOn->SetInstallProgress(0);
    Announce(previous);
}

void DefaultStatusUpdateListener::OnProgressChange(std::int32_t percent, bool isExtracting)
{
    const auto previous = addOn->State();
    addOn->SetState(isExtracting ? AddOnState::EXTRACTING : AddOnState::DOWNLOADING);
    addOn->SetInstallProgress(percent);
    const std::int64_t now = Runtime::Clock::Current()->SteadyMs();
    // The state and progress are set on every call; only the announcement is throttled. Because
    // the first stamp is int32 min, the first call announces. Calls at 0, 100 and 260 ms announce
    // at 0 and 260.
    if (now - lastEventFiredTicks > ProgressAnnouncementMs) {
        lastEventFiredTicks = now;
        Announce(previous);
    }
}

void DefaultStatusUpdateListener::OnFinished()
{
    isFinished = true;
    Logger::DebugT(TAG, "Add-on {0} finished installing", addOn->Id());
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::READY);
    addOn->SetInstallProgress(100);
    Announce(previous);
}

void DefaultStatusUpdateListener::OnError(std::exception_ptr error)
{
    isFinished = true;
    Logger::ErrorT(TAG, error, "Error installing add-on {0}", addOn->Id());
    const auto previous = addOn->State();
    addOn->SetState(AddOnState::INSTALL_ERROR);
    addOn->SetInstallError(std::move(error));
    Announce(previous);
}

void DefaultStatusUpdateListener::OnCanceled()
{
    isFinished = true;
    Logger::InfoT(TAG, "Canceled installing add-on {0}", addOn->Id());
    const auto previous = addOn->State();
    // Falls back to the owned state derived from the add-on's info state, not to a fixed state.
    addOn->SetState(OwnedStateOf(addOn->AddonInfoState()));
    Announce(previous);
}

} // namespace Veltrix::Parlora::Addons
