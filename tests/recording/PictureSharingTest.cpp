// The picture share menu over a real provider, a temporary Pictures folder and the real
// helper, with fakes for popups, the age gate and the share sheet.

#include "RecordingTestSupport.h"
#include "RecordingUiFixture.h"

#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/WinUtils/Storage/UserFolders.h"
#include "recording/Sharing/ImageSharingProvider.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/XAML/ShareImageList.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/Element.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FullDisk.h"

#include <fstream>
#include <map>

namespace RecordingTests {
namespace {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Sharing::ImageSharingProvider;
using Veltrix::XAML::AgeGateResult;
using Veltrix::XAML::ShareImageList;
namespace fs = std::filesystem;

constexpr auto Passed = static_cast<int32_t>(AgeGateResult::Passed);
constexpr auto Failed = static_cast<int32_t>(AgeGateResult::Failed);
constexpr auto Unknown = static_cast<int32_t>(AgeGateResult::Unknown);

std::shared_ptr<QImage> Picture()
{
    auto picture = std::make_shared<QImage>(120, 80, QImage::Format_ARGB32_Premultiplied);
    picture->fill(QColor(200, 60, 40));
    return picture;
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PictureSharingTest : public RecordingUiTest {
protected:
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        ASSERT_TRUE(pictures.isValid());
        Veltrix::Core::AppConfiguration::SetSharedPhotoFilename("Mimblet");
        Veltrix::Core::AppConfiguration::SetApplicationName("Mimblet App");
        Veltrix::WinUtils::Storage::UserFolders::SetPicturesFolder(PicturesFolder());
        ShareImageList::SetServices(Fakes());
    }
    void TearDown() override
    {
        menu.reset();
        ShareImageList::SetServices(std::nullopt);
        Veltrix::WinUtils::Storage::UserFolders::SetPicturesFolder({});
        Veltrix::Core::AppConfiguration::SetSharedPhotoFilename("photo");
        RecordingUiTest::TearDown();
    }
    fs::path PicturesFolder() const { return pictures.path().toStdString(); }

    ShareImageList::Services Fakes()
    {
        ShareImageList::Services s;
        s.showPopup = [this](std::shared_ptr<QQuickItem> item, int) -> QCoro::Task<bool> {
            // The user reads the view and closes it.
            popups.push_back(item);
            co_return true;
        };
        s.isOnline = [this] { return online; };
        s.notify = [this](std::string text) -> QCoro::Task<> {
            notices.push_back(text);
            co_return;
        };
        s.acquireUserAge = [this]() -> QCoro::Task<int32_t> {
            ++ageAsked;
            co_return ageAnswer;
        };
        s.currentAgeGateResult = [this] { return storedAge; };
        s.offerRating = [this]() -> QCoro::Task<> {
            ++ratingOffers;
            co_return;
        };
        s.shareText = [this](std::string name, std::optional<std::string> id) -> std::optional<std::string> {
            const auto found = shareTexts.find(name + "/" + id.value_or("-"));
            if (found == shareTexts.end())
                return std::nullopt;
            return found->second;
        };
        s.shareFile = [this](fs::path file, std::string title, std::string message) -> QCoro::Task<bool> {
            shared.push_back(file.string() + "|" + title + "|" + message);
            co_return true;
        };
        s.saveToPictures = [](fs::path file, std::string path) {
            return Veltrix::Sharing::SharingHelper::SavePictureToPhotos(std::move(file), std::move(path));
        };
        return s;
    }

    // A menu on screen showing a fresh picture.
    void Open(bool hideAfterSaving = true)
    {
        menu = std::make_shared<ShareImageList>();
        menu->SetHideAfterSavingToGallery(hideAfterSaving);
        finished = 0;
        connection = menu->Finished.connect([this] { ++finished; });
        provider = std::make_shared<ImageSharingProvider>(Picture());
        menu->SetSharingProvider(provider);
        Show(menu);
        RuntimeTests::Await(menu->PreviewShown());
    }
    // The one saving view shown says the save failed.
    void ExpectOneFailedSaveView()
    {
        ASSERT_EQ(popups.size(), 1u);
        auto* view = dynamic_cast<Veltrix::XAML::ProgressView*>(popups[0].get());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->CompleteText(), Veltrix::Parlora::Localization::LocalizationManager::SharingListPostcardSaveFail());
    }
    bool Shown(const char* name)
    {
        return Element::GetVisibility(menu->findChild<QQuickItem*>(name)) == Visibility::Visible;
    }

