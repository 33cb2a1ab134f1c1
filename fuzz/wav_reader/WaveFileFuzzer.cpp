// Feeds arbitrary bytes to the RIFF WAVE reader as a sound file, and plays what it accepts
// through a loopback audio engine as a sound effect would: a voice of the file's format,
// its samples as one looping buffer, a few hundred frames rendered. A malformed file may
// only fail with PlatformException (InvalidData from the reader, InvalidArg for a format
// the voice cannot play, Fail for samples OpenAL refuses).

#include "runtime/Exceptions.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/WaveFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

using namespace Runtime::Audio;

void Play(AudioEngine& engine, const WaveFile& file)
{
    const auto voice = engine.CreateSourceVoice(file.Format());
    AudioBuffer buffer;
    buffer.Data = file.Data();
    buffer.LoopCount = AudioBuffer::LoopInfinite;
    voice->SubmitSourceBuffer(buffer);
    voice->Start();
    engine.Render(256);
    voice->ExitLoop();
    engine.Render(256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto engine = AudioEngine::CreateLoopback(2, 48000);
    try {
        const WaveFile file = WaveFile::Parse(std::span(data, size));
        const WaveFormat& format = file.Format();
        // What the reader promises: a format with samples, and whole sample frames.
        if (format.Channels == 0 || format.BlockAlign == 0 || format.SamplesPerSec == 0 || !file.Data() ||
            file.Data()->size() % format.BlockAlign != 0)
            std::abort();
        Play(*engine, file);
    } catch (const Runtime::PlatformException&) {
    }
    return 0;
}
