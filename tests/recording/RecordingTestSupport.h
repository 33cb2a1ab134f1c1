#pragma once

// Shared set-up of the recorder tests: an engine that draws nothing but a frame's number
// into every pixel and raises its frame events when told, an encoder component that
// only writes down what it is asked to do, app data in a folder of the test's own, and
// waiting for an encoding run on the UI thread's event loop.

#include "Encodrix/IVideoEncoderFactory.h"
#include "engine/Animations/AnimationElement.h"
#include "engine/Engine.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundRecorder.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "recording/Encodrix/VideoEncoder.h"
#include "recording/Recorder.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/IRandomAccessStream.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/threading/UiThread.h"
#include "tests/engine/StubEngine.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/EarlierStoreCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RecordingTests {

// The names of the items in the folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Draws frame k of any animation as pixels whose bytes are all k.
class FakeEngine : public TestSupport::StubEngine {
public:
    int32_t VideoWidth() const override { return Width; }
    int32_t VideoHeight() const override { return Height; }
    AnimationPtr CurrentAnimation() const override { return current; }
    AnimationPtr StoppedAnimation() const override { return stopped; }
    void RenderFrameTo(const ElementPtr& element, std::span<uint8_t> output) override
    {
        if (!element || element->Bitmaps().empty())
            return;
        std::fill(output.begin(), output.end(), static_cast<uint8_t>(element->Bitmaps().front().FrameIndex));
    }

    // Plays stream frame `frame` as the engine's tick does: counted, its sound started,
    // then shown or skipped.
    void Play(int32_t frame, bool recordable = true, bool skipped = false,
              const std::shared_ptr<Veltrix::Core::Sound::SoundEffectInstance>& sound = nullptr)
    {
        auto element = std::make_shared<Veltrix::Core::Animations::AnimationElement>("idle", frame);
        element->SetIsRecordable(recordable);
        FrameIncreased(*this, element);
        if (sound)
            Veltrix::Core::Sound::SoundRecorder::Instance().OnSoundPlayed(sound);
        if (skipped)
            FrameSkipped(*this, element);
        else
            FrameRendered(*this, element);
    }

    static constexpr int32_t Width = 4;
    static constexpr int32_t Height = 6;
    static constexpr size_t FrameBytes = Width * Height * 4;
    AnimationPtr current;
    AnimationPtr stopped;
};

// One call to the component as the tests compare them.
struct Call {
    std::string Kind;        // "audio", "frame" or "finalize"
    size_t Bytes = 0;
    uint32_t Milliseconds = 0;
    bool Silent = false;     // audio of zero bytes only
    int FirstByte = -1;      // a frame's first pixel byte (its frame number)

    bool operator==(const Call&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& call)
    {
        return out << call.Kind << "(" << call.Bytes << " B, " << call.Milliseconds << " ms"
                   << (call.Silent ? ", silent" : "") << ", first " << call.FirstByte << ")";
    }
};

inline Call Audio(size_t bytes, bool silent) { return {"audio", bytes, 0, silent, -1}; }
inline Call Frame(uint32_t milliseconds, int firstByte) { return {"frame", FakeEngine::FrameBytes, milliseconds, false, firstByte}; }
inline Call Finalize() { return {"finalize", 0, 0, false, -1}; }

class RecordingComponent final : public Veltrix::VideoEncoding::IVideoEncoder {
public:
    using Hook = std::function<void(int frameNumber)>;
    RecordingComponent(std::vector<Call>& calls, std::mutex& mutex, Hook onFrame,
                       std::shared_ptr<Runtime::IRandomAccessStream> stream = nullptr, size_t clipBytes = 0)
        : calls(calls), mutex(mutex), onFrame(std::move(onFrame)), stream(std::move(stream)), clipBytes(clipBytes) {}

    void AddFrame(std::span<const int32_t>, uint32_t) override { Record({"frame32", 0, 0, false, -1}); }
    void AddFrame(std::span<const uint8_t> pixels, uint32_t milliseconds) override
    {
        if (onFrame)
            onFrame(++frames);
        Record({"frame", pixels.size(), milliseconds, false, pixels.empty() ? -1 : pixels[0]});
    }
    void AddAudioSample(std::span<const uint8_t> samples) override
    {
        const bool silent = std::all_of(samples.begin(), samples.end(), [](uint8_t b) { return b == 0; });
        Record({"audio", samples.size(), 0, silent, -1});
    }
    void AddAudioTick(uint32_t) override { Record({"audioTick", 0, 0, false, -1}); }
    void AddVideoTick(uint32_t) override { Record({"videoTick", 0, 0, false, -1}); }
    void Finalize() override
    {
        if (stream && clipBytes > 0)
            stream->Write(std::string(clipBytes, 'c').data(), clipBytes);
        Record(RecordingTests::Finalize());
    }

private:
    void Record(Call call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }

    std::vector<Call>& calls;
    std::mutex& mutex;
    Hook onFrame;
    std::shared_ptr<Runtime::IRandomAccessStream> stream;
    size_t clipBytes;
    int frames = 0;
};

