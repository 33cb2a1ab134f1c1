// The sharing helper over a scripted share sheet (each way a share can end, what the
// package holds) and its copies into temporary Videos and Pictures folders, cut short by
// the app's close or by a kill of the program that made them.

#include "RecordingTestSupport.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Storage/Folder.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/Sharing/UnfinishedCopy.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/EndsWithTestProgram.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Sharing::ActivationState;
using Veltrix::Sharing::DataPackage;
using Veltrix::Sharing::SharingHelper;
using Veltrix::Sharing::UnfinishedCopy;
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

// A stream of Chunks chunks that hands out its first chunk at once and waits before the
// second until it is let go (or the guard time has passed): a test acts while a copy of it
// is under way. Read on the pool.
class HeldStream final : public Runtime::IRandomAccessStream {
public:
    static constexpr int Chunks = 3;

    size_t Read(void* buffer, size_t count) override
    {
        const int chunk = m_reads++;
        if (chunk == 1) {
            m_waiting = true;
            m_released.wait_for(RuntimeTests::Guard);
        }
        if (chunk >= Chunks)
            return 0;
        std::memset(buffer, 'h', count);
        return count;
    }
    bool Waiting() const { return m_waiting; }
    void Release() { m_go.set_value(); }

    void Write(const void*, size_t) override {}
    void Seek(uint64_t) override {}
    uint64_t Position() const override { return 0; }
    uint64_t Size() const override { return 0; }
    void SetSize(uint64_t) override {}
    void Flush() override {}
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }

private:
    std::atomic<int> m_reads = 0;
    std::atomic<bool> m_waiting = false;
    std::promise<void> m_go;
    std::shared_future<void> m_released = m_go.get_future().share();
};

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
        Veltrix::Navigation::NavigationManager::ApplicationClosing.Reset();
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

