// The character engine on the generated package beside this program, in an offscreen
// window (software rendering on the UI thread):
//  - one frame tick that decodes a new frame and draws it into the bitmap on screen,
//    alone and followed by the window's frame (the texture upload and the paint);
//  - the process CPU time over 10 s of the idle animation at 10 frames per second, on the
//    real clock and the engine's own 1 ms timer (goal: below 2 % of one core);
//  - the same over 1.5 s while every tick fails (the state's idle animation is missing
//    from the index), with the number of failed ticks (one a frame slot is the goal).

#include "engine/Animations/AnimationBase.h"
#include "engine/Animations/IdleAnimation.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/xaml/BitmapItem.h"
#include "tests/engine/EngineImplTestAccess.h"
#include "tests/engine/IdlingState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <chrono>
#include <ctime>

namespace {

using namespace std::chrono_literals;
using Veltrix::Core::Engine;
using Veltrix::Core::EngineImpl;
using Veltrix::Core::EngineImplTestAccess;
using Veltrix::Core::Animations::AnimationBase;
using Veltrix::Core::Gamelogic::StateManager;

constexpr char IndexUri[] = "ms-appx:///Assets/index.txt";
constexpr char VideoUri[] = "ms-appx:///Assets/animation.vp8";

// The chilli animation (120 frames) over and over: every frame differs from the last.
class LoopingChilli : public AnimationBase {
public:
    LoopingChilli() : AnimationBase("chilli") { AddImagesFromAnimation("chilli", -1, -1, false); }
    void OnCycle(int32_t frame) override
    {
        AnimationBase::OnCycle(frame);
        if (frame == LastFrame())
            JumpToFrame(0, false);
    }
};

// A 400 x 600 window whose whole area is the engine's canvas.
struct Scene {
    Scene()
    {
        window.resize(400, 600);
        canvas.setParentItem(window.contentItem());
        canvas.setSize(QSizeF(400, 600));
        window.show();
        QCoreApplication::processEvents();
    }

    void Attach(EngineImpl& engine)
    {
        engine.SetAutoSizeContentToFitScreen(true);
        engine.SetContentElement(&canvas);
    }

    QQuickWindow window;
    QQuickItem canvas;
};

int64_t ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void TickDrawingFrames(benchmark::State& state, bool renderWindow)
{
    auto clock = std::make_shared<Runtime::VirtualClock>();
    const auto previousClock = Runtime::Clock::SetCurrent(clock);
    Libvpx::VP8Decoder decoder;
    Scene scene;
    {
        auto engine = std::make_shared<EngineImpl>(decoder);
        Engine::SetInstance(engine);
        engine->Setup(IndexUri, VideoUri);
        EngineImplTestAccess::StopTimer(*engine);
        scene.Attach(*engine);
        engine->Start();
        engine->PlayAnimation(std::make_shared<LoopingChilli>(), false);
        int64_t rendered = 0;
        engine->FrameRendered.connect([&](auto&, const auto&) { ++rendered; });

        for (auto _ : state) {
            // Exactly one frame due: no end-of-slot wait, the tick completes here.
            clock->Advance(100ms);
            auto tick = EngineImplTestAccess::Tick(*engine);
            if (renderWindow) {
                // The window's next frame now, as the render loop would draw it.
                QEvent update(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(&scene.window, &update);
            }
            benchmark::DoNotOptimize(tick.isReady());
        }
        state.counters["frames_drawn"] = static_cast<double>(rendered);
        for (auto* child : scene.canvas.childItems()) {
            if (auto* image = dynamic_cast<Runtime::Xaml::BitmapItem*>(child))
                state.counters["window_uploads"] = image->UploadCount();
        }
        engine->Stop();
        engine->SetContentElement(nullptr);
        Engine::SetInstance(nullptr);
    }
    Runtime::Clock::SetCurrent(previousClock);
}

void BM_TickDecodesAndDrawsAFrame(benchmark::State& state) { TickDrawingFrames(state, false); }
BENCHMARK(BM_TickDecodesAndDrawsAFrame)->Unit(benchmark::kMillisecond);

void BM_TickAndWindowFrame(benchmark::State& state) { TickDrawingFrames(state, true); }
BENCHMARK(BM_TickAndWindowFrame)->Unit(benchmark::kMillisecond);

// Runs the engine on the real clock for `duration`: the process's CPU time over that span,
// in percent of one core.
double CpuPercentWhileRunning(EngineImpl& engine, std::chrono::milliseconds duration)
{
    engine.Start();
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    const int64_t cpuStart = ProcessCpuNs();
    const auto wallStart = std::chrono::steady_clock::now();
    loop.exec();
    const auto wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart);
    const double cpuNs = static_cast<double>(ProcessCpuNs() - cpuStart);
    engine.Stop();
    return 100.0 * cpuNs / static_cast<double>(wallNs.count());
}

void BM_IdleCpuOver10Seconds(benchmark::State& state)
{
    Runtime::Clock::SetCurrent(nullptr);
    Libvpx::VP8Decoder decoder;
    Scene scene;
    auto engine = std::make_shared<EngineImpl>(decoder);
    Engine::SetInstance(engine);
    engine->Setup(IndexUri, VideoUri);
    scene.Attach(*engine);
    StateManager::Instance().SetCurrentState(std::make_shared<TestSupport::IdlingState>());
    int64_t frames = 0;
    engine->FrameIncreased.connect([&](auto&, const auto&) { ++frames; });

    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = CpuPercentWhileRunning(*engine, 10s);
    }
    state.counters["frames"] = static_cast<double>(frames);
    engine->SetContentElement(nullptr);
    StateManager::Instance().Reset();
    Engine::SetInstance(nullptr);
}
BENCHMARK(BM_IdleCpuOver10Seconds)->Iterations(1)->Unit(benchmark::kSecond);

// A state whose idle animation the index lacks: building it throws, so every tick fails.
class StateWithoutIdleFrames : public Veltrix::Core::Gamelogic::State {
public:
    std::shared_ptr<State> OnAction(int32_t) override { return shared_from_this(); }
    std::shared_ptr<AnimationBase> NewIdleAnimation() override
    {
        ++attempts;
        return std::make_shared<Veltrix::Core::Animations::IdleAnimation>(StateManager::Instance(), shared_from_this(),
                                                                          "no such animation", 0);
    }
    int64_t attempts = 0;
};

void BM_FailingTickCpuOver1_5Seconds(benchmark::State& state)
{
    Runtime::Clock::SetCurrent(nullptr);
    Libvpx::VP8Decoder decoder;
    auto engine = std::make_shared<EngineImpl>(decoder);
    Engine::SetInstance(engine);
    engine->Setup(IndexUri, VideoUri);
    const auto failing = std::make_shared<StateWithoutIdleFrames>();
    StateManager::Instance().SetCurrentState(failing);

    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = CpuPercentWhileRunning(*engine, 1500ms);
    }
    state.counters["failed_ticks"] = static_cast<double>(failing->attempts);
    StateManager::Instance().Reset();
    Engine::SetInstance(nullptr);
}
BENCHMARK(BM_FailingTickCpuOver1_5Seconds)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Software rendering on the UI thread, as the offscreen tests draw.
    setenv("QSG_RENDER_LOOP", "basic", 0);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
