// The microphone client over a capture component that the test drives.

#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/TextLines.h"
#include "tests/voice/FakeMicrophoneCapture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace PlatformPCL::Sound;
using RuntimeTests::Await;
using RuntimeTests::PumpUntil;
using RuntimeTests::ScopedVirtualClock;
using TestSupport::Lines;
using Veltrix::WinUtils::Log::Logger;
using VoiceTests::FakeMicrophoneCapture;
using State = Vocapt::DeviceState;
using namespace std::chrono_literals;

namespace {

struct Client {
    std::shared_ptr<FakeMicrophoneCapture> Capture = std::make_shared<FakeMicrophoneCapture>();
    std::atomic<int> Created = 0;
    std::shared_ptr<Microphone_XNA_Vocapt> Microphone = std::make_shared<Microphone_XNA_Vocapt>([this] {
        ++Created;
        return Capture;
    });

    void InitializeAndStart()
    {
        ASSERT_TRUE(Await(Microphone->TryInitialize()));
        Microphone->Start();
        ASSERT_EQ(Microphone->State(), MicrophoneState::Started);
    }
};

} // namespace

TEST(Microphone, TryInitializeReportsTheComponentsOutcome)
{
    struct Case {
        std::optional<State> Answer;
        bool Available;
        MicrophoneState After;
    };
    const Case cases[] = {
        {State::DeviceStateInitialized, true, MicrophoneState::Ready},
        {State::DeviceStateInError, false, MicrophoneState::Error},
        {State::DeviceStateStopped, false, MicrophoneState::Uninitialized},
    };
    for (const auto& c : cases) {
        Client client;
        client.Capture->InitializeAnswer = c.Answer;
        EXPECT_EQ(Await(client.Microphone->TryInitialize()), c.Available);
        EXPECT_EQ(client.Microphone->State(), c.After);
        EXPECT_EQ(client.Microphone->IsAvailable(), c.Available);
    }
}

TEST(Microphone, SuccessCopiesTheFormatAndASecondCallTouchesNothing)
{
    Client client;
    ASSERT_TRUE(Await(client.Microphone->TryInitialize()));
    const auto format = client.Microphone->GetWaveSoundFormat();
    EXPECT_EQ(format.Encoding, WaveSoundFormatEncoding::Pcm);
    EXPECT_EQ(format.SampleRate, 44100);
    EXPECT_EQ(format.BitsPerSample, 16);
    EXPECT_EQ(format.Channels, 1);

    EXPECT_TRUE(Await(client.Microphone->TryInitialize()));
    EXPECT_EQ(client.Created, 1);
    EXPECT_EQ(client.Capture->InitializeCalls, 1);
}

TEST(Microphone, ASilentDeviceKeepsItPollingUntilItAnswers)
{
    // Given a device that does not answer at once
    ScopedVirtualClock clock;
    Client client;
    client.Capture->InitializeAnswer.reset();
    auto task = client.Microphone->TryInitialize();

    // When a long time passes, the wait goes on; when it answers, the next poll ends it
    clock->Advance(10s);
    EXPECT_FALSE(task.isReady());
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Initializing);
    client.Capture->Raise(State::DeviceStateInitialized);
    clock->Advance(Microphone_XNA_Vocapt::PollInterval);
    EXPECT_TRUE(Await(task));
}

TEST(Microphone, StartOutsideReadyIsRefusedWithItsState)
{
    const auto refusal = [](Microphone& microphone) {
        try {
            microphone.Start();
        } catch (const Runtime::InvalidOperationException& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    Client fresh;
    EXPECT_EQ(refusal(*fresh.Microphone), "Cannot call Start in the Uninitialized state.");

    Client failed;
    failed.Capture->InitializeAnswer = State::DeviceStateInError;
    Await(failed.Microphone->TryInitialize());
    EXPECT_EQ(refusal(*failed.Microphone), "Cannot call Start in the Error state.");

    Client started;
    started.InitializeAndStart();
    EXPECT_EQ(refusal(*started.Microphone), "Cannot call Start in the Started state.");

    ScopedVirtualClock clock;
    Client silent;
    silent.Capture->InitializeAnswer.reset();
    auto pending = silent.Microphone->TryInitialize();
    EXPECT_EQ(refusal(*silent.Microphone), "Cannot call Start in the Initializing state.");
    silent.Capture->Raise(State::DeviceStateInError);
    clock->Advance(Microphone_XNA_Vocapt::PollInterval);
    EXPECT_FALSE(Await(pending));
}

TEST(Microphone, StopOnlyStopsAStartedCapture)
{
    Client client;
    ASSERT_TRUE(Await(client.Microphone->TryInitialize()));
    client.Microphone->Stop();
    EXPECT_EQ(client.Capture->StopCalls, 0);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Ready);

    client.Microphone->Start();
    EXPECT_EQ(client.Capture->StartCalls, 1);
    client.Microphone->Stop();
    EXPECT_EQ(client.Capture->StopCalls, 1);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Ready);
}

