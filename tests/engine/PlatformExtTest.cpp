/*
 * Checks how PlatformExt::Extend fills the process-wide registries for the platform, the
 * microphone, the sound factories and the timer factory. The first two tests empty every registry
 * before starting, then expect the storage accessors and the timer factory to throw until Extend
 * runs. After Extend, each registry is expected to hold one particular implementation. Storage
 * must then resolve "ms-appx:" paths under the package folder set in StorageRoots, and timers must
 * fire under a virtual clock. The last test calls Extend twice and expects fresh instances, except
 * storage, which stays the one object.
 */
#include "engine/PCL/PlatformExt.h"
#include "engine/PCL/Sound/CachedAudioFileFactory.h"
#include "engine/PCL/Sound/CachedAudioFileFactoryImpl.h"
#include "engine/PCL/Sound/CachedSoundFactory.h"
#include "engine/PCL/Sound/CachedSoundFactoryImpl.h"
#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "engine/PCL/Sound/PlatformSound.h"
#include "platform/PCL/Platform.h"
#include "platform/PCL/Storage/PlatformStorage.h"
#include "platform/PCL/Threading/Timer.h"
#include "platform/WinUtils/Utils/NotImplementedInReferenceAssembly.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using PlatformPCL::Platform;
using PlatformPCL::PlatformExt;
using PlatformPCL::Threading::Timer;
using namespace PlatformPCL::Sound;

namespace {

// Takes every installed implementation away, as before start-up.
void ForgetTheExtensions()
{
    // Every registry is set to null so the test starts from the state before start-up, whatever
    // earlier tests in this process installed.
    Platform::SetInstance(nullptr);
    Timer::SetTimerFactory(nullptr);
    Microphone::SetInstance(nullptr);
    CachedSoundFactory::SetInstance(nullptr);
    CachedAudioFileFactory::SetInstance(nullptr);
}

// True only when the installed object's dynamic type is Implementation or derives from it; a null
// pointer gives false.
template <typename Implementation, typename Interface>
bool Holds(const std::shared_ptr<Interface>& installed)
{
    return std::dynamic_pointer_cast<Implementation>(installed) != nullptr;
}

} // namespace

TEST(PlatformExt, BeforeExtend_TheRegistryAndTheTimersFail_AfterItEveryServiceIsInstalled)
{
    ForgetTheExtensions();
    try {
        Platform::PlatformStorage();
        FAIL() << "read the storage before Extend";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The PlatformPCL extension for the current platform is missing. Ensure that the current project "
                     "references both PlatformPCL and the platform-specific extension PlatformPCL.Ext.<Platform Name> "
                     "\r\n                and ensure that you call PlatformExt.Extend() to extend the PlatformPCL with "
                     "its platform specific implementation.");
    }
    EXPECT_THROW(Platform::SetPlatformSound(nullptr), Runtime::InvalidOperationException);
    EXPECT_THROW(Platform::SetPlatformStorage(nullptr), Runtime::InvalidOperationException);
    // With the timer factory set to null, creating a timer throws a different exception type from
    // the registry accessors above.
    EXPECT_THROW(Timer::CreateTimer([](Timer&) {}, 1ms), Veltrix::WinUtils::Utils::NotImplementedInReferenceAssembly);

    PlatformExt::Extend();

    EXPECT_NE(Platform::Instance(), nullptr);
    EXPECT_TRUE(Holds<PlatformSound>(Platform::PlatformSound()));
    // Storage is compared by identity with the process-wide PlatformStorage object, not by type.
    EXPECT_EQ(Platform::PlatformStorage(), PlatformPCL::Storage::PlatformStorage::Instance());
    EXPECT_TRUE(Holds<Microphone_XNA_Vocapt>(Microphone::Instance()));
    EXPECT_TRUE(Holds<CachedSoundFactoryImpl>(CachedSoundFactory::Instance()));
    EXPECT_TRUE(Holds<CachedAudioFileFactoryImpl>(CachedAudioFileFactory::Instance()));
}

TEST(PlatformExt, AfterExtend_TheStorageReadsThePackageAndTheTimerFactoryMakesTimersThatRun)
{
    ForgetTheExtensions();
    QTemporaryDir package;
    std::filesystem::create_directories(package.filePath("Assets").toStdString());
    std::ofstream(package.filePath("Assets/table.csv").toStdString()) << "a,b";
    Runtime::StorageRoots::SetPackageFolder(package.path().toStdString());
    RuntimeTests::ScopedVirtualClock clock;

    PlatformExt::Extend();

    auto read = Platform::PlatformStorage()->OpenStreamForReadAsync("ms-appx:///Assets/table.csv");
    EXPECT_EQ(RuntimeTests::Await(read)->Size(), 3u);

    std::atomic<const Timer*> fired = nullptr;
    const auto timer = Timer::CreateTimer([&fired](Timer& t) { fired = &t; }, 50ms);
    EXPECT_EQ(timer->Delay(), 50ms);
    // Under the virtual clock nothing fires until the clock is advanced by the full 50 ms delay;
    // the callback is checked only after the thread pool is idle.
    clock->Advance(50ms);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(RuntimeTests::Guard));
    EXPECT_EQ(fired.load(), timer.get());

    // Cleared so that later tests do not resolve paths into this temporary directory, which is
    // removed when the test ends.
    Runtime::StorageRoots::SetPackageFolder({});
}

// No reset first: Extend is called before anything is read, so the test holds whatever state
// earlier tests left.
TEST(PlatformExt, ASecondCall_ReplacesEveryInstance)
{
    PlatformExt::Extend();
    const auto registry = Platform::Instance();
    const auto sound = Platform::PlatformSound();
    const auto microphone = Microphone::Instance();
    const auto soundFactory = CachedSoundFactory::Instance();
    const auto fileFactory = CachedAudioFileFactory::Instance();

    PlatformExt::Extend();

    EXPECT_NE(Platform::Instance(), registry);
    EXPECT_NE(Platform::PlatformSound(), sound);
    EXPECT_NE(Microphone::Instance(), microphone);
    EXPECT_NE(CachedSoundFactory::Instance(), soundFactory);
    EXPECT_NE(CachedAudioFileFactory::Instance(), fileFactory);
    // The storage implementation is one object; the new registry holds it again.
    EXPECT_EQ(Platform::PlatformStorage(), PlatformPCL::Storage::PlatformStorage::Instance());
}
