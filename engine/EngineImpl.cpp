#include "engine/EngineImpl.h"

#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/AnimationElement.h"
#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/Decoders.h"
#include "engine/Sound/Listener.h"
#include "platform/System/UriExtensions.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FileUtils.h"
#include "platform/Utils/ImageUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/clock/Clock.h"
#include "runtime/storage/MappedFile.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/BitmapItem.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/RenderTransform.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <typeinfo>

namespace Veltrix::Core {

using Animations::AnimationBase;
using Animations::AnimationElement;
using Animations::BitmapProxy;
using Animations::BitmapProxyType;
using Runtime::Xaml::BitmapItem;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "EngineImpl";

// What the log says when the video's first frame stands in for every animation.
constexpr std::string_view StillNote = ": the character stands still on the video's first frame";

// More due frames than this after a stall play as one.
constexpr int32_t MaxCatchUpFrames = 4;

// Whether two animations are of the same class (the dynamic types compared).
bool SameKind(const Animations::AnimationBase& a, const Animations::AnimationBase& b)
{
    return typeid(a) == typeid(b);
}
// The end-of-slot wait is taken only when more than this remains of the slot.
constexpr int64_t MinSlotWaitMs = 30;
// Clock arithmetic in doubles leaves noise of a few ulps: a tick within this many frames
// past a slot boundary counts as on it (0.1 microseconds at 10 frames per second).
constexpr double ClockNoiseFrames = 1e-6;
constexpr double ClockNoiseMs = ClockNoiseFrames * 1000 / EngineImpl::FPS;

template <typename T>
bool Contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

void TakeJump(AnimationBase& animation)
{
    if (animation.JumpFrame < 0)
        return;
    if (animation.StopSoundsOnJump)
        animation.StopAllSounds();
    animation.SetCurrentFrame(animation.JumpFrame);
    animation.JumpFrame = -1;
}

bool PlayedPastEnd(const AnimationBase& animation)
{
    return animation.CurrentFrame() > animation.LastFrame() && animation.JumpFrame < 0;
}

void PlayFrameSound(AnimationBase& animation, int32_t frame)
{
    if (frame >= 0 && frame < animation.FrameCount())
        animation.AnimationElementAt(frame).PlaySound();
}

// Frames due after `elapsed` seconds: the slots begun since the last frame time.
int32_t DueFrames(double elapsed)
{
    const double due = std::ceil(elapsed * EngineImpl::FPS - ClockNoiseFrames);
    return static_cast<int32_t>(std::clamp(due, -1.0, static_cast<double>(std::numeric_limits<int32_t>::max() / 2)));
}

} // namespace

// ---- set-up ----

std::shared_ptr<EngineImpl> EngineImpl::Initialize(const std::string& indexUri, const std::string& videoUri)
{
    static std::mutex initializeLock;
    static bool initialized = false;
    {
        std::lock_guard lock(initializeLock);
        if (initialized)
            throw Runtime::InvalidOperationException("Trying to initialize Engine for the second time!");
        initialized = true;
    }
    auto engine = std::make_shared<EngineImpl>(Libvpx::Decoders::VP8Decoder());
    Engine::SetInstance(engine);
    engine->Setup(indexUri, videoUri);
    return engine;
}

EngineImpl::EngineImpl(Libvpx::VP8Decoder& decoder)
    : decoder(decoder), clock(Runtime::Clock::Current()), clockOrigin(clock->SteadySeconds())
{
    lastLoopTime = ElapsedSeconds();
}

EngineImpl::~EngineImpl()
{
    ReleaseContentElement();
}

void EngineImpl::Setup(const std::string& indexUri, const std::string& videoUri)
{
    defaultListener = std::make_shared<Sound::Listener>();
    ReadVideo(videoUri);
    ReadIndex(indexUri);
    InitDecoder();
    UpdateContentTransform();

    timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { OnTimer(); });
    // Runs while the engine is started.
    UpdateTimer();
}

void EngineImpl::ReadVideo(const std::string& videoUri)
{
    try {
        // Mapped, not read: the decoder reads each frame's packet from the file's pages.
        auto video = Runtime::MappedFile::Open(
            Utils::FileUtils::ResolveNativePath(System::UriExtensions::GetNativeFilePath(videoUri)));
        const auto bytes = video->Bytes();
        videoFile = video;
        std::lock_guard lock(decoderLock);
        decoder.SetVP8Data(bytes, std::move(video));
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "Cannot read the character video {0}", videoUri);
    }
}

