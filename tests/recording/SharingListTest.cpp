// The sharing list on a real recorder (over the recording encoder component) with fakes
// for what it reaches outside itself: popups, the age gate, the share sheet and the
// upload. Saves go into a temporary Videos folder through the real helper.

#include "RecordingTestSupport.h"
#include "RecordingUiFixture.h"

#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/DisplayPath.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/XAML/RecorderVideoPreview.h"
#include "recording/XAML/SharingList.h"
#include "runtime/clock/Clock.h"
#include "runtime/storage/SystemError.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/Element.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScopedEnvironment.h"

#include <condition_variable>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Parlora::Localization::LocalizationManager;
using Veltrix::XAML::AgeGateResult;
using Veltrix::XAML::ProgressView;
using Veltrix::XAML::SharingList;
namespace fs = std::filesystem;

constexpr auto Passed = static_cast<int32_t>(AgeGateResult::Passed);
constexpr auto Failed = static_cast<int32_t>(AgeGateResult::Failed);

// A popup the list opened: open until the test (or the popup itself) closes it.
struct OpenedPopup {
    std::shared_ptr<QQuickItem> item;
    Runtime::OneShot<bool> closed;
    boost::signals2::scoped_connection finished;
    void Close() { closed.TrySetResult(true); }
};

// The list's English texts with a placeholder, as the package has them.
class FolderTexts : public Veltrix::Parlora::Localization::ILocalizationManager {
public:
    Veltrix::Parlora::Localization::StringCandidate GetLocalizedString(std::string_view name) override
    {
        Veltrix::Parlora::Localization::StringCandidate text;
        if (name == "RecorderMenuVideoSavedInFolder")
            text.Value = "Video saved in {0}.";
        else if (name == "RecorderMenuVideoNoRoomText")
            text.Value = "The disk holding {0} is full.";
        text.IsValidMatch = !text.Value.empty();
        return text;
    }
};

// Holds the encoding at its first frame until released.
struct EncodingGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool reached = false;
    void Pass()
    {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        held = false;
        changed.notify_all();
    }
};

