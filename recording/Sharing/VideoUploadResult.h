#pragma once

namespace Veltrix::Sharing {

// How an upload request ended.
enum class VideoUploadResult { AlreadyUploading = 0, Failed = 1, Success = 2, Unknown = 3 };

} // namespace Veltrix::Sharing