void EngineImpl::ReadIndex(const std::string& indexUri)
{
    try {
        std::istringstream text(Runtime::ReadToEnd(*Utils::FileUtils::OpenFileStream(indexUri)));
        AnimationIndexReader::Read(text, animationDescriptions, [this](const std::string& name, int32_t frames) {
            std::lock_guard lock(decoderLock);
            decoder.UpdateIndex(name, frames);
        });
    } catch (const std::exception& e) {
        const std::size_t read = animationDescriptions.size();
        Logger::ErrorT(Tag, e, "Cannot read the animation index {0}; {1} animations read{2}", indexUri, read,
                       StandStillWithoutAnimations() ? std::string(StillNote) : std::string());
        return;
    }
    if (StandStillWithoutAnimations())
        Logger::ErrorT(Tag, "The animation index {0} lists no animation{1}", indexUri, std::string(StillNote));
}

bool EngineImpl::StandStillWithoutAnimations()
{
    const bool anyFrames = std::any_of(animationDescriptions.begin(), animationDescriptions.end(),
                                       [](const auto& entry) { return entry.second->FrameCount() > 0; });
    if (anyFrames)
        return false;
    // No line counted a frame: the decoder's next entry starts at the video's first frame.
    animationDescriptions[StillAnimationName] = std::make_shared<Animations::VideoAnimationDescription>(StillAnimationName, 0, 1);
    {
        std::lock_guard lock(decoderLock);
        decoder.UpdateIndex(StillAnimationName, 1);
    }
    std::lock_guard lock(missingAnimationsLock);
    standsStill = true;
    return true;
}

void EngineImpl::InitDecoder()
{
    int32_t width = 0;
    int32_t height = 0;
    try {
        std::lock_guard lock(decoderLock);
        decoder.InitDecoder();
        width = decoder.GetImageWidth();
        height = decoder.GetImageHeight();
        decoder.CreateBGRA32Buffer(width * height);
    } catch (const std::exception& e) {
        // Without a video the engine still runs its animations and sounds; nothing is drawn.
        Logger::ErrorT(Tag, e, "The character video cannot be decoded; the character is not drawn");
        width = height = 0;
    }
    // Reading the frame table touched a page of every frame; decoding touches only the
    // frames played.
    if (videoFile)
        videoFile->ReleaseResidentPages();
    if (width > 0 && height > 0) {
        // The frames are opaque (the image element is marked so). An image without an
        // alpha channel is drawn as it is; one with alpha was scanned for transparent
        // pixels and converted by the software renderer on every frame.
        wImage = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
        wImage->fill(Qt::black);
    }
    if (image)
        image->SetSource(wImage);
    videoWidth = width;
    videoHeight = height;
}

// ---- sizes and the content canvas ----

void EngineImpl::SetSceneWidth(int32_t value)
{
    sceneWidth = value;
}

void EngineImpl::SetSceneHeight(int32_t value)
{
    sceneHeight = value;
}

PlatformPCL::Display::Size EngineImpl::SceneSpaceToVideoSpaceRatio() const
{
    return {static_cast<double>(videoWidth) / sceneWidth, static_cast<double>(videoHeight) / sceneHeight};
}

float EngineImpl::VideoToSceneScale() const
{
    const int32_t height = videoHeight;
    return height > 0 ? static_cast<float>(sceneHeight) / static_cast<float>(height) : 1.0f;
}