    QTemporaryDir pictures;
    std::shared_ptr<ShareImageList> menu;
    std::shared_ptr<ImageSharingProvider> provider;
    boost::signals2::scoped_connection connection;
    int finished = 0;
    std::vector<std::shared_ptr<QQuickItem>> popups;
    std::vector<std::string> notices;
    std::vector<std::string> shared;
    std::map<std::string, std::string> shareTexts;
    bool online = true;
    int32_t ageAnswer = Passed;
    int32_t storedAge = Passed;
    int ageAsked = 0;
    int ratingOffers = 0;
};

TEST_F(PictureSharingTest, ProviderWritesThePictureOnceForEveryRequest)
{
    // Given a provider asked twice at once and once more later
    ImageSharingProvider provider(Picture());
    EXPECT_EQ(provider.ContentType(), Veltrix::Sharing::ShareContent::Image);
    EXPECT_FALSE(provider.Result());
    auto first = provider.ProvideContent();
    auto second = provider.ProvideContent();
    const auto a = RuntimeTests::Await(first);
    const auto b = RuntimeTests::Await(second);
    const auto c = RuntimeTests::Await(provider.ProvideContent());
    // Then one JPEG in the local folder answers all three
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(provider.Writes(), 1);
    EXPECT_EQ(a->filename(), "sharedImage.jpg");
    EXPECT_EQ(a->parent_path(), Runtime::StorageRoots::LocalFolder());
    const QImage written(QString::fromStdString(a->string()));
    EXPECT_EQ(written.size(), QSize(120, 80));
    EXPECT_EQ(provider.Result(), a);

    // A picture rendered on a HiDPI screen fills the file, pixel for pixel
    auto sharp = Picture();
    sharp->setDevicePixelRatio(2);
    ImageSharingProvider hiDpi(sharp);
    const auto sharpFile = RuntimeTests::Await(hiDpi.ProvideContent());
    ASSERT_TRUE(sharpFile);
    const QImage sharpWritten(QString::fromStdString(sharpFile->string()));
    EXPECT_EQ(sharpWritten.size(), QSize(120, 80));
    EXPECT_GT(sharpWritten.pixelColor(115, 75).red(), 150);
    EXPECT_LT(sharpWritten.pixelColor(115, 75).blue(), 100) << "the corner is the picture's, not the white behind it";

    // A provider without a picture provides nothing
    ImageSharingProvider empty(nullptr);
    EXPECT_FALSE(RuntimeTests::Await(empty.ProvideContent()));
}

TEST_F(PictureSharingTest, TextsFallBackToTheApplicationName)
{
    Open();
    EXPECT_EQ(menu->ShareTitle(), "Mimblet App");
    EXPECT_EQ(menu->ShareMessage(), "");
    menu.reset();

    shareTexts = {{"image/-", "My pet"}, {"image/MAIL", "Look at this"}};
    Open();
    EXPECT_EQ(menu->ShareTitle(), "My pet");
    EXPECT_EQ(menu->ShareMessage(), "Look at this");
}

TEST_F(PictureSharingTest, TwoSavesStoreTwoPicturesFromOneWrite)
{
    // Given a menu that stays open after saving, as the postcards use it
    Open(false);
    ASSERT_TRUE(provider->Result()) << "the preview wrote the file";
    // When the picture is saved twice
    RuntimeTests::Await(menu->GalleryButtonPressed());
    RuntimeTests::Await(menu->GalleryButtonPressed());
    // Then the Pictures folder holds two equal pictures, the second under a name of its own
    EXPECT_EQ(FileNames(PicturesFolder()), (std::vector<std::string>{"Mimblet (2).jpg", "Mimblet.jpg"}));
    EXPECT_EQ(Bytes(PicturesFolder() / "Mimblet.jpg"), Bytes(*provider->Result()));
    EXPECT_EQ(Bytes(PicturesFolder() / "Mimblet (2).jpg"), Bytes(*provider->Result()));
    EXPECT_EQ(provider->Writes(), 1);
    EXPECT_EQ(finished, 0) << "the menu stayed open";
    EXPECT_FALSE(menu->ActionRunning());
    EXPECT_EQ(ratingOffers, 2);
    ASSERT_EQ(popups.size(), 2u);
    auto* view = dynamic_cast<Veltrix::XAML::ProgressView*>(popups[0].get());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsComplete());
    EXPECT_FALSE(view->HideOnComplete()) << "the user closes the saved view";
}

