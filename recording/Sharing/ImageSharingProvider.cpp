/*
 * Writes the provider's picture once as a JPEG on the thread pool and hands back its path.
 * Requests made during that write share it through a one-shot kept in shared State.
 */
#include "recording/Sharing/ImageSharingProvider.h"

#include "recording/Sharing/JpegFile.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/threading/UiThread.h"

#include <QImage>

namespace Veltrix::Sharing {

ImageSharingProvider::ImageSharingProvider(std::shared_ptr<QImage> image) : m_state(std::make_shared<State>())
{
    m_state->image = std::move(image);
}

QCoro::Task<std::optional<std::filesystem::path>> ImageSharingProvider::ProvideContent() { return Provide(m_state); }

// Static, taking State by value, so the coroutine keeps State alive should the provider go
// mid-write.
QCoro::Task<std::optional<std::filesystem::path>> ImageSharingProvider::Provide(std::shared_ptr<State> state)
{
    Runtime::AssertUiThread();
    if (!state->image)
        co_return std::nullopt;
    // A copy: QCoro moves from an lvalue given to co_return.
    if (state->filename)
        co_return std::optional<std::filesystem::path>(state->filename);
    // A second request during the write awaits the same one-shot and gets the same path or the
    // same exception.
    if (state->writing)
        co_return co_await *state->writing;

    Runtime::OneShot<std::filesystem::path> writing;
    state->writing = writing;
    // Counts attempts, failed ones included.
    ++state->writes;
    // Everything that may fail runs in the job, so the waiters always learn the outcome.
    auto job = [image = *state->image] { return JpegFile::Write(image, Runtime::StorageRoots::LocalFolder() / FileName); };
    std::filesystem::path written;
    std::exception_ptr failure;
    try {
        written = co_await Runtime::RunOnPool(std::move(job));
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before completing, so a request after a failure starts a fresh write: the first
    // throws, its waiters fail, and the next request makes Writes() 2.
    state->writing.reset();
    if (failure) {
        writing.TrySetException(failure);
        std::rethrow_exception(failure);
    }
    state->filename = written;
    writing.TrySetResult(written);
    co_return written;
}

} // namespace Veltrix::Sharing
