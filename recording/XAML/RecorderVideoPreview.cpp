/*
 * Plays a recorded clip inside a popup by lending the engine's content to the popup's canvas and
 * drawing the clip's frames one after another. ShowAsync fades in and may start Play. PlayDefault,
 * holding videoPreviewLock, lends the canvas and awaits RunLoop on a pool thread, where PlayFrames
 * paces the frames by the clip's sound or the clock and sleeps in WaitWhilePlaying. Stop clears
 * isPlaying and wakes that sleep. FinishPlayback, CloseButtonPressed and HideAsync wait on the
 * same lock, so they go on only after the engine's settings are restored.
 */
#include "recording/XAML/RecorderVideoPreview.h"

#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Recording/ImageFrameInfo.h"
#include "recording/Recording/VideoFrameInfo.h"
#include "runtime/tasks/RunOnPool.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/QmlTypes.h"

#include <optional>

namespace Veltrix::XAML {

using Core::Recording::IFrameInfo;
using Core::Recording::ImageFrameInfo;
using Core::Recording::VideoFrameInfo;
using WinUtils::Log::FailureLog;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view RecorderVideoPreviewTag = "RecorderVideoPreview";

// The clip's track played once; none for an empty track (a sound of no samples cannot
// be played).
class TrackSound final : public RecorderVideoPreview::ISound {
public:
    static std::unique_ptr<TrackSound> Play(const PlatformPCL::Sound::SoundData* track)
    {
        // A track under two bytes counts as empty; the caller then times the pictures by the
        // stopwatch alone.
        if (!track || track->SoundBuffer().size() < 2)
            return nullptr;
        auto samples = std::make_shared<const std::vector<uint8_t>>(track->SoundBuffer());
        auto effect = Core::Sound::SoundEffect::Create(std::move(samples), track->SampleRate(), track->ChannelCount(), 16);
        auto instance = effect->CreateInstance();
        // When playing fails, the effect is disposed here, since no TrackSound takes it over.
        try {
            instance->Play();
        } catch (const std::exception& e) {
            // The pictures still play, timed by the stopwatch.
            Logger::ErrorT(RecorderVideoPreviewTag, e, "The clip's sound cannot be played");
            effect->Dispose();
            return nullptr;
        }
        return std::make_unique<TrackSound>(std::move(effect), std::move(instance));
    }

    TrackSound(std::shared_ptr<Core::Sound::SoundEffect> effect, std::shared_ptr<Core::Sound::SoundEffectInstance> instance)
        : effect(std::move(effect)), instance(std::move(instance)) {}
    // Ends the sound when the playback loop drops it, whether the clip ran out or was stopped.
    ~TrackSound() override
    {
        instance->Stop();
        instance->Dispose();
        effect->Dispose();
    }

    bool IsPlaying() const override { return instance->IsPlaying(); }
    double Position() const override { return instance->Position(); }

private:
    std::shared_ptr<Core::Sound::SoundEffect> effect;
    std::shared_ptr<Core::Sound::SoundEffectInstance> instance;
};

// Truncates to whole milliseconds.
int64_t Milliseconds(Runtime::Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// How long frames [0, count) last together.
int64_t LengthOf(const std::vector<std::shared_ptr<IFrameInfo>>& frames, size_t count)
{
    int64_t sum = 0;
    // A count beyond the frame list is clamped to its size. For durations 100, 200 and 300,
    // LengthOf(frames, 2) is 300, the start of the third frame.
    for (size_t i = 0; i < count && i < frames.size(); ++i)
        sum += frames[i]->DurationInMiliseconds();
    return sum;
}

} // namespace

void RecorderVideoPreview::Waker::Wake()
{
    // woken is set under the waiter's mutex, so a wake that lands before the wait begins is still
    // seen by its predicate.
    std::lock_guard lock(mutex);
    woken = true;
    wake.notify_all();
}

RecorderVideoPreview::RecorderVideoPreview(Core::Recording::VideoData data, QQuickItem* parent)
    : UserControl(parent), VideoData(std::move(data))
{
    // Registered before the markup loads so the markup can create its stop button.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/RecorderVideoPreview.xaml");
    // Ahead of the app's own closing hook, which waits for the pool: the playback would
    // keep it busy to the clip's end.
    appClosingConnection = Navigation::NavigationManager::ApplicationClosing.Connect(
        [this] {
            // Set before Stop so a PlayDefault still waiting on the lock returns instead of
            // starting playback.
            appClosing = true;
            Stop();
        },
        boost::signals2::at_front);
    engineCanvas = FindName<QQuickItem>("engineCanvas");
    if (auto* stop = FindName<UI::ImageButton>("stopButton")) {
        stop->SetSource(DefaultStopButtonUri);
        UI::Themes::UITheme::AssignSource(stop, UI::Themes::UITheme::Values().TransparentStopButtonUri);
        stop->Pressed.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) {
            e.SetHandled(true);
            // Not awaited: the press returns while the close waits for playback to end.
            Runtime::Forget(CloseButtonPressed());
        });
    }
}