TEST_F(PictureSharingTest, SavingClosesTheMenuByDefaultAndAFailedSaveSaysSo)
{
    Open();
    RuntimeTests::Await(menu->GalleryButtonPressed());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(menu->ActionRunning()) << "a closing menu takes no more presses";

    // A save that cannot write says so in the view and offers no rating
    menu.reset();
    ratingOffers = 0;
    popups.clear();
    Veltrix::WinUtils::Storage::UserFolders::SetPicturesFolder("/proc/no-pictures-here");
    Open(false);
    RuntimeTests::Await(menu->GalleryButtonPressed());
    ExpectOneFailedSaveView();
    EXPECT_EQ(ratingOffers, 0);
    EXPECT_FALSE(menu->ActionRunning());
}

// A picture saved into a Pictures folder whose disk is full: the view says it was not
// saved, nothing is left there, and the log says why in one warning without a stack, as
// for a clip: a full disk is no fault of the program.
TEST_F(PictureSharingTest, ASaveOntoAFullDisk_IsOneWarning)
{
    const auto full = TestSupport::FullDisk::FolderOrRunThisTest(PicturesFolder() / "full");
    if (!full)
        return;
    // Given a Pictures folder on a disk with no room left
    Veltrix::WinUtils::Storage::UserFolders::SetPicturesFolder(*full);
    const auto before = FileNames(*full);
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
    Open(false);

    // When the picture is saved
    RuntimeTests::Await(menu->GalleryButtonPressed());

    // Then the view says so, nothing was left, and one warning says why
    ExpectOneFailedSaveView();
    EXPECT_EQ(FileNames(*full), before);
    // (The test's package has none of the menu's pictures: those are warnings of their own.)
    int noRoom = 0;
    for (const std::string& line : log.LinesStartingWith("WARN "))
        noRoom += line.find("No space left on device") != std::string::npos;
    EXPECT_EQ(noRoom, 1) << log.Text();
    EXPECT_GE(TestSupport::LineWith(log.LinesStartingWith("WARN "), "The picture was not saved"), 0) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << "a stack:\n" << log.Text();
}

TEST_F(PictureSharingTest, APictureThatCannotBeWrittenLeavesTheMenuUsable)
{
    // Given a local folder that is a file, so the picture cannot be written
    const fs::path local = Runtime::StorageRoots::LocalFolder();
    fs::remove_all(local);
    std::ofstream(local) << "not a folder";
    Open(false);
    EXPECT_FALSE(provider->Result());
    // Then both buttons fail without locking the menu
    RuntimeTests::Await(menu->GalleryButtonPressed());
    EXPECT_FALSE(menu->ActionRunning());
    RuntimeTests::Await(menu->ShareButtonPressed());
    EXPECT_FALSE(menu->ActionRunning());
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(fs::is_empty(PicturesFolder()));
    fs::remove(local);
}

TEST_F(PictureSharingTest, ClosingDeletesTheSharedPicture)
{
    Open();
    const fs::path file = *provider->Result();
    ASSERT_TRUE(fs::exists(file));
    RuntimeTests::Await(menu->CloseButtonPressed());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(finished, 1);

    // A menu without a provider deletes nothing
    ShareImageList bare;
    EXPECT_FALSE(RuntimeTests::Await(bare.CleanUp()));
}

TEST_F(PictureSharingTest, ShareGoesThroughConnectionAndAgeChecks)
{
    struct Case {
        const char* name;
        bool online;
        int32_t stored;
        int32_t answer;
        bool shareShownAtStart;
        bool shares;
        bool shareShownAfter;
    };
    const Case cases[] = {
        {"offline", false, Passed, Passed, true, false, true},
        {"unknown, then passed", true, Unknown, Passed, true, true, true},
        {"unknown, then failed", true, Unknown, Failed, true, false, false},
        {"failed before", true, Failed, Failed, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        online = c.online;
        storedAge = c.stored;
        ageAnswer = c.answer;
        shared.clear();
        notices.clear();
        Open();
        EXPECT_EQ(Shown("ShareButton"), c.shareShownAtStart);
        storedAge = c.answer;
        RuntimeTests::Await(menu->ShareButtonPressed());
        EXPECT_EQ(shared.size(), c.shares ? 1u : 0u);
        if (c.shares) {
            EXPECT_EQ(shared[0], provider->Result()->string() + "|Mimblet App|");
        }
        EXPECT_EQ(notices.size(), c.online ? 0u : 1u);
        EXPECT_EQ(Shown("ShareButton"), c.shareShownAfter);
        EXPECT_FALSE(menu->ActionRunning()) << "the menu stays open for another try";
        EXPECT_EQ(finished, 0);
        menu.reset();
    }
}

} // namespace
} // namespace RecordingTests