// A close of the app while a copy is under way stops it at once: no more than a small piece
// is written after it (on a slow disk the close would wait for every byte of a larger
// one), the copy's part goes and no file stands under the name it was to have.
TEST_F(SharingHelperTest, TheAppsCloseMidCopy_StopsTheCopyAtOnceAndLeavesNoFile)
{
    // Given a copy into Pictures with its first piece on the disk, its part held open
    auto source = std::make_shared<HeldStream>();
    auto save = SharingHelper::SavePictureToPhotos(std::shared_ptr<Runtime::IRandomAccessStream>(source), "Parlora/Mimblet.jpg");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return source->Waiting(); }));
    const fs::path folder = Root() / "Pictures/Parlora";
    const auto during = FileNames(folder);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(UnfinishedCopy::IsUnfinishedName(during[0])) << during[0] << ": the part has a name of its own";
    const int part = ::open((folder / during[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(part, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(part, &before), 0);

    // When the app closes as the source gives its next data
    Veltrix::Navigation::NavigationManager::ApplicationClosing();
    source->Release();

    // Then the copy ends cancelled, with little written after the close, and leaves nothing
    EXPECT_THROW(RuntimeTests::Await(save), Runtime::OperationCanceledException);
    struct stat after {};
    EXPECT_EQ(::fstat(part, &after), 0);
    ::close(part);
    EXPECT_LE(after.st_size - before.st_size, 64 * 1024) << "bytes written after the close";
    EXPECT_EQ(after.st_nlink, 0u) << "the part was not removed";
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{});
}

// A step that runs once the app's close has begun (a continuation the close's wait runs,
// as the clip is ready) starts nothing: each copy fails cancelled before it has made
// anything in its folder, and a share opens no sheet.
TEST_F(SharingHelperTest, AfterTheAppsCloseBegan_NoCopyIsMadeAndNoSheetOpens)
{
    // Given a folder to copy into and the app's close begun
    const fs::path chosen = Root() / "Chosen";
    ASSERT_TRUE(fs::create_directory(chosen));
    Veltrix::Navigation::NavigationManager::ApplicationClosing();

    // When copies are asked for, Then each fails cancelled and makes nothing
    using Save = std::function<QCoro::Task<std::shared_ptr<Veltrix::WinUtils::Storage::IFile>>()>;
    const std::pair<const char*, Save> saves[] = {
        {"to Videos", [this] { return SharingHelper::SaveFileToVideos(clip, "Parlora/Mimblet.mp4"); }},
        {"to Pictures", [this] { return SharingHelper::SavePictureToPhotos(clip, "Parlora/Mimblet.jpg"); }},
        {"to a chosen folder", [this, chosen] { return SharingHelper::SaveFileToFolder(clip, chosen); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        EXPECT_THROW(RuntimeTests::Await(save()), Runtime::OperationCanceledException);
    }
    EXPECT_FALSE(fs::exists(Root() / "Videos/Parlora"));
    EXPECT_FALSE(fs::exists(Root() / "Pictures/Parlora"));
    EXPECT_EQ(FileNames(chosen), std::vector<std::string>{});

    // When a share is asked for, Then the sheet never shows and the share ends unshared
    auto share = SharingHelper::ShareFile(clip, "t", "m");
    const bool shown = sheet->package != nullptr;
    if (shown)
        sheet->Destroy();
    EXPECT_FALSE(shown) << "the sheet was shown";
    EXPECT_FALSE(RuntimeTests::Await(share));
}

constexpr const char* KilledSaveVariable = "MIMBLET_KILLED_SAVE_FOLDER";
constexpr size_t CopyChunk = 1 << 20;

// In the child: saves what the pipe "<folder>/source" gives as "Mimblet.jpg" in
// "<folder>/Pictures"; the save goes on until the pipe's writers have gone.
void SaveFromThePipe(const fs::path& folder)
{
    UserFolders::SetPicturesFolder(folder / "Pictures");
    auto source = std::make_shared<std::ifstream>(folder / "source", std::ios::binary);
    auto save = SharingHelper::SavePictureToPhotos(std::shared_ptr<std::istream>(source), "Mimblet.jpg");
    RuntimeTests::PumpUntil([&] { return save.isReady(); }, std::chrono::minutes(2));
}

// Writes `count` bytes into the pipe (opened non-blocking) as its reader takes them; false
// when it takes none for the guard time.
bool FeedPipe(int pipe, size_t count)
{
    const std::string bytes(count, 'k');
    size_t written = 0;
    for (int idle = 0; written < count && idle < 60000; ++idle) {
        const ssize_t n = ::write(pipe, bytes.data() + written, count - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            idle = 0;
        } else if (n < 0 && errno != EAGAIN) {
            return false;
        } else {
            std::this_thread::sleep_for(1ms);
        }
    }
    return written == count;
}

// The size of the one unfinished copy in the folder; none when there is none.
std::optional<uintmax_t> UnfinishedSize(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (UnfinishedCopy::IsUnfinishedName(entry.path().filename().string()))
            return entry.file_size(error);
    return std::nullopt;
}

// A program killed while it saves (SIGKILL: nothing of it runs) leaves no file under the
// name the save was to have, and the next start removes the part it left, and only that:
// a copy still under way and files that merely look like a part stay.
TEST_F(SharingHelperTest, ASaveKilledMidCopy_LeavesNoFileUnderItsName_AndTheNextStartRemovesItsPart)
{
    if (const QString folder = qEnvironmentVariable(KilledSaveVariable); !folder.isEmpty()) {
        SaveFromThePipe(folder.toStdString());
        return;
    }
    // Given a child of this program that saves a picture from a pipe, with a chunk of it
    // on the disk
    const fs::path pictures = Root() / "Pictures";
    fs::create_directories(pictures);
    const fs::path source = Root() / "source";
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    // Read and write: the open waits for no reader, and a write for none but a full pipe.
    const int pipe = ::open(source.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    QProcess child;
    TestSupport::EndWithTestProgram(child);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(KilledSaveVariable, QString::fromStdString(Root().string()));
    // What the killed child cannot clean up itself lies in this test's folder.
    environment.insert("TMPDIR", QString::fromStdString(Root().string()));
    for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(sharding);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_TRUE(FeedPipe(pipe, CopyChunk + 1));
    const bool chunkWritten = RuntimeTests::PumpUntil([&] { return UnfinishedSize(pictures).value_or(0) >= CopyChunk; });

    // When it is killed mid-copy
    child.kill();
    child.waitForFinished();
    ::close(pipe);
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Then no file stands under the picture's name: only its part is left
    EXPECT_FALSE(fs::exists(pictures / "Mimblet.jpg")) << "a part of the picture stands under its name";
    ASSERT_TRUE(chunkWritten) << "the child wrote no chunk of its copy";
    const auto left = FileNames(pictures);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(UnfinishedCopy::IsUnfinishedName(left.front())) << left.front();

    // Given, beside it, a part in the Videos folder the app saves into, one in a folder it
    // does not save into, a copy still under way, and the user's files that look like parts
    const fs::path videos = Root() / "Videos" / Veltrix::Core::AppConfiguration::VideosFolderName();
    fs::create_directories(videos);
    const std::string partName = ".mimblet-unfinished-00000000000000aa.part";
    Write(videos / partName, "abandoned");
    Write(Root() / "Videos" / partName, "not a folder the app saves into");
    const std::vector<std::string> lookalikes = {"Mimblet.jpg.part", ".mimblet-unfinished-00000000000000AA.part",
                                                 ".mimblet-unfinished-0000000000000aa.part", ".mimblet-unfinished-00000000000000aa.part.jpg",
                                                 "mimblet-unfinished-00000000000000aa.part"};
    for (const std::string& name : lookalikes)
        Write(pictures / name, "the user's");
    Write(Root() / "keep.jpg", "the user's");
    fs::create_symlink(Root() / "keep.jpg", pictures / ".mimblet-unfinished-00000000000000bb.part");
    fs::create_directory(pictures / ".mimblet-unfinished-00000000000000cc.part");
    Write(pictures / ".mimblet-unfinished-00000000000000cc.part" / "inside.jpg", "the user's");
    const UnfinishedCopy underWay(std::make_shared<Veltrix::WinUtils::Storage::Folder>(pictures));

    // When the next start cleans up
    EXPECT_EQ(RuntimeTests::Await(SharingHelper::RemoveUnfinishedSaves()), 2);

    // Then the killed run's part and the abandoned one in Videos went, and nothing else
    EXPECT_EQ(FileNames(videos), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(Root() / "Videos" / partName));
    for (const std::string& name : lookalikes)
        EXPECT_TRUE(fs::exists(pictures / name)) << name;
    EXPECT_EQ(ReadAll(pictures / ".mimblet-unfinished-00000000000000bb.part"), "the user's") << "a link and what it leads to stay";
    EXPECT_TRUE(fs::exists(pictures / ".mimblet-unfinished-00000000000000cc.part" / "inside.jpg"));
    const auto parts = std::count_if(fs::directory_iterator(pictures), fs::directory_iterator(), [](const auto& entry) {
        return entry.is_regular_file() && !entry.is_symlink() && UnfinishedCopy::IsUnfinishedName(entry.path().filename().string());
    });
    EXPECT_EQ(parts, 1) << "the copy under way stays";
    EXPECT_FALSE(fs::exists(pictures / left.front()));
}

} // namespace
} // namespace RecordingTests
