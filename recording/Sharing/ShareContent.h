#pragma once

namespace Veltrix::Sharing {

// What a sharing provider hands out.
enum class ShareContent { Video = 0, Image = 1, None = 2 };

} // namespace Veltrix::Sharing