RecorderVideoPreview::~RecorderVideoPreview() = default;

QCoro::Task<bool> RecorderVideoPreview::ShowAsync()
{
    QPointer<RecorderVideoPreview> self(this);
    co_await PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
    // self guards against the popup being deleted during the fade.
    if (self && self->StartOnVisible) {
        try {
            self->Play();
        } catch (const std::exception& e) {
            // Without an engine there is nothing to show: the popup closes.
            Logger::ErrorT(RecorderVideoPreviewTag, e, "The clip preview cannot play");
            self->Finished();
        }
    }
    co_return true;
}

QCoro::Task<bool> RecorderVideoPreview::HideAsync()
{
    QPointer<RecorderVideoPreview> self(this);
    // Playback is stopped and waited for before the fade, so the engine gets its content back
    // first.
    if (isPlaying)
        co_await FinishPlayback();
    if (!self)
        co_return true;
    co_await PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
    // The clip's data is dropped once hidden; a running playback works on its own copy.
    if (self)
        self->VideoData = {};
    co_return true;
}

int32_t RecorderVideoPreview::GetNextFrameIndex(int64_t positionMs, const std::vector<std::shared_ptr<IFrameInfo>>& frames)
{
    int64_t sum = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Returns the first frame whose start time reaches the position. For durations 100, 100
        // and 100: position 0 gives 0, 50 gives 1, 150 gives 2, and 250 gives 3, past the last
        // frame.
        if (sum >= positionMs)
            return static_cast<int32_t>(i);
        sum += frames[i]->DurationInMiliseconds();
    }
    return static_cast<int32_t>(frames.size());
}

void RecorderVideoPreview::PlayFrames(const std::vector<std::shared_ptr<IFrameInfo>>& frames, const ISound* sound,
                                      Runtime::Clock& clock, const std::atomic<bool>& playing, const DrawFrame& draw,
                                      const Wait& wait)
{
    const size_t count = frames.size();
    if (count == 0)
        return;
    const auto start = clock.SteadyTime();
    // This is the start of the last frame; while the sound plays, the loop ends once the stopwatch
    // passes it.
    const int64_t lastFrameStart = LengthOf(frames, count - 1);
    size_t index = 0;
    // Empty at first, so frame 0 is drawn on the first round.
    std::optional<size_t> shown;
    while (playing) {
        if (shown != index) {
            draw(*frames[index], index);
            shown = index;
        }
        const int64_t elapsed = Milliseconds(clock.SteadyTime() - start);
        int64_t position = elapsed;
        if (sound && sound->IsPlaying()) {
            // While the sound plays, its position in seconds, turned into milliseconds, sets the
            // pace instead of the stopwatch.
            position = static_cast<int64_t>(sound->Position() * 1000);
            if (elapsed > lastFrameStart)
                return;
        }
        index = static_cast<size_t>(GetNextFrameIndex(position, frames));
        // A position past every frame's start ends playback. Otherwise, when the index has not
        // moved, the thread sleeps until 1 ms past the start of the frame at index, and never less
        // than 1 ms. With durations of 100, position 1 gives index 1 and a 100 ms wait, after
        // which position 101 gives index 2.
        if (index >= count)
            return;
        // The index moves on once the position passes the end of the frames before it.
        if (index == shown)
            wait(std::chrono::milliseconds(std::max<int64_t>(LengthOf(frames, index) - position + 1, 1)));
    }
}

void RecorderVideoPreview::Play()
{
    // Engine::Required is called before the task is handed off, so a throw from it reaches the
    // caller, as in ShowAsync.
    Runtime::Forget(Runtime::FailOnException(PlayDefault(Core::Engine::Required())));
}

void RecorderVideoPreview::Stop()
{
    // Cleared before the waker is woken, so the woken loop sees playback off at its next check.
    isPlaying = false;
    std::lock_guard lock(waitLock);
    if (currentWaker)
        currentWaker->Wake();
}

QCoro::Task<> RecorderVideoPreview::FinishPlayback()
{
    Stop();
    // The lock is taken and released at once only to wait for a running PlayDefault to finish.
    co_await videoPreviewLock.WaitAsync();
    videoPreviewLock.Release();
}

QCoro::Task<> RecorderVideoPreview::CloseButtonPressed()
{
    Stop();
    co_await videoPreviewLock.WaitAsync();
    // Finished is raised with the lock held, after any playback has ended and the engine has its
    // content back.
    Finished();
    videoPreviewLock.Release();
}

