#pragma once

#include "runtime/xaml/QuickControl.h"

#include <QMediaPlayer>
#include <QSize>
#include <QUrl>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <memory>

class QAudioOutput;
class QVideoSink;

namespace Runtime::Xaml {

enum class MediaElementState { Closed, Opening, Buffering, Playing, Paused, Stopped };

// Sound and video inside the UI (Qt Multimedia's player, drawn by a video output, or
// painted frame by frame under the software scene graph, where the output draws
// nothing). A source set with AutoPlay starts playing once it is open. MediaOpened follows the
// opening of a source, MediaEnded its end, MediaFailed a source that cannot be played
// (with the reason); CurrentStateChanged follows each change of CurrentState. A seek
// is only kept once playing has begun (the first PositionChanged). Without a
// sound device the sound is dropped and the rest plays on. What a handler throws goes
// to the unhandled-exception handler. UI thread only.
class MediaElement : public QuickControl {
    Q_OBJECT

public:
    explicit MediaElement(QQuickItem* parent = nullptr);
    ~MediaElement() override;

    QUrl Source() const;
    void SetSource(const QUrl& source);
    bool AutoPlay() const { return m_autoPlay; }
    void SetAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
    bool IsLooping() const;
    void SetLooping(bool looping);
    bool IsMuted() const;
    void SetMuted(bool muted);
    double Volume() const;           // 0 to 1
    void SetVolume(double volume);   // clamped to 0 to 1

    void Play();
    void Pause();
    // Stops and goes back to the start.
    void Stop();
    std::chrono::milliseconds Position() const;
    void SetPosition(std::chrono::milliseconds position);
    std::chrono::milliseconds NaturalDuration() const;
    // The video's picture size once the media is open; empty without video.
    QSize NaturalVideoSize() const;
    MediaElementState CurrentState() const { return m_state; }

    boost::signals2::signal<void(MediaElement& sender)> MediaOpened;
    boost::signals2::signal<void(MediaElement& sender)> MediaEnded;
    boost::signals2::signal<void(MediaElement& sender, const QString& error)> MediaFailed;
    boost::signals2::signal<void(MediaElement& sender)> CurrentStateChanged;
    // The playing position moved (while playing, a few times a second; after a seek).
    boost::signals2::signal<void(MediaElement& sender)> PositionChanged;

private:
    void OnMediaStatus(QMediaPlayer::MediaStatus status);
    void OnPlaybackState(QMediaPlayer::PlaybackState state);
    void SetState(MediaElementState state);
    // Under the software scene graph: the frames painted over `output`.
    void PaintFrames(QQuickItem& output);

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QQuickItem> m_paintedVideo;
    bool m_autoPlay = true;
    MediaElementState m_state = MediaElementState::Closed;
};

} // namespace Runtime::Xaml
