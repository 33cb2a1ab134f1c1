/*
 * Holds a sound file's path and format without changing them, for sharing between the sound
 * instances made from it.
 */
#pragma once

#include "engine/PCL/Sound/CachedAudioFile.h"

namespace PlatformPCL::Sound {

// enable_shared_from_this lets CreateSoundInstance pass itself on as shared; create it only
// through make_shared, as the factory does.
class CachedAudioFileImpl final : public CachedAudioFile, public std::enable_shared_from_this<CachedAudioFileImpl> {
public:
    CachedAudioFileImpl(std::string fileUri, int sampleRate, int bitDepth, SoundChannels channels)
        : fileUri(std::move(fileUri)), sampleRate(sampleRate), bitDepth(bitDepth), channels(channels) {}

    const std::string& FileUri() const override { return fileUri; }
    int SampleRate() const override { return sampleRate; }
    int BitDepth() const override { return bitDepth; }
    SoundChannels Channels() const override { return channels; }
    std::shared_ptr<SoundInstance> CreateSoundInstance() override;

private:
    // All four values are stored as given, with no range checks on rate, depth or channels.
    std::string fileUri;
    int sampleRate;
    int bitDepth;
    SoundChannels channels;
};

} // namespace PlatformPCL::Sound