class SharingListTest : public RecordingUiTest {
protected:
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        ASSERT_TRUE(videos.isValid());
        Veltrix::Core::Engine::SetInstance(engine);
        Veltrix::Core::Recorder::SetInstance(recorder);
        Encodrix::VideoEncoder::SetComponentFactory(component);
        Veltrix::Core::AppConfiguration::SetSharedVideoFilename("Mimblet");
        Veltrix::Core::AppConfiguration::SetVideoEndFrameName(std::nullopt);
        Veltrix::Core::AppConfiguration::SetApplicationName("Mimblet App");
        Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder(videos.path().toStdString());
        component->onFrame = [this](int) {
            if (diskFull)
                throw Runtime::PlatformException(Runtime::HResultFromErrno(ENOSPC), "write: No space left on device");
            if (failEncoding)
                throw std::runtime_error("the component broke");
            gate.Pass();
        };
        SharingList::SetServices(Fakes());
        LocalizationManager::SetMasterLocalizationManager(std::make_shared<FolderTexts>());
    }
    void TearDown() override
    {
        gate.Release();
        list.reset();
        LocalizationManager::SetMasterLocalizationManager(nullptr);
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return !recorder->Processing(); }));
        SharingList::SetServices(std::nullopt);
        Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder({});
        Veltrix::Core::AppConfiguration::SetVideoEndFrameName("padding");
        Veltrix::Core::AppConfiguration::SetSharedVideoFilename("Video");
        Encodrix::VideoEncoder::SetComponentFactory(nullptr);
        Veltrix::Core::Recorder::SetInstance(nullptr);
        Veltrix::Core::Engine::SetInstance(nullptr);
        RecordingUiTest::TearDown();
    }

    SharingList::Services Fakes()
    {
        SharingList::Services s;
        s.showPopup = [this](std::shared_ptr<QQuickItem> item, int) -> QCoro::Task<bool> {
            if (popupsCancelled)
                throw Runtime::OperationCanceledException();
            auto popup = std::make_shared<OpenedPopup>();
            popup->item = item;
            if (auto* simple = dynamic_cast<Veltrix::Utils::ISimplePopup*>(item.get()))
                popup->finished = simple->Finished.connect([p = popup.get()] { p->Close(); });
            popups.push_back(popup);
            co_return co_await popup->closed;
        };
        s.isOnline = [this] { return online; };
        s.notify = [this](std::string text) -> QCoro::Task<> {
            notices.push_back(text);
            co_return;
        };
        s.acquireUserAge = [this]() -> QCoro::Task<int32_t> { co_return ageAnswer; };
        s.currentAgeGateResult = [this] { return storedAge; };
        s.offerRating = [this]() -> QCoro::Task<> {
            ++ratingOffers;
            co_return;
        };
        s.shareText = [this](std::string name, std::string id) -> std::optional<std::string> {
            const auto found = shareTexts.find(name + "/" + id);
            return found == shareTexts.end() ? std::nullopt : found->second;
        };
        s.trackShare = [this] { ++tracked; };
        s.shareFile = [this](fs::path file, std::string title, std::string message) -> QCoro::Task<bool> {
            shared.push_back({file.string(), title, message});
            co_return true;
        };
        s.saveToVideos = [this](fs::path file, std::string path) -> QCoro::Task<std::shared_ptr<Veltrix::WinUtils::Storage::IFile>> {
            // As the helper's copy ends when the app's close stops it.
            if (saveStopped)
                throw Runtime::OperationCanceledException();
            co_return co_await Veltrix::Sharing::SharingHelper::SaveFileToVideos(std::move(file), std::move(path));
        };
        s.youtubeUpload = [this](fs::path file, std::string title, std::string, std::string, std::string) -> QCoro::Task<bool> {
            uploads.push_back(file.string() + "|" + title);
            co_return uploadSucceeds;
        };
        return s;
    }

    // Opens a list on a fresh recording, as the record button does.
    void Open()
    {
        recorder->Start();
        for (int i = 1; i <= 3; ++i)
            engine->Play(i);
        recorder->Stop();
        list = std::make_shared<SharingList>();
        Show(list);
        Run(list->ShowAsync());
    }
    // Runs time on until the task has finished (animations, the pool, posted work).
    template <typename T>
    T Run(QCoro::Task<T> task)
    {
        for (int i = 0; i < 200 && !task.isReady(); ++i)
            Step();
        EXPECT_TRUE(task.isReady());
        return RuntimeTests::Await(task);
    }
    void Step()
    {
        Advance(50ms);
        Runtime::ThreadPool::WaitForIdle(20ms);
        Runtime::RunPendingUiActions();
    }
    ProgressView* View(size_t index) { return dynamic_cast<ProgressView*>(popups.at(index)->item.get()); }
    bool Visible(const char* name) { return Element::GetVisibility(list->findChild<QQuickItem*>(name)) == Visibility::Visible; }
    void HoldEncoding()
    {
        std::lock_guard lock(gate.mutex);
        gate.held = true;
    }
    void WaitUntilEncoding()
    {
        const auto reached = [&] {
            std::lock_guard lock(gate.mutex);
            return gate.reached;
        };
        for (int i = 0; i < 200 && !reached(); ++i)
            Step();
        ASSERT_TRUE(reached());
    }

    QTemporaryDir videos;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<Veltrix::Core::Recorder> recorder = std::make_shared<Veltrix::Core::Recorder>();
    std::shared_ptr<RecordingComponentFactory> component = std::make_shared<RecordingComponentFactory>();
    EncodingGate gate;
    std::atomic<bool> failEncoding = false;
    std::atomic<bool> diskFull = false;
    // A popup's show ends cancelled, as the app's close ends it.
    bool popupsCancelled = false;
    // The copy into Videos ends cancelled, as the app's close ends it.
    bool saveStopped = false;
    bool online = true;
    int32_t ageAnswer = Passed;
    int32_t storedAge = Passed;
    bool uploadSucceeds = true;
    int ratingOffers = 0;
    int tracked = 0;
    std::map<std::string, std::optional<std::string>> shareTexts;
    std::vector<std::shared_ptr<OpenedPopup>> popups;
    std::vector<std::string> notices;
    std::vector<std::vector<std::string>> shared;
    std::vector<std::string> uploads;
    std::shared_ptr<SharingList> list;
};

