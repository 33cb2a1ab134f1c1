#pragma once

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <filesystem>
#include <string>

namespace Veltrix::Core {

// The user's notices about the app's stored data, shown in the app's dialog: the settings
// store was found damaged at this start and started afresh (and where the damaged copy
// is), and the disk refused a write while the app runs (progress is not saved).
class StorageNotices {
public:
    StorageNotices() = delete;

    // Shows the damaged-store notice when the current settings store replaced a damaged
    // file at its open; completes when the user has closed it, at once when there is
    // none. The damaged copy has a new name, so a later start does not tell again.
    // UI thread.
    static QCoro::Task<> ShowDamagedStoreNoticeAsync();

    // Watches the current settings store's writes: the first one the disk refuses shows
    // the notice that progress cannot be saved (on the UI thread, once for as long as the
    // returned connection lives). UI thread.
    static boost::signals2::scoped_connection WatchWrites();

    static std::string DamagedStoreMessage(const std::filesystem::path& damagedCopy);
    static std::string UnsavedProgressMessage(const std::filesystem::path& dataFolder);
};

} // namespace Veltrix::Core