void EngineImpl::SetContentElement(QQuickItem* canvas)
{
    if (canvas == contentElement)
        return;
    ReleaseContentElement();
    contentElement = canvas;
    if (!canvas) {
        sceneXOffset = 0;
        return;
    }

    // The transform follows the canvas, the parent it is measured by, and the window.
    contentConnections = std::make_unique<QObject>();
    auto* context = contentConnections.get();
    const auto update = [this] { UpdateContentTransform(); };
    const auto watchWindow = [context, update](QQuickWindow* window) {
        if (!window)
            return;
        QObject::connect(window, &QWindow::widthChanged, context, update);
        QObject::connect(window, &QWindow::heightChanged, context, update);
    };
    const auto watchParent = [context, update](QQuickItem* parent) {
        if (!parent)
            return;
        QObject::connect(parent, &QQuickItem::widthChanged, context, update);
        QObject::connect(parent, &QQuickItem::heightChanged, context, update);
    };
    QObject::connect(canvas, &QQuickItem::windowChanged, context, [update, watchWindow](QQuickWindow* window) {
        watchWindow(window);
        update();
    });
    QObject::connect(canvas, &QQuickItem::parentChanged, context, [update, watchParent](QQuickItem* parent) {
        watchParent(parent);
        update();
    });
    watchWindow(canvas->window());
    watchParent(canvas->parentItem());

    if (!image) {
        image = std::make_shared<BitmapItem>();
        image->SetOpaque(true);
    }
    image->setSize(QSizeF(sceneWidth, sceneHeight));
    Runtime::Xaml::Canvas::SetLeft(image.get(), 0);
    Runtime::Xaml::Canvas::SetTop(image.get(), 0);
    image->SetSource(wImage);
    Runtime::Xaml::Element::AppendChild(canvas, image);
    UpdateContentTransform();
}

void EngineImpl::ReleaseContentElement()
{
    contentConnections.reset();
    for (auto& item : currentFrameImages)
        unusedFrameImages.push_back(std::move(item));
    currentFrameImages.clear();
    for (const auto& item : unusedFrameImages)
        Runtime::Xaml::Element::RemoveFromParent(item.get());
    if (image)
        Runtime::Xaml::Element::RemoveFromParent(image.get());
}

void EngineImpl::UpdateContentTransform()
{
    if (!contentElement) {
        sceneXOffset = 0;
        return;
    }
    const double sceneW = sceneWidth;
    const double sceneH = sceneHeight;
    if (image)
        image->setSize(QSizeF(sceneW, sceneH));

    const QQuickItem* parent = contentElement->parentItem();
    const bool measureParent = !ignoreParentSize && parent;
    const double height = measureParent ? parent->height() : Utils::CommonUtils::PreciseScreenHeight();
    const double width = measureParent ? parent->width() : Utils::CommonUtils::PreciseScreenWidth();
    if (height <= 0 || width <= 0 || sceneH <= 0)
        return; // not laid out yet

    const double scale = height / sceneH;
    // Scene pixels the area is wider than the scene, on each side (negative: narrower).
    const double margin = (width / height * sceneH - sceneW) * 0.5;
    sceneXOffset = static_cast<int32_t>(std::abs(margin));
    if (!fillFullScreen)
        return;
    // A narrower area crops the scene equally left and right; a wider one centres it.
    const double translateX = std::copysign(static_cast<double>(sceneXOffset), margin) * scale;
    Runtime::Xaml::RenderTransform::SetScaleThenTranslate(contentElement, scale, translateX, 0);
}

// ---- queries ----

std::shared_ptr<AnimationBase> EngineImpl::CurrentAnimation() const
{
    std::lock_guard lock(animationStateLock);
    return currentAnimation;
}

std::shared_ptr<AnimationBase> EngineImpl::StoppedAnimation() const
{
    std::lock_guard lock(animationStateLock);
    return stoppedAnimation;
}

std::shared_ptr<Animations::VideoAnimationDescription> EngineImpl::GetAnimationDescription(const std::string& name) const
{
    const auto found = animationDescriptions.find(name);
    return found == animationDescriptions.end() ? nullptr : found->second;
}

std::shared_ptr<Animations::VideoAnimationDescription> EngineImpl::StandInFor(const std::string& missingName)
{
    std::shared_ptr<Animations::VideoAnimationDescription> first;
    for (const auto& [name, description] : animationDescriptions) {
        if (description->FrameCount() > 0 && (!first || description->StartFrame() < first->StartFrame()))
            first = description;
    }
    std::lock_guard lock(missingAnimationsLock);
    if (missingAnimations.insert(missingName).second && !standsStill)
        Logger::ErrorT(Tag, "The animation index has no \"{0}\": {1} stands in for it", missingName,
                       first ? "the first frame of \"" + first->Name() + "\"" : std::string("nothing"));
    return first;
}

