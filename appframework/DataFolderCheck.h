#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace Veltrix::Core {

// The start-up check of the app's data folders: before anything else uses them, the
// folders are made (user-only, existing ones tightened: Runtime::StorageRoots::
// RestrictFolders), each is written to once, and the settings store is opened. A data
// folder on a read-only disk, or one the user may not write, ends the start with a
// message instead of a window that never comes. UI thread, before the app's services
// start.
class DataFolderCheck {
public:
    // The longest the desktop notification may hold the start: the whole check ends
    // well within two seconds also when a notification service does not answer.
    static constexpr std::chrono::milliseconds NotificationTimeout {800};

    DataFolderCheck() = delete;

    // The message for the user when a data folder cannot be written, else none.
    static std::optional<std::string> Problem();

    // Writes `message` to stderr and shows it as a desktop notification where the
    // session has a notification service. Needs the application object.
    static void Report(const std::string& message);
};

} // namespace Veltrix::Core
