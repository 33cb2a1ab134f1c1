// Until the sharing list has a view of its own, showing it keeps the clip: it encodes the
// recording into the local folder and closes once the file is written.

#include "RecordingTestSupport.h"

#include "recording/XAML/SharingList.h"

namespace RecordingTests {
namespace {

TEST_F(RecorderFixture, SharingList_KeepsTheClipInTheLocalFolderAndClosesOnceWritten)
{
    RecordClip(3, 300);
    auto shown = Veltrix::XAML::SharingList::ShowAsPopupAsync();
    RuntimeTests::Await(shown);

    EXPECT_EQ(component->Created(), 1);
    EXPECT_EQ(component->Calls().back(), Finalize());
    EXPECT_TRUE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder() / "Mimblet.mp4"));
    EXPECT_FALSE(recorder->VideoFile()) << "the recorder is ready for the next recording";

    // A failed encoding closes the list too, and the recorder lets go of the clip.
    RecordClip(2, 0);
    component->onFrame = [](int) { throw std::runtime_error("the component broke"); };
    auto failed = Veltrix::XAML::SharingList::ShowAsPopupAsync();
    RuntimeTests::Await(failed);
    EXPECT_EQ(component->Created(), 2);
    EXPECT_FALSE(recorder->GetPreviewVideoData().VideoFrames) << "the failed clip is not kept for a retry";
}

} // namespace
} // namespace RecordingTests