TEST_F(SharingListTest, FirstSaveEncodesOnceAndLaterExportsReuseTheFile)
{
    shareTexts = {{"video/MAILSUBJECT", "Look"}, {"video/MAIL", "My clip"}, {"video/VIDEOTITLE", "Clip"}};
    const TestSupport::ScopedEnvironment home("HOME", videos.path().toStdString());
    Open();
    auto save = list->VideosButtonPressed();
    for (int i = 0; i < 100 && popups.size() < 2; ++i)
        Step();
    ASSERT_EQ(popups.size(), 2u) << "the encoding view hid itself and the saving view is up";
    EXPECT_EQ(View(0)->CompleteText(), LocalizationManager::ConvertingVideo());
    ProgressView* saving = View(1);
    for (int i = 0; i < 100 && !saving->IsComplete(); ++i)
        Step();
    EXPECT_EQ(saving->CompleteText(), "Video saved in ~/Parlora.") << "the folder the copy is in";
    EXPECT_FALSE(save.isReady()) << "the save ends when the user closes the view";
    popups[1]->Close();
    Run(std::move(save));
    EXPECT_EQ(ratingOffers, 1);
    EXPECT_FALSE(list->ActionRunning());
    const fs::path saved = fs::path(videos.path().toStdString()) / "Parlora" / "Mimblet.mp4";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(fs::file_size(saved), fs::file_size(*list->VideoFile()));

    Run(list->ShareButtonPressed());
    Run(list->YoutubeButtonPressed());
    auto again = list->VideosButtonPressed();
    for (int i = 0; i < 100 && popups.size() < 3; ++i)
        Step();
    ASSERT_EQ(popups.size(), 3u) << "a second save shows only its saving view";
    for (int i = 0; i < 100 && !View(2)->IsComplete(); ++i)
        Step();
    EXPECT_EQ(View(2)->CompleteText(), "Video saved in ~/Parlora.");
    popups[2]->Close();
    Run(std::move(again));
    EXPECT_EQ(component->Created(), 1) << "encoded once";
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], (std::vector<std::string>{saved.string(), "Look", "My clip"})) << "the user's copy, not the working file";
    EXPECT_EQ(tracked, 1);
    EXPECT_EQ(uploads, std::vector<std::string>{list->VideoFile()->string() + "|Clip"});

    Run(list->HideAsync());
    EXPECT_FALSE(recorder->VideoFile()) << "closing the list forgets the clip";
    EXPECT_FALSE(recorder->GetPreviewVideoData().VideoFrames);
}