bool EngineImpl::ShouldKillListener() const
{
    {
        std::lock_guard lock(animationStateLock);
        if (currentAnimation && currentAnimation->KillListener())
            return true;
    }
    std::lock_guard lock(addonChangeLock);
    return std::any_of(addonAnimations.begin(), addonAnimations.end(), [](const auto& a) { return a->KillListener(); });
}

int32_t EngineImpl::Rand(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    std::lock_guard lock(randLock);
    return std::uniform_int_distribution<int32_t>(min, max)(rand);
}

QCoro::Task<> EngineImpl::InitializeListenerAsync()
{
    if (defaultListenerInitialized || !defaultListener)
        co_return;
    defaultListenerInitialized = true;
    const auto self = shared_from_this();
    const auto listener = defaultListener;
    co_await listener->InitializeAsync();
    if (!stopForced)
        listener->StartListener();
}

// ---- requests (any thread) ----

bool EngineImpl::PlayAnimation(const std::shared_ptr<AnimationBase>& animation, bool aux)
{
    if (!animation || stopForced)
        return false;
    if (aux) {
        std::lock_guard lock(addonChangeLock);
        if (Contains(addedAddonAnimations, animation) || Contains(addonAnimations, animation))
            return false;
        addedAddonAnimations.push_back(animation);
        return true;
    }

    AnimationPtr refused;
    bool accepted = false;
    {
        std::lock_guard lock(animationStateLock);
        if (scheduledAnimation) {
            accepted = animation->Priority >= scheduledAnimation->Priority;
            refused = accepted ? std::exchange(scheduledAnimation, animation) : animation;
        } else if (currentAnimation && currentAnimation->Priority > animation->Priority) {
            refused = animation;
        } else if (currentAnimation && SameKind(*currentAnimation, *animation)
                   && currentAnimationTotalFrames < currentAnimation->InteruptionBorder()) {
            // The same animation again, too soon: the character would stutter.
            refused = animation;
        } else {
            scheduledAnimation = animation;
            accepted = true;
        }
    }
    if (refused)
        refused->OnRefuse();
    return accepted;
}

bool EngineImpl::EndAnimation(const std::shared_ptr<AnimationBase>& animation)
{
    if (!animation)
        return false;
    {
        std::lock_guard lock(animationStateLock);
        if (animation == currentAnimation) {
            interruptedAnimation = animation;
            return true;
        }
    }
    std::lock_guard lock(addonChangeLock);
    if (!Contains(addonAnimations, animation) || Contains(removedAddonAnimations, animation))
        return false;
    removedAddonAnimations.push_back(animation);
    return true;
}

// ---- start and stop (UI thread) ----

void EngineImpl::Start()
{
    SetStopForced(false);
    if (defaultListener)
        defaultListener->StartListener();
}

void EngineImpl::Pause()
{
    SetStopForced(true);
    if (defaultListener)
        defaultListener->StopListener();
}

void EngineImpl::Resume()
{
    SetStopForced(false);
    if (defaultListener)
        defaultListener->ResumeListener();
}

void EngineImpl::Stop()
{
    SetStopForced(true);
    AnimationPtr exiting;
    {
        std::lock_guard lock(animationStateLock);
        exiting = std::exchange(currentAnimation, nullptr);
        stoppedAnimation = exiting;
        scheduledAnimation = nullptr;
        interruptedAnimation = nullptr;
    }
    lastFrameElement = nullptr;
    std::vector<AnimationPtr> auxiliaries;
    {
        std::lock_guard lock(addonChangeLock);
        for (auto& aux : addonAnimations) {
            if (!Contains(removedAddonAnimations, aux))
                auxiliaries.push_back(aux);
        }
        addonAnimations.clear();
    }
    // The hooks run outside the locks: they may request animations.
    if (exiting) {
        exiting->OnExit();
        exiting->StopAllSounds();
    }
    for (const auto& aux : auxiliaries) {
        aux->OnExit();
        aux->StopAllSounds();
    }
    if (defaultListener)
        defaultListener->StopListener();
}

// ---- the frame loop (UI thread) ----

double EngineImpl::ElapsedSeconds() const { return clock->SteadySeconds() - clockOrigin; }

bool EngineImpl::TickWouldRun() const { return !stopForced && ticksInFlight < 2; }

void EngineImpl::SetStopForced(bool value)
{
    stopForced = value;
    if (value)
        tickFailures.Flush();
    UpdateTimer();
}

