#pragma once

#include "recording/Sharing/ShareContent.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>

namespace Veltrix::Sharing {

// The source of what a share menu offers: a file made on demand. UI thread only.
class ISharingProvider {
public:
    virtual ~ISharingProvider() = default;

    virtual ShareContent ContentType() const = 0;
    // The file once provided; none before.
    virtual std::optional<std::filesystem::path> Result() const = 0;
    // Makes the file when it does not exist yet; none when there is nothing to provide.
    virtual QCoro::Task<std::optional<std::filesystem::path>> ProvideContent() = 0;
};

} // namespace Veltrix::Sharing
