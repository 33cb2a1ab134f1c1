#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Veltrix::Core {

// The process-wide recorder of what the character does on screen. So far it keeps the
// running length of the recording, which the listen animation shortens by the time it
// listened. Any thread.
class Recorder {
public:
    // Created on first use.
    static std::shared_ptr<Recorder> Instance();
    static void SetInstance(std::shared_ptr<Recorder> recorder);

    // Milliseconds of recorded frames.
    int32_t VideoDuration() const { return videoDuration.load(); }
    void SetVideoDuration(int32_t value) { videoDuration.store(value); }

private:
    std::atomic<int32_t> videoDuration = 0;
};

} // namespace Veltrix::Core
