#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "recording/Recording/VideoData.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Veltrix::Core {
class IEngine;
}

namespace Veltrix::XAML {

// Plays a recorded clip without encoding it: the engine draws the recorded frames one
// after another while the clip's sound track plays, the pictures steered by the sound's
// position so that both stay together (by a stopwatch where there is no sound left).
// Only one playback runs at a time. As a popup it starts playing once it has faded in
// and closes at the end of the clip or when its stop button is pressed (Finished). The
// app's closing stops it at once, and no playback starts after.
// Markup parts: "RootLayout", "engineCanvas" (where the engine draws), "stopButton".
// UI thread unless a member says otherwise.
class RecorderVideoPreview : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    // The stop button's picture unless the theme has one.
    static constexpr const char* DefaultStopButtonUri = "ms-appx:///Assets/UI/preview_stop_button.png";

    // The clip's sound as the loop follows it. Any thread.
    class ISound {
    public:
        virtual ~ISound() = default;
        virtual bool IsPlaying() const = 0;
        // Seconds into the sound.
        virtual double Position() const = 0;
    };
    // Draws frame `index` of the clip. The loop's thread.
    using DrawFrame = std::function<void(const Core::Recording::IFrameInfo& frame, size_t index)>;
    // Waits up to the given time, returning early when the playback is stopped. The loop's thread.
    using Wait = std::function<void(Runtime::Clock::Duration)>;

    explicit RecorderVideoPreview(Core::Recording::VideoData data = {}, QQuickItem* parent = nullptr);
    ~RecorderVideoPreview() override;

    Core::Recording::VideoData VideoData;
    bool StartOnVisible = true;
    // Finished is raised at the end of a playback too (it is always raised when closed).
    bool HideWhenCompleted = true;

    // Fades in, then starts playing (StartOnVisible).
    QCoro::Task<bool> ShowAsync() override;
    // Waits for a running playback to end, fades out and forgets the clip.
    QCoro::Task<bool> HideAsync() override;

    // The canvas the engine draws into while the clip plays (the markup's "engineCanvas");
    // without one the engine keeps its own content element.
    QQuickItem* EngineCanvas() const { return engineCanvas; }
    void SetEngineCanvas(QQuickItem* canvas) { engineCanvas = canvas; }

    // Starts a playback with the process-wide engine (not awaited).
    void Play();
    // Ends the playback at the loop's next pass. Any thread.
    void Stop();
    bool IsPlaying() const { return isPlaying.load(); }
    // Stops and completes once a running playback has ended.
    QCoro::Task<> FinishPlayback();
    // Stops, waits for the playback to end and raises Finished.
    QCoro::Task<> CloseButtonPressed();
    // A playback: lends the engine the canvas, runs the loop on the pool and hands the
    // engine back. Nothing when one is already running.
    QCoro::Task<> PlayDefault(std::shared_ptr<Core::IEngine> engine);

    // The smallest index i for which frames 0 to i-1 last at least `positionMs`; the frame
    // count when they never do.
    static int32_t GetNextFrameIndex(int64_t positionMs, const std::vector<std::shared_ptr<Core::Recording::IFrameInfo>>& frames);

    // The loop: shows the frame that is due whenever it changes, then waits until the next
    // frame is due. Ends with the clip or when `playing` turns false. Any thread.
    static void PlayFrames(const std::vector<std::shared_ptr<Core::Recording::IFrameInfo>>& frames,
                           const ISound* sound, Runtime::Clock& clock, const std::atomic<bool>& playing,
                           const DrawFrame& draw, const Wait& wait);

private:
    // Pool thread.
    void RunLoop(const std::shared_ptr<Core::IEngine>& engine, const Core::Recording::VideoData& data);
    void WaitWhilePlaying(Runtime::Clock::Duration duration);

    Runtime::AsyncSemaphore videoPreviewLock;
    std::atomic<bool> isPlaying = false;
    bool appClosing = false;
    boost::signals2::scoped_connection appClosingConnection;
    QPointer<QQuickItem> engineCanvas;

    // Wakes the loop's wait when the playback is stopped.
    struct Waker {
        std::mutex mutex;
        std::condition_variable wake;
        bool woken = false;
        void Wake();
    };
    std::mutex waitLock;
    std::shared_ptr<Waker> currentWaker;
};

} // namespace Veltrix::XAML
