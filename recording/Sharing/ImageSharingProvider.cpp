#include "recording/Sharing/ImageSharingProvider.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/threading/UiThread.h"

#include <QPainter>
#include <QSaveFile>

namespace Veltrix::Sharing {

namespace {

// Encodes the picture into the file through a temporary beside it, so a reader never
// sees half a picture; blocking, pool thread.
std::filesystem::path WriteJpeg(const QImage& image, const std::filesystem::path& target)
{
    std::filesystem::create_directories(target.parent_path());
    QSaveFile file(QString::fromStdString(target.string()));
    if (!file.open(QIODevice::WriteOnly))
        throw Runtime::IOException("Cannot write " + target.string() + ": " + file.errorString().toStdString());
    // JPEG has no alpha: draw the picture over white rather than let transparent parts go black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    // At the picture's own pixel ratio, so a HiDPI rendering covers it pixel for pixel.
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    if (!opaque.save(&file, "JPG") || !file.commit())
        throw Runtime::IOException("Cannot write " + target.string() + ": " + file.errorString().toStdString());
    return target;
}

} // namespace

ImageSharingProvider::ImageSharingProvider(std::shared_ptr<QImage> image) : m_state(std::make_shared<State>())
{
    m_state->image = std::move(image);
}

QCoro::Task<std::optional<std::filesystem::path>> ImageSharingProvider::ProvideContent() { return Provide(m_state); }

QCoro::Task<std::optional<std::filesystem::path>> ImageSharingProvider::Provide(std::shared_ptr<State> state)
{
    Runtime::AssertUiThread();
    if (!state->image)
        co_return std::nullopt;
    // A copy: QCoro moves from an lvalue given to co_return.
    if (state->filename)
        co_return std::optional<std::filesystem::path>(state->filename);
    if (state->writing)
        co_return co_await *state->writing;

    Runtime::OneShot<std::filesystem::path> writing;
    state->writing = writing;
    ++state->writes;
    // Everything that may fail runs in the job, so the waiters always learn the outcome.
    auto job = [image = *state->image] { return WriteJpeg(image, Runtime::StorageRoots::LocalFolder() / FileName); };
    std::filesystem::path written;
    std::exception_ptr failure;
    try {
        written = co_await Runtime::RunOnPool(std::move(job));
    } catch (...) {
        failure = std::current_exception();
    }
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
