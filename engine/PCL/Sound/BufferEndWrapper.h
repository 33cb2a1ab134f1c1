#pragma once

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Runtime::Audio {
class SourceVoice;
}

namespace PlatformPCL::Sound {

class SoundInstanceImpl;
struct VoiceQueue;

// Ties a playing sound instance to its voice until the sound ends or is stopped; then
// the instance is Stopped and the voice goes back to its queue (a voice without a queue
// is let go). Thread-safe; the end is handled once, whichever comes first.
class BufferEndWrapper : public std::enable_shared_from_this<BufferEndWrapper> {
public:
    BufferEndWrapper(std::shared_ptr<SoundInstanceImpl> soundInstance, std::shared_ptr<VoiceQueue> freeList,
                     std::shared_ptr<Runtime::Audio::SourceVoice> voice);

    // Listens for the end of buffer `bufferId` and becomes the instance's wrapper.
    void Attach(std::uint64_t bufferId);
    // Stops and flushes the voice, then ends as at the buffer's end.
    void Stop();

private:
    // Audio engine's service thread.
    void BufferEndHandler(std::uint64_t bufferId);
    void Finish();

    std::shared_ptr<SoundInstanceImpl> soundInstance;
    std::shared_ptr<VoiceQueue> freeList;
    std::shared_ptr<Runtime::Audio::SourceVoice> voice;
    boost::signals2::scoped_connection connection;
    std::uint64_t bufferId = 0;
    std::atomic<bool> finished{false};
};

} // namespace PlatformPCL::Sound