void EngineImpl::UpdateTimer()
{
    // While no tick would run (the engine stopped, or a tick already waiting for the
    // running one) the timer's firings would all return at once: the timer rests instead
    // of waking the process a thousand times a second.
    if (!timer)
        return;
    const bool wanted = TickWouldRun();
    if (wanted && !timer->isActive())
        timer->start();
    else if (!wanted && timer->isActive())
        timer->stop();
}

void EngineImpl::OnTimer()
{
    // Checked here too, so the idle firings of the 1 ms timer cost no coroutine.
    if (TickWouldRun())
        Runtime::Forget(TimerTick());
}

QCoro::Task<> EngineImpl::TimerTick()
{
    // One tick runs and at most one waits for it: the 1 ms timer fires about 99 times
    // while a tick waits out its slot, and each would otherwise queue another tick.
    if (!TickWouldRun())
        co_return;
    const auto self = shared_from_this();
    ++ticksInFlight;
    UpdateTimer();
    co_await tickSemaphore.WaitAsync();
    if (!stopForced) {
        renderProgress = 0;
        const double frameTime = lastLoopTime;
        bool failed = false;
        try {
            co_await TickBody();
        } catch (const Runtime::OperationCanceledException&) {
            // The clock ended the wait for the frame's slot: the app is ending, and a tick
            // waiting behind this one must not start another wait.
            stopForced = true;
        } catch (...) {
            tickFailures.Report(std::current_exception(), renderProgress);
            failed = true;
        }
        // A failed tick keeps the slot like one that played: without the wait, a failure
        // that comes back every time would be retried at every firing of the 1 ms timer.
        if (failed)
            co_await WaitOutFailedSlot(frameTime);
    }
    tickSemaphore.Release();
    --ticksInFlight;
    UpdateTimer();
}

QCoro::Task<> EngineImpl::TickBody()
{
    ApplyAddonChanges();
    renderProgress = 1;
    TakeScheduledAnimation();

    const double now = ElapsedSeconds();
    const double elapsed = now - lastLoopTime;
    const int32_t due = DueFrames(elapsed);
    const double remainder = static_cast<double>(due) / FPS - elapsed;
    if (due > 0)
        lastLoopTime = now;
    const auto animation = CurrentAnimation();
    if (stopForced || !animation || due < 1)
        co_return;
    // After a stall only one frame is played, not the backlog.
    if (!PlayDueFrames(animation, due > MaxCatchUpFrames ? 1 : due))
        co_return;

    renderProgress = 14;
    const auto waitMs = static_cast<int64_t>((remainder - (ElapsedSeconds() - now)) * 1000);
    if (waitMs > MinSlotWaitMs) {
        const auto wait = std::chrono::milliseconds(waitMs);
        co_await Runtime::Delay(wait);
    }
    // The frame clock moves by whole frames: due / FPS past the previous frame time.
    lastLoopTime = now + remainder;
    renderProgress = 15;
}

QCoro::Task<> EngineImpl::WaitOutFailedSlot(double frameTime)
{
    const double now = ElapsedSeconds();
    // A failure on a slot boundary takes the slot that begins there.
    const double frames = std::max(std::floor((now - frameTime) * FPS + ClockNoiseFrames) + 1, 1.0);
    const double slotEnd = frameTime + frames / FPS;
    lastLoopTime = slotEnd;
    // Rounded up, so the next tick does not find itself a hair before the slot's end.
    const auto waitMs = static_cast<int64_t>(std::ceil((slotEnd - now) * 1000 - ClockNoiseMs));
    if (waitMs > 0)
        co_await Runtime::Delay(std::chrono::milliseconds(waitMs));
}

void EngineImpl::ApplyAddonChanges()
{
    std::vector<AnimationPtr> removed;
    std::vector<AnimationPtr> added;
    {
        std::lock_guard lock(addonChangeLock);
        removed.swap(removedAddonAnimations);
        added.swap(addedAddonAnimations);
        for (const auto& animation : removed)
            std::erase(addonAnimations, animation);
        addonAnimations.insert(addonAnimations.end(), added.begin(), added.end());
    }
    for (const auto& animation : removed) {
        animation->OnExit();
        animation->StopAllSounds();
    }
    for (const auto& animation : added)
        animation->OnEntry();
}