// The share sheet gets the user's copy in the Videos folder, saved first under a name of
// its own and reused while it is there; never the working file the next recording
// overwrites. A copy that cannot be saved is said and nothing is shared.
TEST_F(SharingListTest, ShareHandsOutTheUsersCopyInTheVideosFolder)
{
    const fs::path folder = fs::path(videos.path().toStdString()) / "Parlora";
    fs::create_directories(folder);
    std::ofstream(folder / "Mimblet.mp4") << "an earlier clip";
    Open();
    for (int i = 0; i < 3; ++i)
        Run(list->ShareButtonPressed());
    ASSERT_EQ(shared.size(), 3u);
    const fs::path copy = folder / "Mimblet (2).mp4";
    for (const auto& share : shared)
        EXPECT_EQ(share[0], copy.string()) << "later shares reuse the copy";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(fs::file_size(copy), fs::file_size(*list->VideoFile()));
    EXPECT_NE(shared[0][0], list->VideoFile()->string());

    // The copy was moved away: the next share saves a new one.
    fs::remove(copy);
    Run(list->ShareButtonPressed());
    ASSERT_EQ(shared.size(), 4u);
    EXPECT_EQ(shared[3][0], copy.string());

    // No Videos folder can be made: the user is told and nothing is shared.
    fs::remove(copy);
    const fs::path blocked = fs::path(videos.path().toStdString()) / "blocked";
    std::ofstream(blocked) << "a file";
    Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder(blocked / "Videos");
    Run(list->ShareButtonPressed());
    EXPECT_EQ(shared.size(), 4u);
    EXPECT_EQ(notices, std::vector<std::string>{LocalizationManager::Error()});
    EXPECT_FALSE(list->ActionRunning());
}

TEST_F(SharingListTest, FailedEncodingShowsItsTextAndTheNextExportEncodesAgain)
{
    Open();
    failEncoding = true;
    Run(list->VideosButtonPressed());
    ASSERT_EQ(popups.size(), 1u) << "no saving view without a file";
    EXPECT_EQ(View(0)->CompleteText(), LocalizationManager::RecorderMenuConvertingVideoFailedText());
    EXPECT_TRUE(View(0)->IsComplete());
    EXPECT_FALSE(popups[0]->closed.IsCompleted()) << "the failure stays up until the user closes it";
    EXPECT_FALSE(list->VideoFile());
    EXPECT_EQ(ratingOffers, 0);
    EXPECT_DOUBLE_EQ(list->findChild<QQuickItem*>("Root")->opacity(), 1.0) << "the menu is back";
    popups[0]->Close();

    failEncoding = false;
    Run(list->ShareButtonPressed());
    EXPECT_EQ(component->Created(), 2);
    EXPECT_TRUE(list->VideoFile());
    EXPECT_EQ(shared.size(), 1u);
}

// Trying again cannot help a full disk: the view says the disk is full and which folder
// it holds, with the home folder as "~".
TEST_F(SharingListTest, AFullDiskWhileEncoding_SaysSoAndNamesTheFolder)
{
    const TestSupport::ScopedEnvironment home("HOME", Runtime::StorageRoots::AppDataFolder().string());
    Open();
    diskFull = true;
    Run(list->VideosButtonPressed());
    ASSERT_EQ(popups.size(), 1u) << "no saving view without a file";
    EXPECT_EQ(View(0)->CompleteText(), "The disk holding ~/LocalState is full.");
    EXPECT_TRUE(View(0)->IsComplete());
    EXPECT_FALSE(list->VideoFile());
    popups[0]->Close();
}

// The copy into a Videos folder whose disk is full: the saving view and the share's
// notice say the disk is full and which folder it holds, and each failure is one warning
// without a stack, since a full disk is no fault of the program.
TEST_F(SharingListTest, AFullVideosFolder_SaysSoAndNamesTheFolder)
{
    const auto full = TestSupport::FullDisk::FolderOrRunThisTest(fs::path(videos.path().toStdString()) / "full");
    if (!full)
        return;
    // Given a clip that takes room, and a Videos folder on a disk with none left
    component->clipBytes = 64 * 1024;
    Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder(*full);
    const std::string noRoom = "The disk holding " + Veltrix::Utils::DisplayPath::Of(*full / "Parlora") + " is full.";
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
    Open();

    // When the clip is saved to Videos
    auto save = list->VideosButtonPressed();
    for (int i = 0; i < 100 && (popups.size() < 2 || !View(1)->IsComplete()); ++i)
        Step();
    ASSERT_EQ(popups.size(), 2u) << "the encoding view, then the saving view";
    EXPECT_EQ(View(1)->CompleteText(), noRoom);
    popups[1]->Close();
    Run(std::move(save));
    // And when it is shared, which hands out a copy in Videos too
    Run(list->ShareButtonPressed());
    EXPECT_EQ(notices, std::vector<std::string>{noRoom});
    EXPECT_TRUE(shared.empty());

    // Then nothing is left on the disk, and each failure is one warning
    EXPECT_FALSE(fs::exists(*full / "Parlora" / "Mimblet.mp4"));
    int warnings = 0;
    for (const std::string& line : log.LinesStartingWith("WARN "))
        warnings += line.find("no room left on the disk") != std::string::npos;
    EXPECT_EQ(warnings, 2) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << "a stack:\n" << log.Text();
}

