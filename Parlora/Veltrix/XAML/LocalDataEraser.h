#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <string>
#include <vector>

namespace Veltrix::XAML {

// "Delete local settings" of the development settings: erases the app's local data and
// settings but keeps the chosen language. It only ever deletes inside the app's own data
// root: a folder that is not below the root it was given is refused, and the refusal is
// said (logged and returned). UI thread for the question; the deletion on the caller's.
class LocalDataEraser {
public:
    LocalDataEraser() = delete;

    static constexpr const char* Question =
        "Are you sure that you want to erase all local settings? (it is advised to kill app after doing this";

    struct Result {
        bool Done = false;
        std::string Error;   // why it stopped; empty when done
    };

    // Asks, and on "Yes" deletes everything (DeleteAll over the app's data root). Not
    // awaited by the caller: failures are logged.
    static void AskAndDeleteAll();
    static QCoro::Task<Result> AskAndDeleteAllAsync();

    // Deletes every item of `folders` in turn, then clears the settings store, then stores
    // the remembered language override again. Stops at the first refusal or failure.
    static Result DeleteAll(const std::filesystem::path& dataRoot, const std::vector<std::filesystem::path>& folders);
    // Deletes every file and folder inside `folder` (not the folder itself), one after the
    // other; refused when `folder` is not strictly below `dataRoot`.
    static Result DeleteFolderItems(const std::filesystem::path& folder, const std::filesystem::path& dataRoot);
    static bool IsBelow(const std::filesystem::path& folder, const std::filesystem::path& root);
};

} // namespace Veltrix::XAML