void EngineImpl::TakeScheduledAnimation()
{
    AnimationPtr exiting;
    {
        std::lock_guard lock(animationStateLock);
        if (scheduledAnimation || interruptedAnimation) {
            if (currentAnimation && currentAnimation->Started() && !currentAnimation->Ended())
                exiting = std::exchange(currentAnimation, nullptr);
            interruptedAnimation = nullptr;
        }
    }
    if (exiting) {
        exiting->OnExit();
        exiting->StopAllSounds();
    }
    {
        std::lock_guard lock(animationStateLock);
        if (scheduledAnimation) {
            // A request that came in while the animation it replaces was still running
            // waits for the next tick, which lets that one exit first.
            if (currentAnimation && currentAnimation->Started() && !currentAnimation->Ended())
                return;
            if (currentAnimation || exiting)
                previousAnimation = currentAnimation ? currentAnimation : exiting;
            currentAnimation = std::exchange(scheduledAnimation, nullptr);
            return;
        }
        if (currentAnimation)
            return;
    }
    // Asked outside the lock: the state manager calls into the engine under its own.
    const auto state = Gamelogic::StateManager::Instance().CurrentState();
    auto idle = state ? state->NewIdleAnimation() : nullptr;
    std::lock_guard lock(animationStateLock);
    if (!currentAnimation && !scheduledAnimation)
        currentAnimation = std::move(idle);
}

bool EngineImpl::PlayDueFrames(const AnimationPtr& animation, int32_t due)
{
    renderProgress = 2;
    if (!animation->Started()) {
        animation->OnEntry();
        currentAnimationTotalFrames = 0;
        if (animation->LastFrame() < 0) {
            // No frames: finished at once, nothing drawn.
            animation->OnFinished();
            animation->OnExit();
            FinishCurrentAnimation(animation);
            due = 0;
        }
    }
    renderProgress = 3;
    while (due > 0) {
        // A hook may have stopped the engine or replaced the animation.
        if (stopForced || CurrentAnimation() != animation)
            break;
        const bool skip = due > 1;
        animation->Skip = skip;
        renderProgress = 4;
        if (!animation->HasQuit) {
            TakeJump(*animation);
            animation->OnPreCycle(animation->CurrentFrame());
            if (!animation->CurrentAnimationElement()) {
                // Ended by its own hook: the next tick lets it exit.
                animation->Quit();
                return false;
            }
        }

        renderProgress = 5;
        std::vector<AnimationPtr> auxiliaries;
        {
            std::lock_guard lock(addonChangeLock);
            auxiliaries = addonAnimations;
        }
        for (const auto& aux : auxiliaries) {
            if (!aux->Started() || aux->HasQuit)
                continue;
            TakeJump(*aux);
            aux->Skip = skip;
            aux->OnPreCycle(aux->CurrentFrame());
        }

        renderProgress = 6;
        ElementPtr element;
        if (const auto* current = animation->CurrentAnimationElement()) {
            element = std::make_shared<AnimationElement>(current->Clone());
            for (const auto& aux : auxiliaries) {
                if (const auto* auxElement = aux->CurrentAnimationElement())
                    element->Merge(*auxElement);
            }
            FrameIncreased(*this, element);
        }

        renderProgress = 7;
        const int32_t frame = animation->CurrentFrame();
        if (!animation->HasQuit) {
            animation->OnCycle(frame);
            animation->SetCurrentFrame(frame + 1);
        }
        renderProgress = 8;
        for (const auto& aux : auxiliaries)
            CycleAuxiliary(aux, skip);
        renderProgress = 9;
        PlayFrameSound(*animation, frame);

        renderProgress = 10;
        if (skip) {
            FrameSkipped(*this, element);
        } else {
            if (element && !(lastFrameElement && *element == *lastFrameElement))
                DrawElement(*element, imageCache);
            lastFrameElement = element;
            lastRenderedElement = element;
            FrameRendered(*this, element);
        }

        renderProgress = 11;
        animation->Skip = skip;
        ++currentAnimationTotalFrames;
        --due;
        if (PlayedPastEnd(*animation)) {
            renderProgress = 12;
            animation->OnFinished();
            animation->OnExit();
            FinishCurrentAnimation(animation);
            renderProgress = 13;
            break;
        }
    }
    return true;
}

