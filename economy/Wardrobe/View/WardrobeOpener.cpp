/*
 * Opens the wardrobe at most once at a time, behind a process-wide flag guarded by a mutex. A
 * request from any thread is handed to the UI thread, where readiness is checked and the flag is
 * set. After a fixed delay the clock's callback returns to the UI thread, stops game playback and
 * shows the page through the hooks. One closing callback runs when the page has gone or could not
 * be shown. It restores playback, clears the image cache and clears the flag, so a later request
 * can open the wardrobe again.
 */
#include "economy/Wardrobe/View/WardrobeOpener.h"

#include "economy/Addons/AddOnManager.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsPurchaseHelper.h"
#include "economy/VirtualCurrency/VcaManager.h"
#include "economy/Wardrobe/View/WardrobePage.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/Utils/ImageUtils.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/TaskPolicies.h"

#include <memory>
#include <mutex>
#include <utility>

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

// Shows the page as a popup and calls `closed` once it has gone, also when showing failed.
// UI thread.
QCoro::Task<> ShowAsPopup(std::shared_ptr<WardrobePage> page, std::function<void()> closed)
{
    // A failure while showing is logged here and not rethrown, so `closed` below still runs and
    // the open flag cannot stay set.
    try {
        co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(page), 0, false);
    } catch (const std::exception& e) {
        WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, "WardrobeOpener", e, "The wardrobe failed");
    }
    closed();
}

} // namespace

void WardrobeOpener::OpenWardrobe() { OpenWardrobe(AppHooks()); }

WardrobeOpener::Hooks WardrobeOpener::AppHooks()
{
    Hooks hooks;
    hooks.RunOnUiThread = [](std::function<void()> action) { Utils::CommonUtils::RunOnMainThreadAsync(std::move(action)); };
    hooks.IsReady = [] {
        // Without add-ons there is no manager, and gold coins are not created for nothing.
        const auto* addOns = Addons::AddOnManager::Instance();
        return addOns && addOns->IsReady() && VirtualCurrency::GoldCoinsPurchaseHelper::Instance().VcaManager().IsReady();
    };
    hooks.PreventGamePlayback = [](const char* reason) { Utils::PopupHost::PreventGamePlayback(reason); };
    hooks.AllowGamePlayback = [](const char* reason) { Utils::PopupHost::AllowGamePlayback(reason); };
    hooks.ShowPage = [](std::function<void()> closed) {
        auto* addOns = Addons::AddOnManager::Instance();
        if (!addOns) {
            closed();
            return;
        }
        auto page = std::make_shared<WardrobePage>(*addOns, VirtualCurrency::GoldCoinsPurchaseHelper::Instance().VcaManager());
        Runtime::Forget(ShowAsPopup(std::move(page), std::move(closed)));
    };
    hooks.ClearImageCache = [] { Utils::ImageUtils::ClearImageCache(true, true, true, true); };
    return hooks;
}

void WardrobeOpener::OpenWardrobe(Hooks hooks)
{
    // This is only a quick check. Two requests can both pass it, and OpenOnUiThread decides under
    // the lock.
    if (IsOpen())
        return;
    // The hooks move to the heap so the queued action can still use them after this call has
    // returned.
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
    // When the managers are not ready, the request is dropped without setting the flag, so a later
    // call may try again.
    if (!hooks.IsReady())
        return;
    {
        std::lock_guard lock(OpenLock());
        if (OpenMark())
            return;
        OpenMark() = true;
    }
    // The hooks are copied for the timer and the nested UI action, which both run after this
    // function has returned.
    auto shared = std::make_shared<Hooks>(hooks);
    // The clock calls back on its own thread; the page opens on the UI thread.
    Runtime::Clock::Current()->ScheduleAfter(DelayBeforeShowing, [shared] {
        shared->RunOnUiThread([shared] {
            // Runs once: when the page has closed, or when it could not be shown at all.
            auto closed = [shared, done = std::make_shared<bool>(false)] {
                // Both the page and the catch below may call `closed`. The shared flag makes any
                // second call do nothing, so playback is allowed and the flag cleared only once.
                if (std::exchange(*done, true))
                    return;
                shared->AllowGamePlayback(PlaybackReason);
                shared->ClearImageCache();
                std::lock_guard lock(OpenLock());
                OpenMark() = false;
            };
            try {
                shared->PreventGamePlayback(PlaybackReason);
                shared->ShowPage(closed);
            } catch (const std::exception& e) {
                WinUtils::Log::Logger::ErrorT("WardrobeOpener", "The wardrobe could not be shown: {0}", e.what());
                closed();
            }
        });
    });
}

} // namespace Veltrix::Parlora::Wardrobe::View
