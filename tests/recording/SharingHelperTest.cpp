// The sharing helper over a scripted share sheet (each way a share can end, what the
// package holds) and its copies into temporary Videos and Pictures folders.

#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Sharing::ActivationState;
using Veltrix::Sharing::DataPackage;
using Veltrix::Sharing::SharingHelper;
using Veltrix::WinUtils::Storage::UserFolders;
namespace fs = std::filesystem;

class ScriptedSheet final : public Veltrix::Sharing::IShareSheet {
public:
    bool asksForData = true;
    std::shared_ptr<DataPackage> package;

    void ShowShareUI() override
    {
        if (!asksForData)
            return;
        package = std::make_shared<DataPackage>();
        DataRequested(package);
    }
    void Destroy() { package->Destroyed(package.get()); }
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class SharingHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SharingHelper::SetShareSheet(sheet);
        UserFolders::SetVideosFolder(Root() / "Videos");
        UserFolders::SetPicturesFolder(Root() / "Pictures");
        clip = Root() / "clip.mp4";
        Write(clip, std::string(3 << 20, 'v') + "end");
    }
    void TearDown() override
    {
        SharingHelper::SetShareSheet(nullptr);
        UserFolders::SetVideosFolder({});
        UserFolders::SetPicturesFolder({});
    }
    fs::path Root() const { return dir.path().toStdString(); }

    QTemporaryDir dir;
    RuntimeTests::ScopedVirtualClock clock;
    std::shared_ptr<ScriptedSheet> sheet = std::make_shared<ScriptedSheet>();
    fs::path clip;
};

enum class Ending { PackageDestroyedFirst, ActivatedByCodeFirst, PointerThenCode, NeverAsked };

TEST_F(SharingHelperTest, EveryShareEndsOnceByItsFirstEnding)
{
    const Ending endings[] = {Ending::PackageDestroyedFirst, Ending::ActivatedByCodeFirst, Ending::PointerThenCode,
                              Ending::NeverAsked};
    for (const bool file : {true, false}) {
        for (const Ending ending : endings) {
            SCOPED_TRACE(std::string(file ? "file " : "link ") + std::to_string(static_cast<int>(ending)));
            sheet->asksForData = ending != Ending::NeverAsked;
            auto share = file ? SharingHelper::ShareFile(clip, "t", "m") : SharingHelper::ShareLink("https://l.example/", "t", "m");
            RuntimeTests::PumpUntil([] { return false; }, 10ms);
            switch (ending) {
            case Ending::PackageDestroyedFirst: {
                // The sheet may let go of its package on a thread of its own.
                std::thread other([this] { sheet->Destroy(); });
                other.join();
                EXPECT_TRUE(RuntimeTests::Await(share));
                sheet->Activated(ActivationState::CodeActivated);
                break;
            }
            case Ending::ActivatedByCodeFirst:
                sheet->Activated(ActivationState::CodeActivated);
                EXPECT_TRUE(RuntimeTests::Await(share));
                sheet->Destroy();
                break;
            case Ending::PointerThenCode:
                sheet->Activated(ActivationState::PointerActivated);
                sheet->Activated(ActivationState::Deactivated);
                RuntimeTests::PumpUntil([] { return false; }, 10ms);
                EXPECT_FALSE(share.isReady()) << "switching with the pointer does not end the share";
                sheet->Activated(ActivationState::CodeActivated);
                EXPECT_TRUE(RuntimeTests::Await(share));
                break;
            case Ending::NeverAsked:
                clock->Advance(SharingHelper::ShareMenuTimeout - 1ms);
                RuntimeTests::PumpUntil([] { return false; }, 10ms);
                EXPECT_FALSE(share.isReady());
                clock->Advance(1ms);
                EXPECT_FALSE(RuntimeTests::Await(share)) << "ended by the time-out";
                break;
            }
            // The time-out of an ended share changes nothing, and the next share starts clean.
            clock->Advance(SharingHelper::ShareMenuTimeout);
            sheet->asksForData = true;
            auto next = SharingHelper::ShareLink(std::nullopt, std::nullopt, std::nullopt);
            RuntimeTests::PumpUntil([] { return false; }, 10ms);
            EXPECT_FALSE(next.isReady()) << "an earlier share's ending does not end the next one";
            sheet->Destroy();
            EXPECT_TRUE(RuntimeTests::Await(next));
        }
    }
}

