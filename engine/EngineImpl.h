#pragma once

#include "engine/IEngine.h"
#include "engine/TickFailureLog.h"
#include "runtime/tasks/AsyncSemaphore.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

class QObject;

namespace Libvpx {
class VP8Decoder;
}

namespace Runtime {
class Clock;
class MappedFile;
namespace Xaml {
class BitmapItem;
}
} // namespace Runtime

namespace Veltrix::Core {

namespace Animations {
struct BitmapProxy;
}

// Arguments of PostRenderEvent (which nothing raises yet).
struct PostRenderEventArgs {};

// The character engine. The character is one VP8 video holding every frame of every
// animation, named by a text index; the engine decodes the frame to show into its
// bitmap (wImage), which an image element shows on the content canvas, with image
// overlays (worn add-ons) above it.
//
// A 1 ms timer on the UI thread drives the frame loop at FPS frames per second on a
// monotonic clock (the process's replaceable clock): each tick takes over the requested
// animation, plays the frames that fell due (all but the last skipped, not drawn; more
// than 4 due become 1), draws the last one when it differs from the frame on screen,
// and waits out the rest of its 100 ms slot. Ticks never overlap; at most one waits
// for the running one, and a tick that finds one waiting returns at once. A tick that
// fails waits out its slot too, so a failure that recurs comes once a frame; it is
// logged once, then counted (TickFailureLog).
//
// UI thread, except where a member says otherwise (IEngine: PlayAnimation,
// EndAnimation, the decoding calls, Rand, CurrentAnimation, ShouldKillListener...).
class EngineImpl final : public IEngine, public std::enable_shared_from_this<EngineImpl> {
public:
    // Frames the engine shows per second.
    static constexpr int FPS = 10;
    // The animation that stands in for all when the index lists none: the video's first
    // frame. An index line cannot name it (':' separates its fields).
    static constexpr const char* StillAnimationName = ":still";

    // Creates the process's engine on the process-wide VP8 decoder, makes it
    // Engine::Instance, sets it up from the index and the video (package addresses such as
    // "ms-appx:///Assets/index.txt") and starts its frame timer. The engine stays stopped
    // until Start. InvalidOperationException "Trying to initialize Engine for the second
    // time!" on a second call.
    static std::shared_ptr<EngineImpl> Initialize(const std::string& indexUri, const std::string& videoUri);

    // An engine over `decoder`, which must outlive it; not set up, stopped. Initialize is
    // the app's way; tests build their own.
    explicit EngineImpl(Libvpx::VP8Decoder& decoder);
    ~EngineImpl() override;
    EngineImpl(const EngineImpl&) = delete;
    EngineImpl& operator=(const EngineImpl&) = delete;

    // Creates the listener, hands the video and the index to the decoder, makes wImage
    // of the video's size and starts the frame timer. A video or index that cannot be
    // read, or a video the decoder refuses, is logged and set-up goes on: what the index
    // named before a bad line stays, and an index that gives no animation at all leaves the
    // video's first frame standing in for every one; without a usable video nothing is drawn.
    void Setup(const std::string& indexUri, const std::string& videoUri);

    // IEngine
    int32_t VideoWidth() const override { return videoWidth.load(); }
    int32_t VideoHeight() const override { return videoHeight.load(); }
    int32_t SceneWidth() const override { return sceneWidth.load(); }
    void SetSceneWidth(int32_t value) override;
    int32_t SceneHeight() const override { return sceneHeight.load(); }
    void SetSceneHeight(int32_t value) override;
    int32_t SceneXOffset() const override { return sceneXOffset.load(); }
    PlatformPCL::Display::Size SceneSpaceToVideoSpaceRatio() const override;
    ElementPtr LastRenderedElement() const override { return lastRenderedElement; }
    int32_t GetFPS() const override { return FPS; }
    std::shared_ptr<Sound::Listener> DefaultListener() const override { return defaultListener; }
    std::shared_ptr<Animations::AnimationBase> CurrentAnimation() const override;
    std::shared_ptr<Animations::AnimationBase> StoppedAnimation() const override;
    const AnimationDescriptionMap& GetAnimationDescriptions() const override { return animationDescriptions; }
    std::shared_ptr<Animations::VideoAnimationDescription> GetAnimationDescription(const std::string& name) const override;
    std::shared_ptr<Animations::VideoAnimationDescription> StandInFor(const std::string& missingName) override;
    QCoro::Task<> InitializeListenerAsync() override;
    bool ShouldKillListener() const override;
    bool PlayAnimation(const std::shared_ptr<Animations::AnimationBase>& animation, bool aux) override;
    bool EndAnimation(const std::shared_ptr<Animations::AnimationBase>& animation) override;
    int32_t Rand(int32_t min, int32_t max) override;
    std::vector<uint8_t> DecodeFrame(const std::string& animationName, int32_t frameIndex) override;
    void DecodeFrame(const std::string& animationName, int32_t frameIndex, QImage& target) override;
    void DecodeFrame(const std::string& animationName, int32_t frameIndex, std::span<uint32_t> buffer) override;
    void RenderFrame(const std::string& animationName, int32_t frameIndex) override;
    void RenderFrameTo(const ElementPtr& element, std::span<uint8_t> output) override;
    void RenderFrame(const ElementPtr& element) override;
    void RenderVideoFrameFromByteArray(std::span<const uint8_t> pixels) override;
    void Start() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;

    // Auxiliary animations end by themselves; this does nothing.
    bool EndAuxAnimation() { return false; }

    // sceneHeight / videoHeight; 1 without a video. Any thread.
    float VideoToSceneScale() const;