void EngineImpl::CycleAuxiliary(const AnimationPtr& aux, bool skip)
{
    if (!aux->Started() || aux->HasQuit)
        return;
    const int32_t frame = aux->CurrentFrame();
    aux->Skip = skip;
    aux->OnCycle(frame);
    aux->SetCurrentFrame(frame + 1);
    PlayFrameSound(*aux, frame);
    if (!PlayedPastEnd(*aux))
        return;
    aux->Skip = false;
    aux->OnFinished();
    aux->OnExit();
    std::lock_guard lock(addonChangeLock);
    if (!Contains(removedAddonAnimations, aux))
        removedAddonAnimations.push_back(aux);
}

void EngineImpl::FinishCurrentAnimation(const AnimationPtr& animation)
{
    std::lock_guard lock(animationStateLock);
    previousAnimation = animation;
    if (currentAnimation == animation)
        currentAnimation = nullptr;
}

// ---- decoding and drawing ----

void EngineImpl::DecodeInto(const std::string& animationName, int32_t frameIndex, std::span<uint8_t> destination)
{
    std::lock_guard lock(decoderLock);
    decoder.DecodeFrameAndGetBGRA8x4Buffer(animationName, frameIndex, destination);
}

std::vector<uint8_t> EngineImpl::DecodeFrame(const std::string& animationName, int32_t frameIndex)
{
    std::lock_guard lock(decoderLock);
    return decoder.DecodeFrameAndGetBGRA8x4Buffer(animationName, frameIndex);
}

void EngineImpl::DecodeFrame(const std::string& animationName, int32_t frameIndex, QImage& target)
{
    if (target.depth() != 32)
        throw Runtime::ArgumentException("The target bitmap must have 32 bits per pixel.");
    DecodeInto(animationName, frameIndex, std::span(target.bits(), static_cast<size_t>(target.sizeInBytes())));
}

void EngineImpl::DecodeFrame(const std::string& animationName, int32_t frameIndex, std::span<uint32_t> buffer)
{
    std::lock_guard lock(decoderLock);
    decoder.DecodeFrameAndUpdateBGRA32Buffer(animationName, frameIndex, buffer);
}

void EngineImpl::RenderFrame(const std::string& animationName, int32_t frameIndex)
{
    if (!wImage)
        return;
    DecodeFrame(animationName, frameIndex, *wImage);
    if (image)
        image->Invalidate();
}

void EngineImpl::RenderFrame(const ElementPtr& element)
{
    if (!element)
        return;
    BitmapMap bitmaps;
    DrawElement(*element, bitmaps);
}

void EngineImpl::RenderVideoFrameFromByteArray(std::span<const uint8_t> pixels)
{
    // An element without bitmaps hides the overlays of the frame shown before.
    BitmapMap none;
    DrawElement(AnimationElement(), none);
    if (!wImage)
        return;
    const auto bytes = std::min(pixels.size(), static_cast<size_t>(wImage->sizeInBytes()));
    std::memcpy(wImage->bits(), pixels.data(), bytes);
    if (image)
        image->Invalidate();
}

std::vector<BitmapProxy> EngineImpl::SortedBitmaps(const AnimationElement& element)
{
    auto proxies = element.Bitmaps();
    std::stable_sort(proxies.begin(), proxies.end(),
                     [](const BitmapProxy& a, const BitmapProxy& b) { return a.ZIndex < b.ZIndex; });
    return proxies;
}

void EngineImpl::LoadBitmaps(const std::vector<BitmapProxy>& proxies, BitmapMap& bitmaps)
{
    for (const auto& proxy : proxies) {
        if (proxy.Type != BitmapProxyType::Image || proxy.FileUri.isEmpty())
            continue;
        const QString key = proxy.FileUri.toString();
        if (!bitmaps.contains(key))
            bitmaps.emplace(key, Utils::ImageUtils::GetWriteableBitmap(key.toStdString()));
    }
}