QCoro::Task<> RecorderVideoPreview::PlayDefault(std::shared_ptr<Core::IEngine> engine)
{
    co_await videoPreviewLock.WaitAsync();
    // A second Play while one runs, or after the app began closing, does nothing.
    if (isPlaying || appClosing) {
        videoPreviewLock.Release();
        co_return;
    }
    isPlaying = true;

    // The engine draws into the preview's canvas meanwhile.
    auto impl = std::dynamic_pointer_cast<Core::EngineImpl>(engine);
    const bool lend = impl && engineCanvas;
    QPointer<QQuickItem> savedContent;
    bool savedAutoSize = false;
    bool savedIgnoreParent = false;
    if (lend) {
        // The engine's own settings are saved so they can be put back after playback.
        savedContent = impl->ContentElement();
        savedAutoSize = impl->AutoSizeContentToFitScreen();
        savedIgnoreParent = impl->IgnoreParentSize();
        // Set before the canvas is lent: lending places the canvas by them.
        impl->SetAutoSizeContentToFitScreen(true);
        impl->SetIgnoreParentSize(true);
        impl->SetContentElement(engineCanvas);
    }

    // The pool loop works on its own copy, so HideAsync may clear VideoData meanwhile.
    auto data = VideoData;
    Logger::InfoT(RecorderVideoPreviewTag, "The clip plays ({0} frames)", data.VideoFrames ? data.VideoFrames->size() : 0);
    auto loop = [this, engine, data] { RunLoop(engine, data); };
    try {
        co_await Runtime::RunOnPool(std::move(loop));
        // isPlaying is still set only when no Stop came, so the log tells a clip that played
        // through from a stopped one.
        Logger::InfoT(RecorderVideoPreviewTag, isPlaying ? "The clip has played" : "The clip was stopped");
    } catch (const std::exception& e) {
        FailureLog::Write(Logger::LogLevel::ERROR, RecorderVideoPreviewTag, e, "The clip preview stopped");
    }

    // Restored after the loop whether it ended, was stopped or threw.
    if (lend) {
        impl->SetAutoSizeContentToFitScreen(savedAutoSize);
        impl->SetIgnoreParentSize(savedIgnoreParent);
        impl->SetContentElement(savedContent);
    }
    isPlaying = false;
    if (HideWhenCompleted)
        Finished();
    videoPreviewLock.Release();
}

// Pool thread.
void RecorderVideoPreview::RunLoop(const std::shared_ptr<Core::IEngine>& engine, const Core::Recording::VideoData& data)
{
    // With no frames, the sound is not even started.
    if (!data.VideoFrames || data.VideoFrames->empty())
        return;
    // Lives until RunLoop returns; its destructor then stops the sound.
    const auto sound = TrackSound::Play(data.AudioData.get());
    auto draw = [&engine](const IFrameInfo& frame, size_t) {
        // Frames of neither type draw nothing but still count as shown.
        if (const auto* video = dynamic_cast<const VideoFrameInfo*>(&frame)) {
            auto element = std::const_pointer_cast<Core::Animations::AnimationElement>(video->Element());
            Runtime::RunOnUiThread([&] { engine->RenderFrame(element); });
        } else if (const auto* image = dynamic_cast<const ImageFrameInfo*>(&frame)) {
            Runtime::RunOnUiThread([&] { engine->RenderVideoFrameFromByteArray(image->PixelData()); });
        }
    };
    auto wait = [this](Runtime::Clock::Duration duration) { WaitWhilePlaying(duration); };
    // PlayFrames reads isPlaying between frames, so Stop ends the loop at its next round or wait.
    PlayFrames(*data.VideoFrames, sound.get(), *Runtime::Clock::Current(), isPlaying, draw, wait);
}

// Pool thread.
void RecorderVideoPreview::WaitWhilePlaying(Runtime::Clock::Duration duration)
{
    auto waker = std::make_shared<Waker>();
    {
        std::lock_guard lock(waitLock);
        // Published under waitLock so Stop can find and wake this wait.
        currentWaker = waker;
    }
    // The wait ends when the clock lets go of its callback, run or not: a timer the
    // program's end drops (Clock::DropTimers) ends it too.
    struct WakeOnRelease {
        std::shared_ptr<Waker> waker;
        ~WakeOnRelease() { waker->Wake(); }
    };
    auto clock = Runtime::Clock::Current();
    const auto timer = clock->ScheduleAfter(duration, [wake = std::make_shared<WakeOnRelease>(waker)] {});
    {
        std::unique_lock lock(waker->mutex);
        // The wait also ends when Stop cleared isPlaying before this waker was published.
        waker->wake.wait(lock, [&] { return waker->woken || !isPlaying; });
    }
    // A timer that has not fired yet is cancelled so it does not outlive the wait.
    clock->Cancel(timer);
    std::lock_guard lock(waitLock);
    // Cleared so a later Stop does not wake a finished wait.
    currentWaker.reset();
}

} // namespace Veltrix::XAML
