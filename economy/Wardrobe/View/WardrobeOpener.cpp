#include "economy/Wardrobe/View/WardrobeOpener.h"

#include "runtime/clock/Clock.h"

#include <memory>
#include <mutex>

namespace Veltrix::Parlora::Wardrobe::View {

namespace {

std::mutex& OpenLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by OpenLock().
bool& OpenMark()
{
    static bool open = false;
    return open;
}

} // namespace

void WardrobeOpener::OpenWardrobe(Hooks hooks)
{
    if (IsOpen())
        return;
    auto shared = std::make_shared<Hooks>(std::move(hooks));
    shared->RunOnUiThread([shared] { OpenOnUiThread(*shared); });
}

bool WardrobeOpener::IsOpen()
{
    std::lock_guard lock(OpenLock());
    return OpenMark();
}

void WardrobeOpener::OpenOnUiThread(const Hooks& hooks)
{
    if (!hooks.IsReady())
        return;
    {
        std::lock_guard lock(OpenLock());
        if (OpenMark())
            return;
        OpenMark() = true;
    }
    auto shared = std::make_shared<Hooks>(hooks);
    // The clock calls back on its own thread; the page opens on the UI thread.
    Runtime::Clock::Current()->ScheduleAfter(DelayBeforeShowing, [shared] {
        shared->RunOnUiThread([shared] {
            shared->PreventGamePlayback(PlaybackReason);
            shared->ShowPage([shared] {
                shared->AllowGamePlayback(PlaybackReason);
                shared->ClearImageCache();
                std::lock_guard lock(OpenLock());
                OpenMark() = false;
            });
        });
    });
}

} // namespace Veltrix::Parlora::Wardrobe::View