// The app's close cancels what waits on the clock (the menu's fade) and the popups
// shown: the action ends, and no error and no stack reach the log.
TEST_F(SharingListTest, AnActionCancelledByTheAppsClose_IsNoErrorInTheLog)
{
    Open();
    auto* save = list->findChild<QQuickItem*>("GalleryButton");
    testing::internal::CaptureStderr();
    Click(save, {save->width() / 2, save->height() / 2});
    ASSERT_TRUE(list->ActionRunning()) << "the save did not start";
    Runtime::Clock::Current()->DropTimers();
    for (int i = 0; i < 20 && list->ActionRunning(); ++i)
        Step();
    EXPECT_FALSE(list->ActionRunning()) << "the cancelled fade left the save running";

    popupsCancelled = true;
    Click(save, {save->width() / 2, save->height() / 2});
    for (int i = 0; i < 50 && list->ActionRunning(); ++i)
        Step();
    EXPECT_FALSE(list->ActionRunning()) << "the cancelled progress view left the save running";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("ERROR"), std::string::npos) << said;
    EXPECT_EQ(said.find("\n   at "), std::string::npos) << said;
}

// A save that the app's close stopped is no failure of the program either: the saving
// view ends, and one info line, no error, says so.
TEST_F(SharingListTest, ASaveStoppedByTheAppsClose_IsNoErrorInTheLog)
{
    Open();
    saveStopped = true;
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    auto save = list->VideosButtonPressed();
    for (int i = 0; i < 100 && popups.size() < 2; ++i)
        Step();
    ASSERT_EQ(popups.size(), 2u) << "the encoding view, then the saving view";
    popups[1]->Close();
    Run(std::move(save));
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << "a stack:\n" << log.Text();
    EXPECT_NE(log.Text().find("The clip was not saved to the Videos folder: cancelled"), std::string::npos) << log.Text();
    EXPECT_EQ(ratingOffers, 0);
}

TEST_F(SharingListTest, ClosingTheProgressViewCancelsTheEncodingAndKeepsTheMenu)
{
    Open();
    HoldEncoding();
    auto save = list->VideosButtonPressed();
    WaitUntilEncoding();
    Step();
    ASSERT_EQ(popups.size(), 1u);

    // One action at a time: the others and the close button do nothing meanwhile.
    bool closed = false;
    list->Finished.connect([&] { closed = true; });
    Run(list->ShareButtonPressed());
    Run(list->YoutubeButtonPressed());
    Run(list->PlayButtonPressed());
    list->CloseButtonPressed();
    EXPECT_FALSE(closed);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_TRUE(shared.empty() && uploads.empty());

    popups[0]->Close();
    Run(std::move(save));
    gate.Release();
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return !recorder->Processing(); }));
    EXPECT_FALSE(list->VideoFile());
    EXPECT_FALSE(recorder->VideoFile()) << "the encoding was cancelled";
    EXPECT_FALSE(fs::exists(fs::path(videos.path().toStdString()) / "Parlora")) << "the export was dropped";
    EXPECT_FALSE(closed);
    EXPECT_FALSE(list->ActionRunning());
    EXPECT_TRUE(recorder->GetPreviewVideoData().VideoFrames) << "the menu keeps the clip";

    list->CloseButtonPressed();
    EXPECT_TRUE(closed);
}

