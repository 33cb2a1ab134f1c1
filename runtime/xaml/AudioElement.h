#pragma once

#include <QQuickItem>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Runtime::Audio {
class AudioEngine;
class SourceVoice;
class WaveFile;
} // namespace Runtime::Audio

namespace Runtime::Xaml {

// A media element for sound alone (the music player's): plays a RIFF WAVE file through
// the app's audio engine. It is an item so that it can sit in a panel, but it draws
// nothing and takes no space. A looping element starts its file again, without a gap,
// each time it ends.
//
// UI thread only; MediaEnded is raised on the UI thread, after the voice's end reaches it.
class AudioElement : public QQuickItem {
public:
    explicit AudioElement(std::shared_ptr<Audio::AudioEngine> engine, QQuickItem* parent = nullptr);
    ~AudioElement() override;

    AudioElement(const AudioElement&) = delete;
    AudioElement& operator=(const AudioElement&) = delete;

    // Stops what plays and loads the file (no source: nothing to play). PlatformException
    // when the file cannot be read as a RIFF WAVE file, or the engine cannot play its
    // format; the element then has no source.
    void SetSource(std::optional<std::filesystem::path> source);
    const std::optional<std::filesystem::path>& Source() const { return m_source; }

    // Plays the source from its start, or on from where Pause left it; nothing without a
    // source or while playing.
    void Play();
    void Pause();
    bool IsPlaying() const { return m_playing; }

    // Read when playing starts; turning it off while playing lets the file play out.
    bool IsLooping() const { return m_looping; }
    void SetIsLooping(bool looping);

    // The source played to its end (never for a looping element).
    boost::signals2::signal<void()> MediaEnded;

private:
    void Submit();
    void ReleaseVoice();
    // UI thread, for the end of buffer `bufferId` of the voice of source `source`.
    void OnEnded(std::uint64_t source, std::uint64_t bufferId);

    std::shared_ptr<Audio::AudioEngine> m_engine;
    std::optional<std::filesystem::path> m_source;
    std::unique_ptr<Audio::WaveFile> m_file;
    std::shared_ptr<Audio::SourceVoice> m_voice;
    boost::signals2::scoped_connection m_bufferEnd;
    std::uint64_t m_sourceNumber = 0;   // counts the voices released, so each has its own
    std::uint64_t m_bufferId = 0;
    bool m_submitted = false;   // a buffer is queued on the voice (playing or paused)
    bool m_playing = false;
    bool m_looping = false;
    bool m_loopSubmitted = false;   // the queued buffer loops
};

} // namespace Runtime::Xaml
