#pragma once

#include "recording/Sharing/VideoUploadResult.h"

namespace Veltrix::Sharing {

// What the completion handler of an upload request receives.
struct YoutubeUploadEventArgs {
    VideoUploadResult Result = VideoUploadResult::Unknown;
};

} // namespace Veltrix::Sharing
