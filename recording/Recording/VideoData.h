#pragma once

#include "engine/PCL/Sound/SoundData.h"
#include "recording/Recording/IFrameInfo.h"

#include <memory>
#include <optional>
#include <vector>

namespace Veltrix::Core::Recording {

// A clip handed to encoding and preview: its frames in order and one mixed sound track
// (16-bit PCM). Both are absent when nothing recordable was recorded.
struct VideoData {
    std::optional<std::vector<std::shared_ptr<IFrameInfo>>> VideoFrames;
    std::shared_ptr<const PlatformPCL::Sound::SoundData> AudioData;
};

} // namespace Veltrix::Core::Recording
