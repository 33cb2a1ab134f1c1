#pragma once

// The app's engine on the generated package, listening through the capture component to
// the test PulseAudio daemon's source and playing through OpenAL into its sink, in a
// game state that answers speech; taken down again by the destructor.

#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Libvpx/VP8Decoder.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/Sound/SoundManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/SpeechFixture.h"
#include "tests/engine/SoundTestSupport.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/voice/pulse/VoiceState.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace VoiceTests {

using TestSupport::ExpectedPitchRatio;

class LiveVoiceEngine {
public:
    // `assets` is the generated package's Assets folder.
    explicit LiveVoiceEngine(const std::filesystem::path& assets)
    {
        Runtime::StorageRoots::SetPackageFolder(assets.parent_path());
        // The app's output engine opens anew on this test's daemon.
        Veltrix::Core::Sound::SoundManager::SetInstance(nullptr);
        PlatformPCL::Sound::Microphone::SetInstance(std::make_shared<PlatformPCL::Sound::Microphone_XNA_Vocapt>());
        Veltrix::Core::Gamelogic::StateManager::Instance().SetCurrentState(state);
        engine = std::make_shared<Veltrix::Core::EngineImpl>(decoder);
        Veltrix::Core::Engine::SetInstance(engine);
    }

    ~LiveVoiceEngine()
    {
        using namespace std::chrono_literals;
        engine->Stop();
        RuntimeTests::PumpUntil([] { return false; }, 200ms);   // the last tick ends, voices go back to the pool
        // Pooled voices belong to this test's output device.
        Veltrix::Core::Sound::SoundVoicePoolTestAccess::Clear();
        Veltrix::Core::Engine::SetInstance(nullptr);
        Veltrix::Core::Gamelogic::StateManager::Instance().Reset();
        PlatformPCL::Sound::Microphone::SetInstance(nullptr);
        Veltrix::Core::Sound::SoundManager::SetInstance(nullptr);
        Runtime::StorageRoots::SetPackageFolder({});
    }

    LiveVoiceEngine(const LiveVoiceEngine&) = delete;
    LiveVoiceEngine& operator=(const LiveVoiceEngine&) = delete;

    // Sets the engine up, starts it and its listener; whether the microphone captures.
    bool Start()
    {
        engine->Setup("ms-appx:///Assets/index.txt", "ms-appx:///Assets/animation.vp8");
        engine->Start();
        auto initialised = engine->InitializeListenerAsync();
        RuntimeTests::Await(initialised);
        return PlatformPCL::Sound::Microphone::Instance()->State() == PlatformPCL::Sound::MicrophoneState::Started;
    }

    Libvpx::VP8Decoder decoder;
    std::shared_ptr<VoiceState> state = std::make_shared<VoiceState>();
    std::shared_ptr<Veltrix::Core::EngineImpl> engine;
};

} // namespace VoiceTests
