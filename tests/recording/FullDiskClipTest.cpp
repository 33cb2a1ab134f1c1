// A clip encoded by the real encoder component onto a full disk: a real memory file
// system of its own, mounted privately under the local folder and filled up.

#include "RecordingTestSupport.h"

#include "tests/support/FullDisk.h"
#include "tests/support/TextLines.h"

#include <string>

namespace RecordingTests {
namespace {

namespace fs = std::filesystem;

// Frames of noise, which the encoder cannot squeeze: a clip of a few frames outgrows a
// disk's last pages.
class NoisyEngine : public FakeEngine {
public:
    int32_t VideoWidth() const override { return 160; }
    int32_t VideoHeight() const override { return 120; }
    void RenderFrameTo(const ElementPtr& element, std::span<uint8_t> output) override
    {
        uint32_t state = element && !element->Bitmaps().empty() ? static_cast<uint32_t>(element->Bitmaps().front().FrameIndex) : 1U;
        for (auto& byte : output) {
            state = state * 1664525U + 1013904223U;
            byte = static_cast<uint8_t>(state >> 24);
        }
    }
};

class FullDiskClipTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        engine = std::make_shared<NoisyEngine>();
        Veltrix::Core::Engine::SetInstance(engine);
        // The component itself, loaded as the app loads it.
        Encodrix::VideoEncoder::SetComponentFactory(nullptr);
    }
    void TearDown() override
    {
        // Also when a case ended early: its disk may be gone.
        Runtime::StorageRoots::SetAppDataFolder(dataDir.path().toStdString());
        RecorderFixture::TearDown();
    }
};

// Whether the disk has no room for the clip's start or fills up during the clip, the
// outcome names the local folder, no file is left behind, and one warning without a stack
// says why: a full disk is no fault of the program.
TEST_F(FullDiskClipTest, NoFileIsLeft_TheOutcomeNamesTheFolder_AndOneWarningSaysWhy)
{
    if (!TestSupport::FullDisk::CanMount())
        GTEST_SKIP() << "no private mount namespace here";
    struct Case {
        const char* name;
        std::size_t roomBytes;
    };
    for (const Case& c : {Case{"no room for the start", 0}, Case{"room for the start only", 16 * 1024}}) {
        SCOPED_TRACE(c.name);
        const fs::path data = fs::path(dataDir.path().toStdString()) / c.name;
        fs::create_directories(data / "LocalState");
        const TestSupport::FullDisk disk(data / "LocalState", c.roomBytes);
        ASSERT_TRUE(disk.Mounted());
        Runtime::StorageRoots::SetAppDataFolder(disk.Folder().parent_path());
        RecordClip(20, 2000);

        // Warnings and errors reach stderr whatever the log's level, in the log's format.
        testing::internal::CaptureStderr();
        const auto outcome = EncodeToTheEnd();
        FinishRun();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(outcome.File);
        ASSERT_TRUE(outcome.FolderWithoutRoom);
        EXPECT_EQ(*outcome.FolderWithoutRoom, disk.Folder());
        EXPECT_FALSE(fs::exists(disk.Folder() / "Mimblet.mp4")) << "the unfinished clip stays until the next start";
        int noRoom = 0;
        for (const std::string& line : TestSupport::Lines(said)) {
            EXPECT_FALSE(line.starts_with("ERROR")) << said;
            EXPECT_FALSE(line.starts_with("   at ")) << "a stack trace:\n" << said;
            noRoom += line.starts_with("WARN") && line.find(disk.Folder().string() + ": no room left on the disk") != std::string::npos &&
                      line.find("No space left on device") != std::string::npos;
        }
        EXPECT_EQ(noRoom, 1) << said;
        recorder->ClearData();
        Runtime::StorageRoots::SetAppDataFolder(dataDir.path().toStdString());
    }
}

} // namespace
} // namespace RecordingTests
