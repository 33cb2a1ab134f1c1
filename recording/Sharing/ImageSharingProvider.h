#pragma once

#include "recording/Sharing/ISharingProvider.h"
#include "runtime/tasks/OneShot.h"

#include <QImage>

#include <memory>

namespace Veltrix::Sharing {

// Shares a picture made in the app as a JPEG file, "sharedImage.jpg" in the local folder,
// written once per provider on the first request (on the pool) and replacing the file of
// an earlier provider. Requests that come while it is being written wait for that same
// write. A failed write fails every waiting request; the next request tries again.
// UI thread only.
class ImageSharingProvider final : public ISharingProvider {
public:
    static constexpr const char* FileName = "sharedImage.jpg";

    explicit ImageSharingProvider(std::shared_ptr<QImage> image);

    ShareContent ContentType() const override { return ShareContent::Image; }
    std::optional<std::filesystem::path> Result() const override { return m_state->filename; }
    QCoro::Task<std::optional<std::filesystem::path>> ProvideContent() override;
    const std::shared_ptr<QImage>& Bitmap() const { return m_state->image; }

    // How many times the file was written.
    int Writes() const { return m_state->writes; }

private:
    // Shared with a write in progress, which may outlive the provider.
    struct State {
        std::shared_ptr<QImage> image;
        std::optional<std::filesystem::path> filename;
        // The write in progress, awaited by every request meanwhile.
        std::optional<Runtime::OneShot<std::filesystem::path>> writing;
        int writes = 0;
    };
    static QCoro::Task<std::optional<std::filesystem::path>> Provide(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace Veltrix::Sharing