TEST_F(SharingHelperTest, PackageHoldsWhatEachShareGives)
{
    struct Case {
        const char* name;
        bool file;
        std::optional<std::string> link, title, message;
        std::optional<std::string> expectTitle;
        std::string expectDescription;
        std::optional<std::string> expectText;
    };
    const Case cases[] = {
        {"file with texts", true, {}, "T", "M", "T", "M", "M"},
        {"file without texts sets no default title", true, {}, {}, {}, {}, "", {}},
        {"file with an empty message", true, {}, "T", "", "T", "", {}},
        {"link without title", false, "https://l.example/", {}, "M", "Title", "M", "M"},
        {"link without link or message", false, {}, "T", {}, "T", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto share = c.file ? SharingHelper::ShareFile(clip, c.title, c.message) : SharingHelper::ShareLink(c.link, c.title, c.message);
        const DataPackage& package = *sheet->package;
        EXPECT_EQ(package.Title, c.expectTitle);
        EXPECT_EQ(package.Description, c.expectDescription);
        EXPECT_EQ(package.Text, c.expectText);
        EXPECT_EQ(package.WebLink, c.link);
        EXPECT_EQ(package.StorageItems, c.file ? std::vector<fs::path>{clip} : std::vector<fs::path>{});
        EXPECT_FALSE(package.ItemMissing);
        sheet->Destroy();
        RuntimeTests::Await(share);
    }
}

TEST_F(SharingHelperTest, TimedOutFileShareLeavesNothingInALaterLinkShare)
{
    sheet->asksForData = false;
    auto file = SharingHelper::ShareFile(clip, "file title", "file message");
    clock->Advance(SharingHelper::ShareMenuTimeout);
    EXPECT_FALSE(RuntimeTests::Await(file));

    sheet->asksForData = true;
    auto link = SharingHelper::ShareLink("https://l.example/", "link title", std::nullopt);
    EXPECT_TRUE(sheet->package->StorageItems.empty()) << "no stale clip in the link's package";
    EXPECT_EQ(sheet->package->Title, "link title");
    EXPECT_EQ(sheet->package->Description, "");
    sheet->Destroy();
    EXPECT_TRUE(RuntimeTests::Await(link));
}

TEST_F(SharingHelperTest, FileGoneBeforeTheSheetAsksIsReportedAndTheShareStillEnds)
{
    sheet->asksForData = false;
    auto share = SharingHelper::ShareFile(clip, "t", "m");
    fs::remove(clip);
    sheet->package = std::make_shared<DataPackage>();
    sheet->DataRequested(sheet->package);
    EXPECT_TRUE(sheet->package->StorageItems.empty());
    EXPECT_TRUE(sheet->package->ItemMissing);
    EXPECT_EQ(sheet->package->Title, "t");
    sheet->Activated(ActivationState::CodeActivated);
    EXPECT_TRUE(RuntimeTests::Await(share));
}

TEST_F(SharingHelperTest, SavingTwiceKeepsBothCopiesUnderUniqueNames)
{
    const auto first = RuntimeTests::Await(SharingHelper::SaveFileToVideos(clip, "Parlora/Mimblet.mp4"));
    const auto second = RuntimeTests::Await(SharingHelper::SaveFileToVideos(clip, "Parlora/Mimblet.mp4"));
    EXPECT_EQ(fs::path(first->Path()), Root() / "Videos/Parlora/Mimblet.mp4");
    EXPECT_EQ(fs::path(second->Path()), Root() / "Videos/Parlora/Mimblet (2).mp4");
    EXPECT_EQ(ReadAll(first->Path()), ReadAll(clip));
    EXPECT_EQ(ReadAll(second->Path()), ReadAll(clip));

    // Two saves under way at once never share a file.
    auto a = SharingHelper::SaveFileToVideos(clip, "Parlora/Mimblet.mp4");
    auto b = SharingHelper::SaveFileToVideos(clip, "Parlora/Mimblet.mp4");
    const auto third = RuntimeTests::Await(a);
    const auto fourth = RuntimeTests::Await(b);
    EXPECT_NE(third->Path(), fourth->Path());
    EXPECT_EQ(ReadAll(third->Path()), ReadAll(clip));
    EXPECT_EQ(ReadAll(fourth->Path()), ReadAll(clip));

    const auto inRoot = RuntimeTests::Await(SharingHelper::SaveFileToVideos(clip, "Mimblet.mp4"));
    EXPECT_EQ(fs::path(inRoot->Path()), Root() / "Videos/Mimblet.mp4");
}

// A picture in memory is written as a JPEG into the local folder, then shared or stored
// in the Pictures folder; a name that is not one plain file name writes nothing.
TEST_F(SharingHelperTest, BitmapWrittenAsJpeg_SharedOrStoredInPictures)
{
    Runtime::StorageRoots::SetAppDataFolder(Root() / "data");
    const fs::path local = Runtime::StorageRoots::LocalFolder();
    auto picture = std::make_shared<QImage>(40, 30, QImage::Format_ARGB32);
    picture->fill(Qt::red);

    const auto saved = RuntimeTests::Await(SharingHelper::SaveWriteableBitmapToPhotos(picture, "postcard.jpg"));
    EXPECT_EQ(fs::path(saved->Path()), Root() / "Pictures/postcard.jpg");
    const QImage stored(QString::fromStdString(saved->Path()), "JPG");
    EXPECT_EQ(stored.size(), QSize(40, 30));
    EXPECT_EQ(ReadAll(saved->Path()), ReadAll(local / "postcard.jpg"));

    auto share = SharingHelper::ShareWritableBitmap(picture, "t", "m", "share");
    RuntimeTests::PumpUntil([this] { return sheet->package != nullptr; }, 5s);
    ASSERT_TRUE(sheet->package);
    EXPECT_EQ(sheet->package->StorageItems, (std::vector<fs::path>{local / "share.jpg"}));
    sheet->Destroy();
    EXPECT_TRUE(RuntimeTests::Await(share));

    for (const char* name : {"", "..", "a/b.jpg", "../up.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(RuntimeTests::Await(SharingHelper::SaveWriteableBitmapToPhotos(picture, name)), Runtime::ArgumentException);
    }
    EXPECT_FALSE(fs::exists(Root() / "data/LocalState/up.jpg"));
    EXPECT_FALSE(fs::exists(Root() / "up.jpg"));
    EXPECT_THROW(RuntimeTests::Await(SharingHelper::SaveWriteableBitmapToPhotos(nullptr, "x.jpg")), Runtime::ArgumentNullException);
    Runtime::StorageRoots::SetAppDataFolder({});
}

// A plain stream is stored from where it stands to its end.
TEST_F(SharingHelperTest, PlainStreamStoredInPicturesFromItsPosition)
{
    auto stream = std::make_shared<std::istringstream>("skip" + std::string(3 << 20, 'p') + "end");
    stream->seekg(4);
    const auto saved = RuntimeTests::Await(SharingHelper::SavePictureToPhotos(std::shared_ptr<std::istream>(stream), "Parlora/pic.jpg"));
    EXPECT_EQ(fs::path(saved->Path()), Root() / "Pictures/Parlora/pic.jpg");
    EXPECT_EQ(ReadAll(saved->Path()), std::string(3 << 20, 'p') + "end");
    EXPECT_THROW(RuntimeTests::Await(SharingHelper::SavePictureToPhotos(std::shared_ptr<std::istream>(), "Parlora/pic.jpg")),
                 Runtime::ArgumentNullException);

    // A stream that cannot be read is a failure, not an empty picture.
    auto unopened = std::make_shared<std::ifstream>(Root() / "missing.jpg", std::ios::binary);
    EXPECT_THROW(RuntimeTests::Await(SharingHelper::SavePictureToPhotos(std::shared_ptr<std::istream>(unopened), "Parlora/none.jpg")),
                 Runtime::IOException);
    EXPECT_FALSE(fs::exists(Root() / "Pictures/Parlora/none.jpg"));
}

TEST_F(SharingHelperTest, BadPathsAndFailedCopiesLeaveNothingBehind)
{
    EXPECT_THROW(RuntimeTests::Await(SharingHelper::SaveFileToVideos(clip, "Parlora/")), Runtime::ArgumentException);
    EXPECT_FALSE(fs::exists(Root() / "Videos/Parlora")) << "a trailing slash creates nothing";

    EXPECT_ANY_THROW(RuntimeTests::Await(SharingHelper::SaveFileToVideos(Root() / "gone.mp4", "Parlora/Mimblet.mp4")));
    EXPECT_FALSE(fs::exists(Root() / "Videos/Parlora/Mimblet.mp4")) << "a missing clip makes no file";

    // A copy that breaks halfway (a full disk, a failing read) takes its part away.
    class BreakingStream final : public Runtime::IRandomAccessStream {
    public:
        size_t Read(void* buffer, size_t count) override
        {
            if (read > 0)
                throw Runtime::IOException("No space left on device");
            std::memset(buffer, 'p', count);
            read += count;
            return count;
        }
        void Write(const void*, size_t) override {}
        void Seek(uint64_t) override {}
        uint64_t Position() const override { return read; }
        uint64_t Size() const override { return 1 << 30; }
        void SetSize(uint64_t) override {}
        void Flush() override {}
        bool CanRead() const override { return true; }
        bool CanWrite() const override { return false; }

    private:
        uint64_t read = 0;
    };
    EXPECT_THROW(RuntimeTests::Await(SharingHelper::SavePictureToPhotos(std::make_shared<BreakingStream>(), "Parlora/Mimblet.jpg")),
                 Runtime::IOException);
    EXPECT_TRUE(fs::is_empty(Root() / "Pictures/Parlora")) << "the partial picture is removed";
}

} // namespace
} // namespace RecordingTests
