#include "Parlora/Veltrix/XAML/LocalDataEraser.h"

#include "Parlora/Veltrix/XAML/SystemDialog.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/TaskPolicies.h"

#include <system_error>

namespace Veltrix::XAML {

namespace fs = std::filesystem;
using Parlora::ParloraApplicationSettings;
using WinUtils::Log::Logger;

namespace {

constexpr const char* LocalDataEraserTag = "LocalDataEraser";

LocalDataEraser::Result Failed(std::string error)
{
    Logger::ErrorT(LocalDataEraserTag, "{0}", error);
    return {false, std::move(error)};
}

} // namespace

void LocalDataEraser::AskAndDeleteAll()
{
    Runtime::Forget(AskAndDeleteAllAsync());
}

QCoro::Task<LocalDataEraser::Result> LocalDataEraser::AskAndDeleteAllAsync()
{
    // Made in its own statement: a temporary inside a co_await expression is not safe
    // with this compiler.
    auto asked = SystemDialog::ShowAsync(std::string(), std::string(Question), {std::string("Yes"), std::string("Nooooo")});
    const std::int32_t pressed = co_await std::move(asked);
    if (pressed != 0)
        co_return Result{};
    // Nobody awaits this: a failure (a folder that cannot be made) is logged and returned.
    try {
        co_return DeleteAll(Runtime::StorageRoots::AppDataFolder(),
                            {Runtime::StorageRoots::LocalFolder(), Runtime::StorageRoots::RoamingFolder(),
                             Runtime::StorageRoots::TemporaryFolder()});
    } catch (const std::exception& e) {
        co_return Failed(std::string("Could not delete the local data: ") + e.what());
    }
}

bool LocalDataEraser::IsBelow(const fs::path& folder, const fs::path& root)
{
    std::error_code error;
    const fs::path canonicalRoot = fs::weakly_canonical(root, error);
    // The file system's root confines nothing: everything is below it.
    if (error || root.empty() || canonicalRoot.relative_path().empty())
        return false;
    const fs::path canonicalFolder = fs::weakly_canonical(folder, error);
    if (error || folder.empty())
        return false;
    const auto [rootEnd, folderAt] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFolder.begin(),
                                                   canonicalFolder.end());
    if (rootEnd != canonicalRoot.end())
        return false;
    // Strictly below: at least one more non-empty component (a trailing "/" is empty).
    for (auto it = folderAt; it != canonicalFolder.end(); ++it) {
        if (!it->empty())
            return true;
    }
    return false;
}

LocalDataEraser::Result LocalDataEraser::DeleteFolderItems(const fs::path& folder, const fs::path& dataRoot)
{
    if (!IsBelow(folder, dataRoot))
        return Failed("Refused to delete the contents of " + folder.string() + ": it is not inside the app's data folder "
                      + dataRoot.string());
    std::error_code error;
    if (!fs::exists(folder, error))
        return {true, {}};
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // remove_all on a symbolic link removes the link, never what it points to.
        fs::remove_all(it->path(), error);
        if (error)
            return Failed("Could not delete " + it->path().string() + ": " + error.message());
    }
    if (error)
        return Failed("Could not list " + folder.string() + ": " + error.message());
    return {true, {}};
}

LocalDataEraser::Result LocalDataEraser::DeleteAll(const fs::path& dataRoot, const std::vector<fs::path>& folders)
{
    const std::optional<std::string> language = ParloraApplicationSettings::LanguageOverride();
    // A refused folder ends the action like any other failure: reported, never taken
    // for done.
    for (const auto& folder : folders) {
        if (auto result = DeleteFolderItems(folder, dataRoot); !result.Done)
            return result;
    }
    try {
        Runtime::SettingsStore::Current()->Clear();
        ParloraApplicationSettings::SetLanguageOverride(language);
    } catch (const std::exception& e) {
        return Failed(std::string("Could not clear the settings: ") + e.what());
    }
    Logger::InfoT(LocalDataEraserTag, "Local data deleted");
    return {true, {}};
}

} // namespace Veltrix::XAML
