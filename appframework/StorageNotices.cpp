/*
 * Builds and shows the two storage notices as one-button dialogs: one when the settings store
 * replaced a damaged file, and one when a write to the store first fails.
 * ShowDamagedStoreNoticeAsync checks the store once and logs before showing. WatchWrites hooks the
 * store's WriteFailed signal, and the returned scoped connection ends the watch when it is
 * destroyed.
 */
#include "appframework/StorageNotices.h"

#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/PopupHost.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"

#include <atomic>
#include <memory>

namespace Veltrix::Core {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "StorageNotices";

QCoro::Task<> ShowNoticeAsync(std::string title, std::string message)
{
    Utils::PopupHost::DialogRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    // The only button is the localized OK, and the dialog's answer is not looked at.
    request.buttons.push_back(Parlora::Localization::LocalizationManager::Ok());
    co_await Utils::PopupHost::ShowDialogAsync(std::move(request));
}

} // namespace

std::string StorageNotices::DamagedStoreMessage(const std::filesystem::path& damagedCopy)
{
    return "Mimblet could not read its saved data, so it has started afresh. The damaged file is kept as "
           + damagedCopy.string() + ".";
}

std::string StorageNotices::UnsavedProgressMessage(const std::filesystem::path& dataFolder)
{
    return "Mimblet cannot save to its data folder " + dataFolder.string()
           + ": the disk is full or cannot be written. What happens now is lost when Mimblet closes. Free some space "
             "so that Mimblet can save again.";
}

QCoro::Task<> StorageNotices::ShowDamagedStoreNoticeAsync()
{
    const auto replaced = Runtime::SettingsStore::Current()->ReplacedDamagedFile();
    // No replaced file means the store opened cleanly, so there is nothing to show.
    if (!replaced)
        co_return;
    Logger::WarnT(TAG, "The saved data was damaged ({0}) and has been started afresh; the damaged file is kept as {1}",
                  replaced->reason, replaced->damagedCopy.string());
    co_await ShowNoticeAsync("Saved data damaged", DamagedStoreMessage(replaced->damagedCopy));
}

boost::signals2::scoped_connection StorageNotices::WatchWrites()
{
    const auto store = Runtime::SettingsStore::Current();
    const std::filesystem::path folder = store->File().parent_path();
    // Shared with the handler's copies, so the flag outlives this call and belongs to this
    // connection; exchange lets only the first failure through, even when two writes fail at once.
    auto told = std::make_shared<std::atomic<bool>>(false);
    // The writing thread: the notice goes to the UI thread, the first time only.
    return store->WriteFailed.connect([told, folder](const std::string& reason) {
        if (told->exchange(true))
            return;
        Logger::WarnT(TAG, "Progress cannot be saved: {0}", reason);
        // The dialog needs the UI thread, so the folder path is copied into the posted task.
        Runtime::PostToUiThread(
            [folder] { Runtime::Forget(ShowNoticeAsync("Progress not saved", UnsavedProgressMessage(folder))); });
    });
}

} // namespace Veltrix::Core
