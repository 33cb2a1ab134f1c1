/*
 * Wraps a Qt Multimedia player in a UI control and turns the player's signals into the element's
 * own state and events. The constructor chooses where pictures go: a hosted video output, or,
 * under the software scene graph, a sink whose frames a painted item draws over that output. Media
 * status and playback state both feed SetState, which raises CurrentStateChanged only on a real
 * change. SetSource puts the element in Opening, and only a LoadedMedia seen in that state raises
 * MediaOpened and starts AutoPlay.
 */
#include "runtime/xaml/media/MediaElement.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace Runtime::Xaml {

namespace {

// The video output draws through the graphics hardware interface only: under the
// software scene graph (no GPU, the tests) it stays empty. There the frames are painted
// instead, fitted and centred as the output fits them.
class PaintedVideo final : public QQuickPaintedItem {
public:
    explicit PaintedVideo(QQuickItem* parent) : QQuickPaintedItem(parent) {}

    // Keeps only the latest frame and schedules a repaint; paint draws whichever frame is current
    // at that time, so frames that arrive between repaints replace each other.
    void Show(const QVideoFrame& frame)
    {
        m_frame = frame;
        update();
    }
    void paint(QPainter* painter) override
    {
        if (!m_frame.isValid())
            return;
        // Fits the frame into the item, keeping its aspect ratio, and centres it: a 1920×1080
        // frame in a 400×400 item scales to 400×225 and is drawn at x = 0, y = 87.5.
        QSizeF fitted = m_frame.size();
        fitted.scale(width(), height(), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
        QVideoFrame::PaintOptions options;
        m_frame.paint(painter, target, options);
    }

private:
    QVideoFrame m_frame;
};

bool SoftwareSceneGraph()
{
    // True when either the graphics interface or the named scene-graph backend is the software
    // one.
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software
           || QQuickWindow::sceneGraphBackend() == QStringLiteral("software");
}

} // namespace

MediaElement::MediaElement(QQuickItem* parent)
    : QuickControl(parent), m_player(std::make_unique<QMediaPlayer>()), m_audio(std::make_unique<QAudioOutput>())
{
    QQuickItem* video = Host("import QtMultimedia\nVideoOutput { fillMode: VideoOutput.PreserveAspectFit }\n");
    if (SoftwareSceneGraph())
        PaintFrames(*video);
    else
        m_player->setVideoOutput(video);
    // The audio output is attached only when at least one device exists; otherwise the player has
    // none and plays without sound.
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_player->setAudioOutput(m_audio.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, &MediaElement::OnMediaStatus);
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, &MediaElement::OnPlaybackState);
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, [this](qint64) { Raise([this] { PositionChanged(*this); }); });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        // A player error closes the element before MediaFailed is raised, so handlers already see
        // CurrentState as Closed.
        SetState(MediaElementState::Closed);
        Raise([this, &text] { MediaFailed(*this, text); });
    });
}

void MediaElement::PaintFrames(QQuickItem& output)
{
    auto painted = std::make_unique<PaintedVideo>(&output);
    // The painted item follows the output's size on each width or height change, and once now for
    // its current size.
    const auto follow = [item = painted.get(), &output] { item->setSize(output.size()); };
    connect(&output, &QQuickItem::widthChanged, painted.get(), follow);
    connect(&output, &QQuickItem::heightChanged, painted.get(), follow);
    follow();
    m_sink = std::make_unique<QVideoSink>();
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, painted.get(),
            [item = painted.get()](const QVideoFrame& frame) { item->Show(frame); });
    m_player->setVideoSink(m_sink.get());
    // The element keeps the painted item, whose visual parent is the output, so the frames are
    // drawn over it.
    m_paintedVideo = std::move(painted);
}

// The player goes before the video output it draws into (the content).
MediaElement::~MediaElement()
{
    // Playback is stopped and the player destroyed here, while the output it draws into still
    // exists.
    m_player->stop();
    m_player.reset();
}

QUrl MediaElement::Source() const { return m_player->source(); }

void MediaElement::SetSource(const QUrl& source)
{
    m_player->setSource(source);
    // An empty source closes the element; any other source waits in Opening until the player
    // reports LoadedMedia.
    SetState(source.isEmpty() ? MediaElementState::Closed : MediaElementState::Opening);
}

bool MediaElement::IsLooping() const { return m_player->loops() == QMediaPlayer::Infinite; }
// Looping is an infinite loop count; turning it off plays the media once.
void MediaElement::SetLooping(bool looping) { m_player->setLoops(looping ? QMediaPlayer::Infinite : 1); }
bool MediaElement::IsMuted() const { return m_audio->isMuted(); }
void MediaElement::SetMuted(bool muted) { m_audio->setMuted(muted); }
double MediaElement::Volume() const { return m_audio->volume(); }
// Clamped before the narrowing to float: 1.5 becomes 1.0 and -0.2 becomes 0.0.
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
        // Only a load that follows SetSource counts: a LoadedMedia in any other state raises no
        // MediaOpened and starts no AutoPlay.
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
    // The end of the media stops the element before MediaEnded is raised.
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
        // A stop while Closed or Opening keeps that state, so an error or a pending load is not
        // replaced by Stopped.
        if (m_state != MediaElementState::Closed && m_state != MediaElementState::Opening)
            SetState(MediaElementState::Stopped);
        break;
    }
}

void MediaElement::SetState(MediaElementState state)
{
    // A repeated state raises nothing: two Buffering reports in a row raise CurrentStateChanged
    // once.
    if (state == m_state)
        return;
    m_state = state;
    Raise([this] { CurrentStateChanged(*this); });
}

} // namespace Runtime::Xaml
