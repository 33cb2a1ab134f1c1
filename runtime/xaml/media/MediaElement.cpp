#include "runtime/xaml/media/MediaElement.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>

#include <algorithm>

namespace Runtime::Xaml {

MediaElement::MediaElement(QQuickItem* parent)
    : QuickControl(parent), m_player(std::make_unique<QMediaPlayer>()), m_audio(std::make_unique<QAudioOutput>())
{
    QQuickItem* video = Host("import QtMultimedia\nVideoOutput { fillMode: VideoOutput.PreserveAspectFit }\n");
    m_player->setVideoOutput(video);
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_player->setAudioOutput(m_audio.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, &MediaElement::OnMediaStatus);
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, &MediaElement::OnPlaybackState);
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, [this](qint64) { Raise([this] { PositionChanged(*this); }); });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        SetState(MediaElementState::Closed);
        Raise([this, &text] { MediaFailed(*this, text); });
    });
}

// The player goes before the video output it draws into (the content).
MediaElement::~MediaElement()
{
    m_player->stop();
    m_player.reset();
}

QUrl MediaElement::Source() const { return m_player->source(); }

void MediaElement::SetSource(const QUrl& source)
{
    m_player->setSource(source);
    SetState(source.isEmpty() ? MediaElementState::Closed : MediaElementState::Opening);
}

bool MediaElement::IsLooping() const { return m_player->loops() == QMediaPlayer::Infinite; }
void MediaElement::SetLooping(bool looping) { m_player->setLoops(looping ? QMediaPlayer::Infinite : 1); }
bool MediaElement::IsMuted() const { return m_audio->isMuted(); }
void MediaElement::SetMuted(bool muted) { m_audio->setMuted(muted); }
double MediaElement::Volume() const { return m_audio->volume(); }
void MediaElement::SetVolume(double volume) { m_audio->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0))); }

void MediaElement::Play() { m_player->play(); }
void MediaElement::Pause() { m_player->pause(); }
void MediaElement::Stop() { m_player->stop(); }

std::chrono::milliseconds MediaElement::Position() const { return std::chrono::milliseconds(m_player->position()); }
void MediaElement::SetPosition(std::chrono::milliseconds position) { m_player->setPosition(position.count()); }
std::chrono::milliseconds MediaElement::NaturalDuration() const
{
    return std::chrono::milliseconds(m_player->duration());
}

QSize MediaElement::NaturalVideoSize() const
{
    return m_player->metaData().value(QMediaMetaData::Resolution).toSize();
}

void MediaElement::OnMediaStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        if (m_state == MediaElementState::Opening) {
            SetState(MediaElementState::Stopped);
            Raise([this] { MediaOpened(*this); });
            if (m_autoPlay)
                m_player->play();
        }
        break;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::StalledMedia:
        SetState(MediaElementState::Buffering);
        break;
    case QMediaPlayer::EndOfMedia:
        SetState(MediaElementState::Stopped);
        Raise([this] { MediaEnded(*this); });
        break;
    default:
        break;
    }
}

void MediaElement::OnPlaybackState(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        SetState(MediaElementState::Playing);
        break;
    case QMediaPlayer::PausedState:
        SetState(MediaElementState::Paused);
        break;
    case QMediaPlayer::StoppedState:
        if (m_state != MediaElementState::Closed && m_state != MediaElementState::Opening)
            SetState(MediaElementState::Stopped);
        break;
    }
}

void MediaElement::SetState(MediaElementState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Raise([this] { CurrentStateChanged(*this); });
}

} // namespace Runtime::Xaml
