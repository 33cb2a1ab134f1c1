#pragma once

#include "platform/WinUtils/Storage/IFile.h"

#include <vector>

namespace Veltrix::WinUtils::Storage {

// A folder of the app's storage. Names are single file or folder names: empty, ".",
// "..", and names holding "/", "\" or NUL are refused, so nothing reached from a folder
// lies outside it. Every operation checks its name, then its token, then that the folder
// still exists (Utils::FileNotFoundException when it is gone).
//
// The operations are blocking and may run on any thread; the ...Async forms run the same
// operation on the pool and complete on the UI thread, for coroutines there.
class IFolder : public std::enable_shared_from_this<IFolder> {
public:
    virtual ~IFolder() = default;

    virtual std::string Name() const = 0;
    // The native path.
    virtual std::string Path() const = 0;
    virtual std::chrono::system_clock::time_point DateCreated() const = 0;

    // A name that is taken fails with Runtime::IOException for FailIfExists.
    virtual std::shared_ptr<IFile> CreateFile(std::string_view desiredName,
                                              CreationCollisionOption option = CreationCollisionOption::FailIfExists,
                                              std::stop_token token = {}) = 0;
    // A missing file fails with Runtime::PlatformException (HResults::FileNotFound).
    virtual std::shared_ptr<IFile> GetFile(std::string_view fileName, std::stop_token token = {}) = 0;
    // The files, by name in byte order.
    virtual std::vector<std::shared_ptr<IFile>> GetFiles(std::stop_token token = {}) = 0;
    virtual std::shared_ptr<IFolder> CreateFolder(std::string_view folderName,
                                                  CreationCollisionOption option = CreationCollisionOption::FailIfExists,
                                                  std::stop_token token = {}) = 0;
    virtual std::shared_ptr<IFolder> GetFolder(std::string_view folderName, std::stop_token token = {}) = 0;
    virtual std::vector<std::shared_ptr<IFolder>> GetFolders(std::stop_token token = {}) = 0;
    virtual ExistenceCheck CheckExists(std::string_view name, std::stop_token token = {}) = 0;
    // Deletes the folder with its contents; the local and roaming folders refuse.
    virtual void Delete(std::stop_token token = {}) = 0;
    virtual void Rename(std::string_view desiredName, NameCollisionOption option = NameCollisionOption::FailIfExists,
                        std::stop_token token = {}) = 0;

    // The same on the pool; the folder must be owned by a shared_ptr.
    QCoro::Task<std::shared_ptr<IFile>> CreateFileAsync(std::string desiredName,
                                                        CreationCollisionOption option = CreationCollisionOption::FailIfExists,
                                                        std::stop_token token = {});
    QCoro::Task<std::shared_ptr<IFile>> GetFileAsync(std::string fileName, std::stop_token token = {});
    QCoro::Task<std::vector<std::shared_ptr<IFile>>> GetFilesAsync(std::stop_token token = {});
    QCoro::Task<std::shared_ptr<IFolder>> CreateFolderAsync(std::string folderName,
                                                            CreationCollisionOption option = CreationCollisionOption::FailIfExists,
                                                            std::stop_token token = {});
    QCoro::Task<std::shared_ptr<IFolder>> GetFolderAsync(std::string folderName, std::stop_token token = {});
    QCoro::Task<std::vector<std::shared_ptr<IFolder>>> GetFoldersAsync(std::stop_token token = {});
    QCoro::Task<ExistenceCheck> CheckExistsAsync(std::string name, std::stop_token token = {});
    QCoro::Task<> DeleteAsync(std::stop_token token = {});
    QCoro::Task<> RenameAsync(std::string desiredName, NameCollisionOption option = NameCollisionOption::FailIfExists,
                              std::stop_token token = {});
};

} // namespace Veltrix::WinUtils::Storage
