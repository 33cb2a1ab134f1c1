#pragma once

#include "platform/WinUtils/Storage/IFolder.h"
#include "runtime/storage/LockedFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace Veltrix::Sharing {

// A copy on its way into a folder of the user's. It is written under a temporary name of
// its own, ".mimblet-unfinished-<16 hex digits>.part" (hidden, and no name a person or
// another program gives a file), locked (flock) by its writer from its making until it
// is named or gone, and only Finish gives it the name the user sees: a copy cut short
// never stands under that name. One that was not finished is removed as the object goes
// (a failed or cancelled copy); one that a run ended mid-copy left behind (killed, a
// power cut, a logout that did not wait) is taken away by RemoveAbandoned at the next
// start. The writes stop within a small piece once asked to (Runtime::LockedFile), so a
// copy into a slow folder holds up the app's close no longer than that. Blocking; one
// thread at a time (a pool thread).
class UnfinishedCopy {
public:
    // Makes the file in the folder; fails with the system error.
    explicit UnfinishedCopy(std::shared_ptr<WinUtils::Storage::IFolder> folder);
    ~UnfinishedCopy();
    UnfinishedCopy(const UnfinishedCopy&) = delete;
    UnfinishedCopy& operator=(const UnfinishedCopy&) = delete;

    // Fails with an OperationCanceledException, part of it written, once `stop` is requested.
    void Write(const char* data, std::size_t count, const std::stop_token& stop = {});
    // Makes what was written durable (fsync) and gives the file `name` in its folder or,
    // when that is taken, "name (2).ext", "name (3).ext", ...: an existing item is never
    // replaced. Returns the named file.
    std::shared_ptr<WinUtils::Storage::IFile> Finish(std::string_view name);

    // Whether `name` is one that an unfinished copy is written under.
    static bool IsUnfinishedName(std::string_view name);
    // Removes from `folder` the unfinished copies that no running copy holds: those that a
    // run ended mid-copy left. Nothing else in it is touched. Returns how many went.
    static int RemoveAbandoned(const std::filesystem::path& folder);

private:
    std::shared_ptr<WinUtils::Storage::IFolder> m_folder;
    Runtime::LockedFile m_file;
    bool m_named = false;
};

} // namespace Veltrix::Sharing