void EngineImpl::DrawElement(const AnimationElement& element, BitmapMap& bitmaps)
{
    const auto proxies = SortedBitmaps(element);
    for (auto& item : currentFrameImages)
        unusedFrameImages.push_back(std::move(item));
    currentFrameImages.clear();
    // The bitmaps this frame shows again stay decoded (a worn add-on is on every frame);
    // the rest, and pictures that failed to load, go.
    std::erase_if(bitmaps, [&proxies](const auto& entry) {
        return !entry.second || std::none_of(proxies.begin(), proxies.end(), [&entry](const BitmapProxy& proxy) {
                   return proxy.Type == BitmapProxyType::Image && proxy.FileUri.toString() == entry.first;
               });
    });
    LoadBitmaps(proxies, bitmaps);

    for (const auto& proxy : proxies) {
        if (proxy.Type == BitmapProxyType::VideoFrame) {
            // Without a usable video there is nothing to decode into.
            if (!wImage)
                continue;
            DecodeFrame(proxy.AnimationName, proxy.FrameIndex, *wImage);
            if (image)
                image->Invalidate();
        } else if (proxy.Type == BitmapProxyType::Image) {
            DrawOverlay(proxy, bitmaps);
        }
    }
    // Idle overlays stay on the canvas, hidden, for the next frame.
    for (const auto& item : unusedFrameImages)
        item->SetSource(nullptr);
}

void EngineImpl::DrawOverlay(const BitmapProxy& proxy, const BitmapMap& bitmaps)
{
    if (!contentElement || proxy.FileUri.isEmpty())
        return;
    std::shared_ptr<BitmapItem> item;
    if (unusedFrameImages.empty()) {
        item = std::make_shared<BitmapItem>();
    } else {
        item = std::move(unusedFrameImages.front());
        unusedFrameImages.erase(unusedFrameImages.begin());
        Runtime::Xaml::Element::RemoveFromParent(item.get());
    }
    // Appended last, so overlays stack above the video image in z-index order.
    Runtime::Xaml::Element::AppendChild(contentElement, item);
    const auto found = bitmaps.find(proxy.FileUri.toString());
    const auto bitmap = found == bitmaps.end() ? nullptr : found->second;
    item->SetSource(bitmap);

    const double k = proxy.VideoSpace ? VideoToSceneScale() : 1.0;
    const double width = proxy.Width < 0 ? (bitmap ? bitmap->width() : 0) : proxy.Width;
    const double height = proxy.Height < 0 ? (bitmap ? bitmap->height() : 0) : proxy.Height;
    Runtime::Xaml::Canvas::SetLeft(item.get(), proxy.X * k);
    Runtime::Xaml::Canvas::SetTop(item.get(), proxy.Y * k);
    item->setSize(QSizeF(width * k, height * k));
    currentFrameImages.push_back(std::move(item));
}

void EngineImpl::RenderFrameTo(const ElementPtr& element, std::span<uint8_t> output)
{
    if (!element || element->Bitmaps().empty() || output.empty())
        return;
    const int32_t width = videoWidth;
    const int32_t height = videoHeight;
    if (width <= 0 || height <= 0)
        return;
    const auto proxies = SortedBitmaps(*element);
    const auto frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // A frame of the video alone is decoded straight into the output.
    if (proxies.size() == 1 && proxies.front().Type == BitmapProxyType::VideoFrame && output.size() >= frameBytes) {
        DecodeInto(proxies.front().AnimationName, proxies.front().FrameIndex, output.first(frameBytes));
        return;
    }
    BitmapMap bitmaps;
    LoadBitmaps(proxies, bitmaps);

    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const double k = 1.0 / VideoToSceneScale();
    for (const auto& proxy : proxies) {
        if (proxy.Type == BitmapProxyType::VideoFrame) {
            DecodeFrame(proxy.AnimationName, proxy.FrameIndex, frame);
            continue;
        }
        const auto found = bitmaps.find(proxy.FileUri.toString());
        if (found == bitmaps.end() || !found->second)
            continue;
        const QImage& bitmap = *found->second;
        const double scale = proxy.VideoSpace ? 1.0 : k;
        const double w = (proxy.Width < 0 ? bitmap.width() : proxy.Width) * scale;
        const double h = (proxy.Height < 0 ? bitmap.height() : proxy.Height) * scale;
        const QRect target(static_cast<int>(proxy.X * scale), static_cast<int>(proxy.Y * scale), static_cast<int>(w),
                           static_cast<int>(h));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap);
    }
    const auto bytes = std::min(output.size(), static_cast<size_t>(frame.sizeInBytes()));
    std::memcpy(output.data(), frame.constBits(), bytes);
}

} // namespace Veltrix::Core