TEST(Microphone, EachPacketArrivesAsANewArrayOfItsBytes)
{
    Client client;
    client.InitializeAndStart();
    std::vector<BufferReadyArgs> received;
    client.Microphone->BufferReady.connect([&](Microphone&, const BufferReadyArgs& args) { received.push_back(args); });

    std::vector<uint8_t> packet(960);
    for (size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<uint8_t>(i);
    client.Capture->Deliver(packet);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].BytesRecorded, 960);
    EXPECT_EQ(received[0].Buffer, packet);
}

TEST(Microphone, ACaptureThatStopsByItselfIsStartedAgain)
{
    // Given a started client whose capture then ends without a stop (the component gave up)
    Client client;
    client.InitializeAndStart();
    client.Capture->Raise(State::DeviceStateStopping);
    client.Capture->Raise(State::DeviceStateStopped);

    // Then the component is started again, and the client stays started
    ASSERT_TRUE(PumpUntil([&] { return client.Capture->StartCalls == 2; }));
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Started);
}

TEST(Microphone, ALostDeviceIsRetriedUntilItComesBackOrTheClientStops)
{
    // Given a started client whose server goes away (warnings reach stderr)
    ScopedVirtualClock clock;
    const auto level = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::WARN);
    testing::internal::CaptureStderr();
    Client client;
    client.InitializeAndStart();
    client.Capture->Raise(State::DeviceStateInError);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Error);
    EXPECT_FALSE(client.Microphone->IsAvailable());

    // When the retry time passes, the component is asked to start again; the device is
    // still missing, so another retry follows
    clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay);
    ASSERT_TRUE(PumpUntil([&] { return client.Capture->StartCalls == 2; }));
    client.Capture->Raise(State::DeviceStateInError);
    clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay);
    ASSERT_TRUE(PumpUntil([&] { return client.Capture->StartCalls == 3; }));

    // When it comes back, the client is started again
    client.Capture->Raise(State::DeviceStateInitialized);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Started);
    EXPECT_TRUE(client.Microphone->IsAvailable());
    // having warned once for the whole outage, not at every retry
    const std::string warnings = testing::internal::GetCapturedStderr();
    Logger::SetLevel(level);
    EXPECT_EQ(Lines(warnings).size(), 1u) << warnings;
    EXPECT_NE(warnings.find("Capture ended by itself"), std::string::npos) << warnings;

    // And a stop while the device is lost ends the retries
    client.Capture->Raise(State::DeviceStateInError);
    client.Microphone->Stop();
    clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay * 3);
    Runtime::ThreadPool::WaitForIdle(5s);
    EXPECT_EQ(client.Capture->StartCalls, 3);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Error);
}

TEST(Microphone, ANewInitialisationAfterAStopLeavesTheClientReady)
{
    Client client;
    client.InitializeAndStart();
    client.Microphone->Stop();
    client.Capture->Raise(State::DeviceStateStopped);
    client.Capture->Raise(State::DeviceStateInitialized);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Ready);
    Runtime::ThreadPool::WaitForIdle(5s);
    EXPECT_EQ(client.Capture->StartCalls, 1);
}

TEST(Microphone, AStartPendingInTheComponentWhenStopComesIsStoppedAsItBegins)
{
    // Given a retry after a lost server, still opening the device, when the client stops
    ScopedVirtualClock clock;
    Client client;
    client.InitializeAndStart();
    client.Capture->Raise(State::DeviceStateInError);
    clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay);
    ASSERT_TRUE(PumpUntil([&] { return client.Capture->StartCalls == 2; }));
    client.Microphone->Stop();
    EXPECT_EQ(client.Capture->StopCalls, 0) << "nothing runs yet";

    // When the device opens and the component carries the start out
    client.Capture->Raise(State::DeviceStateInitialized);
    client.Capture->Raise(State::DeviceStateStarting);

    // Then the client stops it, and reads as stopped
    EXPECT_EQ(client.Capture->StopCalls, 1);
    EXPECT_EQ(client.Microphone->State(), MicrophoneState::Ready);
}
