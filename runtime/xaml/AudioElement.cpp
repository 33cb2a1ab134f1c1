#include "runtime/xaml/AudioElement.h"

#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/WaveFile.h"
#include "runtime/threading/UiThread.h"

#include <QPointer>

namespace Runtime::Xaml {

AudioElement::AudioElement(std::shared_ptr<Audio::AudioEngine> engine, QQuickItem* parent)
    : QQuickItem(parent), m_engine(std::move(engine))
{
    // A media element shows nothing and never takes presses.
    setVisible(false);
    setEnabled(false);
}

AudioElement::~AudioElement()
{
    ReleaseVoice();
}

void AudioElement::SetSource(std::optional<std::filesystem::path> source)
{
    AssertUiThread();
    ReleaseVoice();
    m_file.reset();
    m_source.reset();
    if (!source)
        return;
    auto file = std::make_unique<Audio::WaveFile>(Audio::WaveFile::Load(*source));
    m_voice = m_engine->CreateSourceVoice(file->Format());
    // The voice reports its end on the engine's thread; the element hears of it on the
    // UI thread, if it is still there. Buffer ids count per voice, so the end names its
    // source too: a new voice's first buffer has the id the old one's had.
    m_bufferEnd = m_voice->BufferEnd.connect(
        [self = QPointer<AudioElement>(this), source = m_sourceNumber](std::uint64_t bufferId) {
            PostToUiThread([self, source, bufferId] {
                if (self)
                    self->OnEnded(source, bufferId);
            });
        });
    m_file = std::move(file);
    m_source = std::move(source);
}

void AudioElement::Play()
{
    AssertUiThread();
    if (!m_voice || m_playing)
        return;
    if (!m_submitted)
        Submit();
    m_voice->Start();
    m_playing = true;
}

void AudioElement::Pause()
{
    AssertUiThread();
    if (!m_playing)
        return;
    m_voice->Stop();
    m_playing = false;
}

void AudioElement::SetIsLooping(bool looping)
{
    AssertUiThread();
    m_looping = looping;
    if (!looping && m_loopSubmitted && m_voice) {
        m_voice->ExitLoop();
        m_loopSubmitted = false;
    }
}

void AudioElement::Submit()
{
    Audio::AudioBuffer buffer;
    buffer.Data = m_file->Data();
    // The whole file repeats until the loop is left.
    buffer.LoopCount = m_looping ? Audio::AudioBuffer::LoopInfinite : 0;
    m_bufferId = m_voice->SubmitSourceBuffer(buffer);
    m_loopSubmitted = m_looping;
    m_submitted = true;
}

void AudioElement::ReleaseVoice()
{
    m_bufferEnd.disconnect();
    if (m_voice) {
        m_voice->Stop();
        m_voice->FlushSourceBuffers();
    }
    m_voice.reset();
    ++m_sourceNumber;
    m_submitted = false;
    m_playing = false;
    m_loopSubmitted = false;
}

void AudioElement::OnEnded(std::uint64_t source, std::uint64_t bufferId)
{
    // An end reported for a source or buffer that was replaced meanwhile.
    if (!m_submitted || source != m_sourceNumber || bufferId != m_bufferId)
        return;
    // Paused after the file had played out: it has ended all the same, and the next Play
    // starts it again (its buffer is used up).
    const bool wasPlaying = m_playing;
    m_submitted = false;
    m_playing = false;
    if (m_looping) {
        // Looping was turned on after the file started: it starts again now.
        if (wasPlaying)
            Play();
        return;
    }
    MediaEnded();
}

} // namespace Runtime::Xaml
