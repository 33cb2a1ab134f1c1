/*
 * Gives each blocking IFolder operation an asynchronous form by queuing the matching call on the
 * pool through Runtime::RunOnPool and returning its task. The captured shared_from_this() keeps
 * the folder alive while the work is queued or running, and requires shared_ptr ownership.
 */
#include "platform/WinUtils/Storage/IFolder.h"

#include "runtime/tasks/RunOnPool.h"

namespace Veltrix::WinUtils::Storage {

QCoro::Task<std::shared_ptr<IFile>> IFolder::CreateFileAsync(std::string desiredName, CreationCollisionOption option,
                                                             std::stop_token token)
{
    // desiredName is moved into the lambda, so the string_view CreateFile receives points at the
    // lambda's copy rather than at the caller's buffer.
    return Runtime::RunOnPool([self = shared_from_this(), desiredName = std::move(desiredName), option, token] {
        return self->CreateFile(desiredName, option, token);
    });
}

QCoro::Task<std::shared_ptr<IFile>> IFolder::GetFileAsync(std::string fileName, std::stop_token token)
{
    return Runtime::RunOnPool(
        [self = shared_from_this(), fileName = std::move(fileName), token] { return self->GetFile(fileName, token); });
}

QCoro::Task<std::vector<std::shared_ptr<IFile>>> IFolder::GetFilesAsync(std::stop_token token)
{
    // The whole listing is built and sorted on the pool and handed back as one vector.
    return Runtime::RunOnPool([self = shared_from_this(), token] { return self->GetFiles(token); });
}

QCoro::Task<std::shared_ptr<IFolder>> IFolder::CreateFolderAsync(std::string folderName, CreationCollisionOption option,
                                                                 std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), folderName = std::move(folderName), option, token] {
        return self->CreateFolder(folderName, option, token);
    });
}

QCoro::Task<std::shared_ptr<IFolder>> IFolder::GetFolderAsync(std::string folderName, std::stop_token token)
{
    return Runtime::RunOnPool(
        [self = shared_from_this(), folderName = std::move(folderName), token] { return self->GetFolder(folderName, token); });
}

QCoro::Task<std::vector<std::shared_ptr<IFolder>>> IFolder::GetFoldersAsync(std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), token] { return self->GetFolders(token); });
}

QCoro::Task<ExistenceCheck> IFolder::CheckExistsAsync(std::string name, std::stop_token token)
{
    // Even this read-only query goes to the pool, since it touches the disk.
    return Runtime::RunOnPool([self = shared_from_this(), name = std::move(name), token] { return self->CheckExists(name, token); });
}

QCoro::Task<> IFolder::DeleteAsync(std::stop_token token)
{
    // The folder itself is captured, so the handle stays valid while its directory is being
    // removed.
    return Runtime::RunOnPool([self = shared_from_this(), token] { self->Delete(token); });
}

QCoro::Task<> IFolder::RenameAsync(std::string desiredName, NameCollisionOption option, std::stop_token token)
{
    return Runtime::RunOnPool([self = shared_from_this(), desiredName = std::move(desiredName), option, token] {
        self->Rename(desiredName, option, token);
    });
}

} // namespace Veltrix::WinUtils::Storage
