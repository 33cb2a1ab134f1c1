#include "platform/Utils/MemoryUtils.h"
#include "runtime/activation/Activator.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Veltrix::Utils::MemoryUtils;

// Asks the memory probe through a test component registered under the real class name;
// $FAKE_MEMUTILS_AVAILABLE_BYTES sets what it reports.
class MemoryUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { UseComponent("libFakeLibvpxMemUtils.so"); }

    static void UseComponent(const std::string& library)
    {
        Runtime::Activator::Current().RegisterClass("Libvpx.MemUtils", library);
    }
    void Report(int64_t bytes) { m_environment.Set("FAKE_MEMUTILS_AVAILABLE_BYTES", std::to_string(bytes)); }
    static bool ProbeLowMemory() { return MemoryUtils::ProbeLowMemory(); }

    TestSupport::ScopedEnvironment m_environment;
};

TEST_F(MemoryUtilsTest, LowMemoryWhenTheProbeReportsLessThanTheThreshold)
{
    Report(MemoryUtils::lowEndDeviceMemoryThreshold - 1);
    EXPECT_TRUE(ProbeLowMemory());
    Report(MemoryUtils::lowEndDeviceMemoryThreshold);
    EXPECT_FALSE(ProbeLowMemory());
    Report(MemoryUtils::lowEndDeviceMemoryThreshold * 10);
    EXPECT_FALSE(ProbeLowMemory());
}

TEST_F(MemoryUtilsTest, LowMemoryWhenTheProbeCannotBeCreated)
{
    UseComponent("libNoSuchComponent.so");
    EXPECT_TRUE(ProbeLowMemory());
}

TEST_F(MemoryUtilsTest, IsLowMemoryDeviceAsksOnce)
{
    // Given a probe with plenty of memory on the first question
    Report(MemoryUtils::lowEndDeviceMemoryThreshold);
    const bool first = MemoryUtils::IsLowMemoryDevice();
    // When the probe would answer differently later
    Report(0);
    // Then the first answer stands
    EXPECT_FALSE(first);
    EXPECT_FALSE(MemoryUtils::IsLowMemoryDevice());
}