    // The canvas the character is drawn on; null for none. Setting a new one moves the
    // video image and the overlays onto it; setting the same one does nothing.
    QQuickItem* ContentElement() const { return contentElement; }
    void SetContentElement(QQuickItem* canvas);
    // The canvas is scaled to fill the height of its parent (or of the window), the scene
    // centred horizontally.
    bool AutoSizeContentToFitScreen() const { return fillFullScreen; }
    void SetAutoSizeContentToFitScreen(bool value) { fillFullScreen = value; }
    // Measure the window instead of the canvas's parent.
    bool IgnoreParentSize() const { return ignoreParentSize; }
    void SetIgnoreParentSize(bool value) { ignoreParentSize = value; }
    // Places and scales the canvas for the size of its parent (or of the window).
    void UpdateContentTransform();

    // The stage (0-15) the running or last tick reached, for diagnostics.
    int32_t RenderProgress() const { return renderProgress; }

    boost::signals2::signal<void(IEngine& sender, const PostRenderEventArgs& args)> PostRenderEvent;

private:
    friend class EngineImplTestAccess;
    using AnimationPtr = std::shared_ptr<Animations::AnimationBase>;
    using BitmapMap = std::map<QString, std::shared_ptr<QImage>>;

    // Frame loop.
    void OnTimer();
    bool TickWouldRun() const;
    void UpdateTimer();
    void SetStopForced(bool value);
    QCoro::Task<> TimerTick();
    QCoro::Task<> TickBody();
    // After a failed tick: waits to the end of the frame slot the time lies in, counted in
    // whole frames from `frameTime` (the frame time the tick started from), and moves the
    // frame clock there.
    QCoro::Task<> WaitOutFailedSlot(double frameTime);
    void ApplyAddonChanges();
    void TakeScheduledAnimation();
    // Plays `due` frames of `animation`; false when the rest of the tick is to be skipped.
    bool PlayDueFrames(const AnimationPtr& animation, int32_t due);
    void CycleAuxiliary(const AnimationPtr& aux, bool skip);
    void FinishCurrentAnimation(const AnimationPtr& animation);
    double ElapsedSeconds() const;

    // Set-up.
    void ReadVideo(const std::string& videoUri);
    void ReadIndex(const std::string& indexUri);
    // When the index gave no animation with a frame: the video's first frame becomes the
    // one animation (StillAnimationName), so that the character is drawn and the start,
    // which waits for its first frame, goes on. Whether it did.
    bool StandStillWithoutAnimations();
    void InitDecoder();

    // Drawing.
    void DrawElement(const Animations::AnimationElement& element, BitmapMap& bitmaps);
    void DrawOverlay(const Animations::BitmapProxy& proxy, const BitmapMap& bitmaps);
    static std::vector<Animations::BitmapProxy> SortedBitmaps(const Animations::AnimationElement& element);
    static void LoadBitmaps(const std::vector<Animations::BitmapProxy>& proxies, BitmapMap& bitmaps);
    void DecodeInto(const std::string& animationName, int32_t frameIndex, std::span<uint8_t> destination);
    void ReleaseContentElement();

    Libvpx::VP8Decoder& decoder;
    const std::shared_ptr<Runtime::Clock> clock;
    const double clockOrigin;

    std::mutex decoderLock;
    mutable std::mutex animationStateLock;
    mutable std::mutex addonChangeLock;
    mutable std::mutex randLock;

    std::shared_ptr<Sound::Listener> defaultListener;
    bool defaultListenerInitialized = false;
    std::unique_ptr<QTimer> timer;

    // Under addonChangeLock; the tick alone changes addonAnimations.
    std::vector<AnimationPtr> addonAnimations;
    std::vector<AnimationPtr> removedAddonAnimations;
    std::vector<AnimationPtr> addedAddonAnimations;
    // Under animationStateLock.
    AnimationPtr scheduledAnimation;
    AnimationPtr previousAnimation;
    AnimationPtr currentAnimation;
    AnimationPtr stoppedAnimation;
    AnimationPtr interruptedAnimation;

    ElementPtr lastFrameElement;
    ElementPtr lastRenderedElement;

    std::shared_ptr<QImage> wImage;
    // The mapped character video (the decoder holds it too); null when it could not be read.
    std::shared_ptr<const Runtime::MappedFile> videoFile;
    std::shared_ptr<Runtime::Xaml::BitmapItem> image;
    std::vector<std::shared_ptr<Runtime::Xaml::BitmapItem>> unusedFrameImages;
    std::vector<std::shared_ptr<Runtime::Xaml::BitmapItem>> currentFrameImages;
    BitmapMap imageCache;

    AnimationDescriptionMap animationDescriptions;
    // The names asked for that the index lacks, each logged once; not logged at all when the
    // index lists no animation (the still stands in for every one, said once).
    std::mutex missingAnimationsLock;
    std::set<std::string> missingAnimations;
    bool standsStill = false;
    std::atomic<int32_t> currentAnimationTotalFrames = 0;
    QPointer<QQuickItem> contentElement;
    // Connections to the canvas's and its window's size; replaced with the canvas.
    std::unique_ptr<QObject> contentConnections;
    std::atomic<bool> stopForced = true;
    bool fillFullScreen = false;
    bool ignoreParentSize = false;
    double lastLoopTime = 0;
    std::atomic<int32_t> videoWidth = 0;
    std::atomic<int32_t> videoHeight = 0;
    std::atomic<int32_t> sceneWidth = 320;
    std::atomic<int32_t> sceneHeight = 480;
    std::atomic<int32_t> sceneXOffset = 0;

    Runtime::AsyncSemaphore tickSemaphore;
    // Ticks running or waiting for the slot (UI thread): at most 2.
    int32_t ticksInFlight = 0;
    int32_t renderProgress = 0;
    TickFailureLog tickFailures{clock};

    std::mt19937 rand{std::random_device{}()};
};

} // namespace Veltrix::Core
