/*
 * One play of a cached sound or file: Play hands this instance to the shared WavePlayer, and Stop
 * forwards to whichever BufferEndWrapper has been set under wrapperMutex.
 */
#include "engine/PCL/Sound/SoundInstanceImpl.h"

#include "engine/PCL/Sound/BufferEndWrapper.h"
#include "engine/PCL/Sound/CachedAudioFile.h"
#include "engine/PCL/Sound/CachedSound.h"
#include "engine/PCL/Sound/SoundData.h"
#include "engine/PCL/Sound/WavePlayer.h"

namespace PlatformPCL::Sound {

std::shared_ptr<ISoundData> SoundInstanceImpl::GetData() const
{
    // A file wins over a cached sound; it is read again on every call through CreateBuffer, not
    // taken from WavePlayer's remembered buffers.
    if (cachedAudioFile) {
        const auto loaded = WavePlayer::CreateBuffer(cachedAudioFile->FileUri());
        return std::make_shared<SoundData>(*loaded.Buffer.Data, loaded.Format.Channels,
                                           static_cast<int>(loaded.Format.SamplesPerSec));
    }
    // Any layout other than Stereo counts as one channel.
    if (cachedSound)
        return std::make_shared<SoundData>(*cachedSound->AudioByteData(),
                                           cachedSound->Channels() == SoundChannels::Stereo ? 2 : 1,
                                           cachedSound->SampleRate());
    // Neither source is set, so there is nothing to describe.
    return nullptr;
}

void SoundInstanceImpl::Play()
{
    // shared_from_this keeps this instance alive until the pooled play has run.
    if (cachedAudioFile)
        WavePlayer::Instance()->StartPlay(shared_from_this(), cachedAudioFile->FileUri());
    else if (cachedSound)
        WavePlayer::Instance()->StartPlay(shared_from_this(), cachedSound);
}

void SoundInstanceImpl::Stop()
{
    // Does nothing while no wrapper is set.
    if (auto wrapper = GetBufferEndWrapper())
        wrapper->Stop();
}

std::shared_ptr<BufferEndWrapper> SoundInstanceImpl::GetBufferEndWrapper() const
{
    // Returns a copy under the lock, so Stop calls the wrapper without holding the mutex.
    std::lock_guard lock(wrapperMutex);
    return bufferEndWrapper;
}

void SoundInstanceImpl::SetBufferEndWrapper(std::shared_ptr<BufferEndWrapper> wrapper)
{
    std::lock_guard lock(wrapperMutex);
    bufferEndWrapper = std::move(wrapper);
}

} // namespace PlatformPCL::Sound