// The component's factory: each encoder writes down its calls here. `onFrame` runs
// before each frame is taken (on the encoding's thread) and may throw.
class RecordingComponentFactory final : public Veltrix::VideoEncoding::IVideoEncoderFactory {
public:
    std::shared_ptr<Veltrix::VideoEncoding::IVideoEncoder> Create(
        int32_t width, int32_t height, std::shared_ptr<Runtime::IRandomAccessStream> stream) override
    {
        std::lock_guard lock(mutex);
        ++created;
        EXPECT_EQ(width, FakeEngine::Width);
        EXPECT_EQ(height, FakeEngine::Height);
        EXPECT_TRUE(stream);
        return std::make_shared<RecordingComponent>(calls, mutex, onFrame, std::move(stream), clipBytes);
    }
    bool IsAvailable() const override { return true; }

    std::vector<Call> Calls()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    int Created()
    {
        std::lock_guard lock(mutex);
        return created;
    }

    RecordingComponent::Hook onFrame;
    // What each encoder writes into its file as it finishes: the clip is empty without it.
    size_t clipBytes = 0;

private:
    std::mutex mutex;
    std::vector<Call> calls;
    int created = 0;
};

// A fresh recorder over the fake engine and component, app data in a temporary folder.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        TestSupport::EarlierStoreCheck::ExpectEarlierStoreClosed();
        Runtime::StorageRoots::SetAppDataFolder(dataDir.path().toStdString());
        Veltrix::Core::Engine::SetInstance(engine);
        Veltrix::Core::Recorder::SetInstance(recorder);
        Encodrix::VideoEncoder::SetComponentFactory(component);
        Veltrix::Core::AppConfiguration::SetSharedVideoFilename("Mimblet");
        Veltrix::Core::AppConfiguration::SetVideoEndFrameName(std::nullopt);
        Veltrix::Core::AppConfiguration::SetVideoEndImageUri("");
    }

    void TearDown() override
    {
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return !recorder->Processing(); }));
        Veltrix::Navigation::NavigationManager::ApplicationClosing.Reset();
        recorder->Stop();
        Veltrix::Core::AppConfiguration::SetVideoEndFrameName("padding");
        Veltrix::Core::AppConfiguration::SetVideoEndImageUri("");
        Veltrix::Core::AppConfiguration::SetSharedVideoFilename("Video");
        Encodrix::VideoEncoder::SetComponentFactory(nullptr);
        Veltrix::Core::Recorder::SetInstance(nullptr);
        Veltrix::Core::Engine::SetInstance(nullptr);
        TestSupport::EarlierStoreCheck::NoteStoreOfThisTest();
        Runtime::SettingsStore::SetCurrent(nullptr);
        Runtime::StorageRoots::SetAppDataFolder({});
    }

    // A closing picture of width x height in one colour, written to the local folder.
    void UseClosingPicture(int width, int height, QColor colour = Qt::white)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        const auto path = Runtime::StorageRoots::LocalFolder() / "closing.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
        Veltrix::Core::AppConfiguration::SetVideoEndImageUri("ms-appdata:///local/closing.png");
    }

    // Records `frames` recordable frames (numbered from 1) while a sound of `trackMs`
    // milliseconds plays from the start.
    void RecordClip(int frames, int trackMs)
    {
        recorder->Start();
        if (trackMs > 0) {
            auto samples = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(trackMs) * 96, uint8_t{7});
            auto sound = Veltrix::Core::Sound::SoundEffect::Create(samples, 48000, 1, 16);
            Veltrix::Core::Sound::SoundRecorder::Instance().OnSoundPlayed(sound->CreateInstance());
        }
        for (int i = 1; i <= frames; ++i)
            engine->Play(i);
        recorder->Stop();
    }

    // Requests an encoding and waits until it has ended; its file.
    std::optional<std::filesystem::path> Encode() { return EncodeToTheEnd().File; }
    // The same; how it ended.
    Veltrix::Core::Recorder::EncodingOutcome EncodeToTheEnd()
    {
        recorder->ProcessVideoInBackground();
        auto file = recorder->VideoFile();
        if (!file)
            throw std::logic_error("no result was requested");
        return AwaitOutcome(*file);
    }

    static std::optional<std::filesystem::path> AwaitFile(Veltrix::Core::Recorder::FileResult file)
    {
        return AwaitOutcome(std::move(file)).File;
    }
    static Veltrix::Core::Recorder::EncodingOutcome AwaitOutcome(Veltrix::Core::Recorder::FileResult file)
    {
        auto wait = [](Veltrix::Core::Recorder::FileResult result) -> QCoro::Task<Veltrix::Core::Recorder::EncodingOutcome> {
            co_return co_await result;
        };
        auto task = wait(std::move(file));
        return RuntimeTests::Await(task);
    }

    // Runs the UI thread until the encoding has ended and its posted progress arrived.
    void FinishRun()
    {
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return !recorder->Processing() && Runtime::ThreadPool::WaitForIdle(std::chrono::milliseconds(0)); }));
        Runtime::RunPendingUiActions();
    }

    QTemporaryDir dataDir;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<Veltrix::Core::Recorder> recorder = std::make_shared<Veltrix::Core::Recorder>();
    std::shared_ptr<RecordingComponentFactory> component = std::make_shared<RecordingComponentFactory>();
};

} // namespace RecordingTests