TEST_F(SharingListTest, FailedCopyShowsAnErrorAndOffersNoRating)
{
    Open();
    // A Videos folder that cannot be made.
    const fs::path blocked = fs::path(videos.path().toStdString()) / "blocked";
    std::ofstream(blocked) << "a file";
    Veltrix::WinUtils::Storage::UserFolders::SetVideosFolder(blocked / "Videos");
    auto save = list->VideosButtonPressed();
    for (int i = 0; i < 100 && popups.size() < 2; ++i)
        Step();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(View(1)->CompleteText(), LocalizationManager::Error());
    popups[1]->Close();
    Run(std::move(save));
    EXPECT_FALSE(list->ActionRunning());
    EXPECT_EQ(ratingOffers, 0);
}

TEST_F(SharingListTest, LeavingTheAppNeedsAConnectionAndAPassedAgeGate)
{
    Open();
    online = false;
    Run(list->ShareButtonPressed());
    EXPECT_EQ(notices, std::vector<std::string>{LocalizationManager::NoInternetConnection()});
    online = true;

    ageAnswer = Failed;
    Run(list->YoutubeButtonPressed());
    Run(list->ShareButtonPressed());
    EXPECT_TRUE(popups.empty()) << "nothing was encoded";
    EXPECT_TRUE(shared.empty() && uploads.empty());
    storedAge = Failed;
    list->UpdateSharingOptions();
    EXPECT_FALSE(Visible("ShareButton"));
    EXPECT_FALSE(Visible("YoutubeButton"));
    EXPECT_TRUE(Visible("GalleryButton"));

    // A stored failure hides them from the start; without an upload YouTube stays hidden.
    list = std::make_shared<SharingList>();
    EXPECT_FALSE(Visible("ShareButton"));
    storedAge = Passed;
    auto noUpload = Fakes();
    noUpload.youtubeUpload = nullptr;
    SharingList::SetServices(noUpload);
    list = std::make_shared<SharingList>();
    EXPECT_TRUE(Visible("ShareButton"));
    EXPECT_FALSE(Visible("YoutubeButton"));
}

TEST_F(SharingListTest, ShareTextsFallBackToTheAppNameForTitlesOnly)
{
    struct Case {
        const char* name;
        std::optional<std::string> grid;
        std::string title;
        std::string message;
    };
    const Case cases[] = {{"missing", std::nullopt, "Mimblet App", ""},
                          {"empty", "", "Mimblet App", ""},
                          {"given", "Hi", "Hi", "Hi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shareTexts.clear();
        for (const char* key : {"video/MAILSUBJECT", "video/VIDEOTITLE", "video/YT", "video/MAIL", "videoLink/MAILSUBJECT",
                                "videoLink/MAIL"})
            shareTexts[key] = c.grid;
        SharingList texts;
        EXPECT_EQ(texts.ShareVideoFileTitle(), c.title);
        EXPECT_EQ(texts.ShareYouTubeTitle(), c.title);
        EXPECT_EQ(texts.ShareLinkTitle(), c.title);
        EXPECT_EQ(texts.ShareYoutubeMessage(), c.message);
        EXPECT_EQ(texts.ShareDialogMessage(), c.message);
        EXPECT_EQ(texts.ShareLinkMessage(), c.message);
    }
}

TEST_F(SharingListTest, NarrowOrLowWindowsGetThePhoneLayout)
{
    EXPECT_STREQ(SharingList::DeviceTypeFor(false, 449, 800), "phone");
    EXPECT_STREQ(SharingList::DeviceTypeFor(false, 1024, 699), "phone");
    EXPECT_STREQ(SharingList::DeviceTypeFor(true, 1024, 768), "phone");
    EXPECT_STREQ(SharingList::DeviceTypeFor(false, 450, 700), "desktop");
}

} // namespace
} // namespace RecordingTests
