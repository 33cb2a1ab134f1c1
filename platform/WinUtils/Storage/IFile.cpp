/*
 * Gives each blocking IFile operation an asynchronous form by passing it to Runtime::RunOnPool.
 * Each lambda captures shared_from_this(), keeping the file alive until the pool work ends, which
 * requires the file to be owned by a shared_ptr. String arguments are moved into the lambda, so
 * the string_view handed to the blocking call refers to the lambda's own copy.
 */
#include "platform/WinUtils/Storage/IFile.h"

#include "runtime/tasks/RunOnPool.h"

namespace Veltrix::WinUtils::Storage {

QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> IFile::OpenAsync(FileAccess fileAccess, std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), fileAccess, token] { return self->Open(fileAccess, token); });
}

QCoro::Task<> IFile::DeleteAsync(std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), token] { self->Delete(token); });
}

QCoro::Task<> IFile::RenameAsync(std::string newName, NameCollisionOption collisionOption, std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), newName = std::move(newName), collisionOption, token] {
        self->Rename(newName, collisionOption, token);
    });
}

QCoro::Task<> IFile::MoveAsync(std::string newPath, NameCollisionOption collisionOption, std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), newPath = std::move(newPath), collisionOption, token] {
        self->Move(newPath, collisionOption, token);
    });
}

} // namespace Veltrix::WinUtils::Storage
