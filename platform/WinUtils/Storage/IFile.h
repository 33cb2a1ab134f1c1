#pragma once

#include "platform/WinUtils/Storage/StorageOptions.h"
#include "runtime/storage/IRandomAccessStream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace Veltrix::WinUtils::Storage {

// A file of the app's storage. Every operation checks its token first and throws
// Runtime::OperationCanceledException when it was stopped.
//
// The operations are blocking and may run on any thread; the ...Async forms run the same
// operation on the pool and complete on the UI thread, for coroutines there.
class IFile : public std::enable_shared_from_this<IFile> {
public:
    virtual ~IFile() = default;

    virtual std::string Name() const = 0;
    // The native path.
    virtual std::string Path() const = 0;
    virtual std::chrono::system_clock::time_point DateCreated() const = 0;

    // The file as a seekable stream, positioned at 0.
    virtual std::unique_ptr<Runtime::IRandomAccessStream> Open(FileAccess fileAccess, std::stop_token token = {}) = 0;
    virtual void Delete(std::stop_token token = {}) = 0;
    // Renames the file within its folder.
    virtual void Rename(std::string_view newName, NameCollisionOption collisionOption = NameCollisionOption::FailIfExists,
                        std::stop_token token = {}) = 0;
    // Moves the file to newPath ("<folder path>/<file name>"); the folder must exist and
    // lie inside the storage root this file was reached from.
    virtual void Move(std::string_view newPath, NameCollisionOption collisionOption = NameCollisionOption::FailIfExists,
                      std::stop_token token = {}) = 0;

    // The same on the pool; the file must be owned by a shared_ptr.
    QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> OpenAsync(FileAccess fileAccess, std::stop_token token = {});
    QCoro::Task<> DeleteAsync(std::stop_token token = {});
    QCoro::Task<> RenameAsync(std::string newName, NameCollisionOption collisionOption = NameCollisionOption::FailIfExists,
                              std::stop_token token = {});
    QCoro::Task<> MoveAsync(std::string newPath, NameCollisionOption collisionOption = NameCollisionOption::FailIfExists,
                            std::stop_token token = {});
};

} // namespace Veltrix::WinUtils::Storage
