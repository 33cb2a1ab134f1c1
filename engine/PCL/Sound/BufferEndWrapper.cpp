/*
 * Follows one queued buffer on a source voice. Attach subscribes to the voice's BufferEnd signal
 * and registers the wrapper with the sound instance. Finish is reached from either the matching
 * buffer end or Stop, and runs only once. It clears the instance's wrapper, reports the stop,
 * disconnects and returns the voice to the free list under its mutex.
 */
#include "engine/PCL/Sound/BufferEndWrapper.h"

#include "engine/PCL/Sound/SoundInstanceImpl.h"
#include "engine/PCL/Sound/VoiceQueue.h"
#include "runtime/audio/SourceVoice.h"

namespace PlatformPCL::Sound {

BufferEndWrapper::BufferEndWrapper(std::shared_ptr<SoundInstanceImpl> soundInstance,
                                   std::shared_ptr<VoiceQueue> freeList,
                                   std::shared_ptr<Runtime::Audio::SourceVoice> voice)
    : soundInstance(std::move(soundInstance)), freeList(std::move(freeList)), voice(std::move(voice))
{
}

void BufferEndWrapper::Attach(std::uint64_t id)
{
    bufferId = id;
    // The connection keeps the wrapper (and through it the instance) alive while it plays.
    connection = voice->BufferEnd.connect([self = shared_from_this()](std::uint64_t ended) { self->BufferEndHandler(ended); });
    // shared_from_this requires the wrapper to be owned by a shared_ptr already; otherwise it
    // throws bad_weak_ptr.
    soundInstance->SetBufferEndWrapper(shared_from_this());
}

void BufferEndWrapper::Stop()
{
    // After the end, the voice is left alone, since it may already be back in the queue.
    if (finished)
        return;
    voice->Stop();
    voice->FlushSourceBuffers();
    Finish();
}

void BufferEndWrapper::BufferEndHandler(std::uint64_t ended)
{
    // Ends of other buffers on the same voice are ignored.
    if (ended == bufferId)
        Finish();
}

void BufferEndWrapper::Finish()
{
    // The exchange lets only the first of Stop and the buffer-end callback proceed when they race.
    if (finished.exchange(true))
        return;
    soundInstance->SetBufferEndWrapper(nullptr);
    soundInstance->PlayStopped();
    connection.disconnect();
    if (!freeList)
        return;
    std::lock_guard lock(freeList->Mutex);
    freeList->Voices.push_back(voice);
}

} // namespace PlatformPCL::Sound
