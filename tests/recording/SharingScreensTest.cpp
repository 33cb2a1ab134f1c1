// The sharing list and the share sheet on the generated package, drawn in a phone-sized
// and a desktop-sized window (saved as pictures when MIMBLET_SCREENSHOT_DIR is set).

#include "ScreenSizes.h"

#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Navigation/PageType.h"
#include "platform/WinUtils/Launcher.h"
#include "network/Mail/IEmailComposer.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "recording/Sharing/FolderDialogPicker.h"
#include "recording/Sharing/IFolderPicker.h"
#include "runtime/Exceptions.h"
#include "recording/Sharing/ShareSheetView.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/TextBlock.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QClipboard>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QMimeData>
#include <fstream>
#include "recording/Sharing/ImageSharingProvider.h"
#include "recording/XAML/PostcardControl.h"
#include "recording/XAML/ShareImageList.h"
#include "recording/XAML/SharePostcardControl.h"
#include "recording/XAML/SharingList.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Element.h"
#include "platform/Utils/DisplayPath.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ThreadState.h"
#include "tests/support/DesktopVideosFolder.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>

#include <functional>

#include <csignal>
#include <sys/resource.h>

#include <map>
#include <string>

namespace RecordingTests {
namespace {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Sharing::DataPackage;
using Veltrix::Sharing::ShareSheetView;
using Veltrix::XAML::ShareImageList;
using Veltrix::XAML::SharePostcardControl;
using Veltrix::XAML::SharingList;

// The English texts of the list.
class SharingScreenTexts : public Veltrix::Parlora::Localization::ILocalizationManager {
public:
    Veltrix::Parlora::Localization::StringCandidate GetLocalizedString(std::string_view name) override
    {
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"RecorderMenuShareTo", "Share your video"}, {"RecorderMenuButtonPlay", "Play"},
            {"RecorderMenuButtonGalleryVideo", "Save to Videos"}, {"RecorderMenuButtonGalleryPhotos", "Save picture"}, {"RecorderMenuButtonYoutube", "YouTube"}, {"Share", "Share"},
            {"RecorderMenuVideoNoRoomText", "The disk holding {0} is full."}};
        Veltrix::Parlora::Localization::StringCandidate text;
        const auto found = texts.find(name);
        text.Value = found == texts.end() ? std::string(name) : found->second;
        text.IsValidMatch = true;
        return text;
    }
};

// The desktop's application entries for the test's time: with or without one that takes
// mailto: addresses (the sheet offers e-mail only with one).
class MailHandler {
public:
    explicit MailHandler(bool present)
    {
        const std::string apps = m_folder.path().toStdString() + "/applications";
        std::filesystem::create_directories(apps);
        if (present)
            std::ofstream(apps + "/mail.desktop") << "[Desktop Entry]\nName=Mail\nMimeType=x-scheme-handler/mailto;\n";
    }

private:
    QTemporaryDir m_folder;
    TestSupport::ScopedEnvironment m_home{"XDG_DATA_HOME", m_folder.path().toStdString()};
    TestSupport::ScopedEnvironment m_dirs{"XDG_DATA_DIRS", m_folder.path().toStdString()};
};

class SharingScreensTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
        UiTestFixture::SetUp();
        auto services = SharingList::Services::Default();
        services.shareText = [](std::string, std::string) { return std::nullopt; };
        services.currentAgeGateResult = [] { return 1; };
        services.youtubeUpload = [](std::filesystem::path, std::string, std::string, std::string, std::string) -> QCoro::Task<bool> {
            co_return false;
        };
        SharingList::SetServices(services);
        Veltrix::Parlora::Localization::LocalizationManager::SetMasterLocalizationManager(std::make_shared<SharingScreenTexts>());
    }
    void TearDown() override
    {
        SharingList::SetServices(std::nullopt);
        Veltrix::Parlora::Localization::LocalizationManager::SetMasterLocalizationManager(nullptr);
        UiTestFixture::TearDown();
        Runtime::StorageRoots::SetAppDataFolder({});
    }
    // The element's visible part of the window is not one flat colour.
    static bool HasContent(const QImage& picture, const QRect& area)
    {
        const QRgb first = picture.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); y += 3)
            for (int x = area.left(); x <= area.right(); x += 3)
                if (picture.pixel(x, y) != first)
                    return true;
        return false;
    }
    QRect Bounds(const QQuickItem* item) { return item->mapRectToScene(item->boundingRect()).toRect(); }

    QTemporaryDir data;
};

// From the smallest window the app allows to a wide desktop one, every button of the list
// lies whole inside the window and the title clear of the close button.
TEST_F(SharingScreensTest, SharingListFitsTheWindow)
{
    const WindowSize sizes[] = {{"310x500", 310, 500}, ScreenSizes[0], {"480x720", 480, 720}, ScreenSizes[1], {"2560x1080", 2560, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        auto list = std::make_shared<SharingList>();
        list->findChild<QQuickItem*>("Root")->setOpacity(1.0);
        Show(list);
        Advance(std::chrono::milliseconds(300));
        const QImage picture = Grab();
        SaveScreenshot(std::string("sharing_list_") + size.name);
        const QRect window(0, 0, size.width, size.height);
        for (const char* name : {"TextBlockShareTo", "PlayButton", "GalleryButton", "YoutubeButton", "ShareButton", "CloseButton"}) {
            SCOPED_TRACE(name);
            const QRect bounds = Bounds(list->findChild<QQuickItem*>(name));
            EXPECT_TRUE(window.contains(bounds)) << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
            EXPECT_TRUE(HasContent(picture, bounds.intersected(window)));
        }
        EXPECT_FALSE(Bounds(list->findChild<QQuickItem*>("TextBlockShareTo")).intersects(Bounds(list->findChild<QQuickItem*>("CloseButton"))));
        Element::RemoveFromParent(list.get());
    }
}

// The saving view the list opens, with its generated icon.
TEST_F(SharingScreensTest, SavingViewShowsTheVideosIcon)
{
    Resize(400, 700);
    auto view = std::make_shared<Veltrix::XAML::ProgressView>();
    Runtime::Xaml::Element::SetVisibility(view.get(), Visibility::Visible);
    view->SetCompleteText("Saved to Videos");
    view->SetHideOnComplete(false);
    auto* icon = view->findChild<QQuickItem*>("IconElement");
    Veltrix::UI::Themes::UITheme::AssignImageSource(icon, SharingList::PhotosIconUri);
    view->Report(1.0);
    Show(view);
    Advance(std::chrono::milliseconds(300));
    const QImage picture = Grab();
    SaveScreenshot("sharing_saved_phone");
    EXPECT_TRUE(HasContent(picture, Bounds(icon))) << "the icon was drawn";
    const auto shown = [&](const char* name) {
        return Element::GetVisibility(view->findChild<QQuickItem*>(name)) == Visibility::Visible;
    };
    EXPECT_TRUE(shown("CompleteTextElement")) << "a first report of 1 shows the completion text";
    EXPECT_FALSE(shown("ProgressTextElement"));
}

TEST_F(SharingScreensTest, ShareSheetShowsWhatThePackageOffers)
{
    for (const auto& size : ScreenSizes) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        auto package = std::make_shared<DataPackage>();
        package->Title = "Mimblet";
        package->Description = "Look what my pet said!";
        package->StorageItems = {"/tmp/Mimblet.mp4"};
        const bool phone = std::string(size.name) == "phone";
        const MailHandler mail(!phone);
        if (phone) {
            // The phone picture shows a link share whose file part is gone.
            package->StorageItems.clear();
            package->WebLink = "https://clips.example/v/1";
            package->ItemMissing = true;
        }
        auto sheet = std::make_shared<ShareSheetView>(package);
        sheet->findChild<QQuickItem*>("Root")->setOpacity(1.0);
        Show(sheet);
        const auto shown = [&](const char* name) {
            return Element::GetVisibility(sheet->findChild<QQuickItem*>(name)) == Visibility::Visible;
        };
        // The e-mail button comes when the desktop entries, read on the pool, name a mail program.
        if (!phone)
            ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return shown("EmailButton"); }));
        Advance(std::chrono::milliseconds(300));
        SaveScreenshot(std::string("share_sheet_") + size.name);
        EXPECT_EQ(shown("ShowInFolderButton"), !phone);
        EXPECT_EQ(shown("CopyFileButton"), !phone);
        EXPECT_EQ(shown("CopyLinkButton"), phone);
        EXPECT_EQ(shown("MissingText"), phone);
        EXPECT_EQ(shown("EmailButton"), !phone) << "e-mail only where an e-mail program is";
        const QRect window(0, 0, size.width, size.height);
        EXPECT_TRUE(window.contains(Bounds(sheet->findChild<QQuickItem*>("Panel"))));
        Element::RemoveFromParent(sheet.get());
    }
}

// The sheet of a file share at the window shapes a desktop user meets, every action
// offered: the panel and each button lie inside the window and are drawn.
TEST_F(SharingScreensTest, ShareSheetFitsEveryWindowShape)
{
    const MailHandler mail(true);
    for (const QSize size : {QSize(310, 500), QSize(480, 720), QSize(1280, 800), QSize(2560, 1080)}) {
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
        SCOPED_TRACE(name);
        Resize(size.width(), size.height());
        auto package = std::make_shared<DataPackage>();
        package->Title = "Mimblet";
        package->Description = "Look what my pet said!";
        package->StorageItems = {"/tmp/Mimblet.mp4"};
        auto sheet = std::make_shared<ShareSheetView>(package);
        sheet->findChild<QQuickItem*>("Root")->setOpacity(1.0);
        Show(sheet);
        ASSERT_TRUE(RuntimeTests::PumpUntil(
            [&] { return Element::GetVisibility(sheet->findChild<QQuickItem*>("EmailButton")) == Visibility::Visible; }));
        Advance(std::chrono::milliseconds(300));
        const QImage picture = Grab();
        SaveScreenshot("share_sheet_" + name);
        const QRect window(QPoint(0, 0), size);
        for (const char* part : {"Panel", "TitleText", "SaveCopyButton", "ShowInFolderButton", "CopyFileButton", "EmailButton",
                                 "CloseButton"}) {
            SCOPED_TRACE(part);
            const QRect bounds = Bounds(sheet->findChild<QQuickItem*>(part));
            EXPECT_TRUE(window.contains(bounds)) << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
            EXPECT_TRUE(HasContent(picture, bounds.intersected(window)));
        }
        Element::RemoveFromParent(sheet.get());
    }
}

// The picture share menu over a rendered postcard, and the postcard pager.
TEST_F(SharingScreensTest, PictureListAndPostcardPagerFitTheWindow)
{
    auto menuServices = ShareImageList::Services::Default();
    menuServices.shareText = [](std::string, std::optional<std::string>) { return std::nullopt; };
    menuServices.currentAgeGateResult = [] { return 1; };
    ShareImageList::SetServices(menuServices);
    auto pagerServices = SharePostcardControl::Services::Default();
    pagerServices.shareText = [](std::string, std::optional<std::string>) { return std::nullopt; };
    pagerServices.playSound = [](std::string, float) {};
    SharePostcardControl::SetServices(pagerServices);
    const std::vector<Veltrix::XAML::Postcard> cards = {
        {"ms-appx:///Assets/padding.jpg", "Greetings from Mimblet! Wish you were here.", "", QRectF(0.08, 0.04, 0.84, 0.2)},
        {"ms-appx:///Assets/splash_screen.png", "Happy birthday!", "", QRectF(0.1, 0.75, 0.8, 0.2)}};
    for (const auto& size : ScreenSizes) {
        SCOPED_TRACE(size.name);
        Resize(size.width, size.height);
        const QRect window(0, 0, size.width, size.height);

        auto pager = std::make_shared<SharePostcardControl>();
        pager->SetPostcards(cards);
        Show(pager);
        Advance(std::chrono::milliseconds(300));
        QImage picture = Grab();
        SaveScreenshot(std::string("postcard_pager_") + size.name);
        for (const char* name : {"LeftButton", "RightButton", "ShareButton", "CloseButton", "SlidePanelElement"}) {
            SCOPED_TRACE(name);
            const QRect bounds = Bounds(pager->findChild<QQuickItem*>(name));
            EXPECT_TRUE(window.contains(bounds)) << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
            EXPECT_TRUE(HasContent(picture, bounds.intersected(window)));
        }
        // The greeting being edited, as the pager leaves it three seconds after opening
        pager->CurrentPage()->Focus();
        Advance(std::chrono::milliseconds(300));
        SaveScreenshot(std::string("postcard_editing_") + size.name);
        auto postcard = RuntimeTests::Await(pager->CreatePostcard());
        ASSERT_TRUE(postcard);
        if (const char* folder = std::getenv("MIMBLET_SCREENSHOT_DIR"))
            postcard->save(QString("%1/postcard_rendered_%2.png").arg(folder, size.name));

        auto menu = std::make_shared<ShareImageList>();
        menu->SetSharingProvider(std::make_shared<Veltrix::Sharing::ImageSharingProvider>(postcard));
        RuntimeTests::Await(menu->PreviewShown());
        menu->findChild<QQuickItem*>("Root")->setOpacity(1.0);
        Element::RemoveFromParent(pager.get());
        Show(menu);
        Advance(std::chrono::milliseconds(300));
        picture = Grab();
        SaveScreenshot(std::string("picture_list_") + size.name);
        for (const char* name : {"TextBlockShareTo", "ImagePreviewPlaceholder", "GalleryButton", "ShareButton", "CloseButton"}) {
            SCOPED_TRACE(name);
            const QRect bounds = Bounds(menu->findChild<QQuickItem*>(name));
            EXPECT_TRUE(window.contains(bounds)) << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
            EXPECT_TRUE(HasContent(picture, bounds.intersected(window)));
        }
        Element::RemoveFromParent(menu.get());
    }
    ShareImageList::SetServices(std::nullopt);
    SharePostcardControl::SetServices(std::nullopt);
}

// The first item of type T below `item` in the scene (items, not object children).
template <typename T>
T* FindItem(QQuickItem* item)
{
    if (auto* found = dynamic_cast<T*>(item))
        return found;
    for (QQuickItem* child : item->childItems())
        if (auto* found = FindItem<T>(child))
            return found;
    return nullptr;
}

// A plain page that hosts the sheet as a modal view.
class HostPage : public Runtime::Xaml::Grid {
public:
    HostPage() { Veltrix::Navigation::NavigationManager::RegisterPage(this, this); }
};

// The in-app sheet of a file share, open over a plain page.
class InAppSheetTest : public SharingScreensTest {
protected:
    void SetUp() override
    {
        SharingScreensTest::SetUp();
        Veltrix::Navigation::NavigationManager::Reset();
        frame = std::make_shared<Veltrix::Navigation::Frame>();
        Show(frame);
        frame->Navigate(Veltrix::Navigation::PageType::Of<HostPage>());
        Runtime::RunPendingUiActions();
        clip = std::filesystem::path(data.path().toStdString()) / "clip.mp4";
        std::ofstream(clip) << "clip";
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openSucceeds;
        });
        ShareSheetView::SetEmailComposer(composer);
    }
    void TearDown() override
    {
        ShareSheetView::SetEmailComposer(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::Navigation::NavigationManager::Reset();
        SharingScreensTest::TearDown();
    }
    ShareSheetView* OpenSheet(QCoro::Task<bool>& share)
    {
        share = Veltrix::Sharing::SharingHelper::ShareFile(clip, "Mimblet", "Look");
        Runtime::RunPendingUiActions();
        Advance(std::chrono::milliseconds(300));
        return FindItem<ShareSheetView>(NativeWindow().contentItem());
    }
    bool Ended(QCoro::Task<bool>& share)
    {
        for (int i = 0; i < 20 && !share.isReady(); ++i) {
            Advance(std::chrono::milliseconds(100));
            Runtime::RunPendingUiActions();
        }
        return RuntimeTests::Await(share);
    }

    std::string Status(ShareSheetView* sheet)
    {
        auto* text = sheet->findChild<Runtime::Xaml::TextBlock*>("StatusText");
        return Element::GetVisibility(text) == Visibility::Visible ? text->Text().toStdString() : "";
    }

    // An e-mail composer that takes or refuses what it is given.
    class ScriptedComposer final : public Veltrix::Gleamnet::Mail::IEmailComposer {
    public:
        QCoro::Task<bool> Compose(Veltrix::Gleamnet::Mail::EmailMessage message) override
        {
            messages.push_back(std::move(message));
            co_return takes;
        }
        bool takes = true;
        std::vector<Veltrix::Gleamnet::Mail::EmailMessage> messages;
    };

    std::shared_ptr<Veltrix::Navigation::Frame> frame;
    std::filesystem::path clip;
    std::vector<QUrl> opened;
    bool openSucceeds = true;
    std::shared_ptr<ScriptedComposer> composer = std::make_shared<ScriptedComposer>();
};

// A copy changes nothing on screen: the sheet says "Copied" and stays; its closing ends the share.
TEST_F(InAppSheetTest, CopiesTheFileSaysSoAndItsClosingEndsTheShare)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    Click(sheet->findChild<QQuickItem*>("CopyFileButton"), {20, 20});
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(clip.string()))});
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !Status(sheet).empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(Status(sheet), "Copied");
    EXPECT_EQ(sheet->findChild<Runtime::Xaml::TextBlock*>("StatusText")->Foreground(), QColor(ShareSheetView::StatusColor));
    Advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(share.isReady()) << "the sheet stays open";
    UpdateLayout();
    SaveScreenshot("share_sheet_copied");
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share)) << "the sheet took the data and its closing ended the share";
}

// While the folder is being opened the sheet says so, and its button says what it does.
TEST_F(InAppSheetTest, ShowInFolderSaysItIsOpeningWhileItWaits)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    std::string statusMeanwhile;
    std::string buttonMeanwhile;
    Veltrix::WinUtils::Launcher::SetOpener([&](const QUrl&) {
        statusMeanwhile = Status(sheet);
        buttonMeanwhile = sheet->findChild<Veltrix::UI::NinePatchButton*>("ShowInFolderButton")->Text();
        return true;
    });
    Click(sheet->findChild<QQuickItem*>("ShowInFolderButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
    EXPECT_EQ(statusMeanwhile, "Opening the folder…");
    EXPECT_EQ(buttonMeanwhile, "Opening…");
}

// The sheet fades out after a press: presses meanwhile (a double click) open nothing more.
TEST_F(InAppSheetTest, OnlyTheFirstPressIsTaken)
{
    for (const char* first : {"ShowInFolderButton", "CloseButton"}) {
        SCOPED_TRACE(first);
        opened.clear();
        QCoro::Task<bool> share;
        auto* sheet = OpenSheet(share);
        ASSERT_TRUE(sheet);
        Click(sheet->findChild<QQuickItem*>(first), {20, 20});
        Advance(std::chrono::milliseconds(60));
        Click(sheet->findChild<QQuickItem*>("ShowInFolderButton"), {20, 20});
        EXPECT_TRUE(Ended(share));
        const bool showsFolder = std::string(first) == "ShowInFolderButton";
        EXPECT_EQ(opened.size(), showsFolder ? 1u : 0u);
    }
}

// Show in folder opens the shared file's own folder (no file manager on the test's bus);
// e-mail attaches the shared file.
TEST_F(InAppSheetTest, ShowInFolderAndEmailActOnTheSharedFile)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    Click(sheet->findChild<QQuickItem*>("ShowInFolderButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(clip.parent_path().string()))});

    sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    Click(sheet->findChild<QQuickItem*>("EmailButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
    ASSERT_EQ(composer->messages.size(), 1u);
    EXPECT_EQ(composer->messages[0].Subject, "Mimblet");
    EXPECT_EQ(composer->messages[0].Body, "Look");
    EXPECT_EQ(composer->messages[0].Attachments, std::vector<std::string>{clip.string()});
}

// An action that cannot be done says so in the sheet, in the error colour, and the sheet
// stays open for another try.
TEST_F(InAppSheetTest, AnActionThatCannotBeDoneSaysSoAndTheSheetStays)
{
    struct Case {
        const char* button;
        std::function<void()> breakIt;
        std::string said;
    };
    const Case cases[] = {
        {"ShowInFolderButton", [this] { openSucceeds = false; }, "The folder \"" + clip.parent_path().string() + "\" could not be opened."},
        {"CopyFileButton", [this] { std::filesystem::remove(clip); }, "The file to copy is no longer there."},
        {"EmailButton", [this] { composer->takes = false; }, "No e-mail program could be opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::ofstream(clip) << "clip";
        QCoro::Task<bool> share;
        auto* sheet = OpenSheet(share);
        ASSERT_TRUE(sheet);
        c.breakIt();
        Click(sheet->findChild<QQuickItem*>(c.button), {20, 20});
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !sheet->IsSaving() && !Status(sheet).empty(); }, std::chrono::seconds(5)));
        EXPECT_EQ(Status(sheet), c.said);
        EXPECT_EQ(sheet->findChild<Runtime::Xaml::TextBlock*>("StatusText")->Foreground(), QColor(ShareSheetView::ErrorColor));
        Advance(std::chrono::milliseconds(300));
        EXPECT_FALSE(share.isReady()) << "the sheet stays open";
        EXPECT_FALSE(sheet->IsSaving());
        Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
        EXPECT_TRUE(Ended(share));
        openSucceeds = true;
        composer->takes = true;
    }
}

// A folder chooser that answers what the test scripted.
class ScriptedPicker : public Veltrix::Sharing::IFolderPicker {
public:
    QCoro::Task<std::optional<std::filesystem::path>> PickFolder(std::string title, std::string) override
    {
        titles.push_back(title);
        if (fail)
            throw Runtime::IOException("No chooser here");
        if (unavailable)
            throw Runtime::NotSupportedException("No file-chooser portal");
        if (hold) {
            open = {};
            const auto chosen = open;
            co_return co_await chosen;
        }
        // A copy: QCoro moves from an lvalue given to co_return.
        co_return std::optional<std::filesystem::path>(answer);
    }
    void Cancel() override { cancelled += open.TrySetResult(std::nullopt) ? 1 : 0; }

    std::optional<std::filesystem::path> answer;
    std::vector<std::string> titles;
    // The chooser stays open until cancelled.
    bool hold = false;
    // The chooser fails.
    bool fail = false;
    // No chooser can be shown (the desktop has no portal).
    bool unavailable = false;
    Runtime::OneShot<std::optional<std::filesystem::path>> open;
    int cancelled = 0;
};

class SaveCopyTest : public InAppSheetTest {
protected:
    void SetUp() override
    {
        InAppSheetTest::SetUp();
        ASSERT_TRUE(target.isValid());
        ShareSheetView::SetFolderPicker(picker);
    }
    void TearDown() override
    {
        ShareSheetView::SetFolderPicker(nullptr);
        InAppSheetTest::TearDown();
    }
    // The app's own folder dialog once the sheet has opened it (no portal); null when it
    // did not come.
    static QObject* OwnFolderDialog(ShareSheetView* sheet)
    {
        QObject* dialog = nullptr;
        RuntimeTests::PumpUntil(
            [&] {
                auto* own = dynamic_cast<Veltrix::Sharing::FolderDialogPicker*>(sheet->FolderPicker());
                return (dialog = own ? own->Dialog() : nullptr) != nullptr;
            },
            std::chrono::seconds(5));
        return dialog;
    }
    // The dialogs Qt made for the app's own folder dialog that the window still holds.
    int FolderDialogsLeft()
    {
        int count = 0;
        for (QObject* child : NativeWindow().children())
            count += child->inherits("QQuickFolderDialogImpl") ? 1 : 0;
        return count;
    }
    // Clicks the app's own folder dialog's accept button.
    void ClickSaveHere()
    {
        QQuickItem* button = nullptr;
        for (auto* item : NativeWindow().findChildren<QQuickItem*>())
            if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == "Save here")
                button = item;
        ASSERT_TRUE(button) << "no \"Save here\" button";
        Click(button, {button->width() / 2, button->height() / 2});
    }

    QTemporaryDir target;
    std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
};

TEST_F(SaveCopyTest, SavesCopiesUnderNamesOfTheirOwnAndStaysOpen)
{
    // Given a sheet sharing the clip and a user who picks a folder
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    const std::filesystem::path folder = target.path().toStdString();
    picker->answer = folder;
    // When the copy is saved twice
    RuntimeTests::Await(sheet->SaveCopy());
    UpdateLayout();
    Click(sheet->findChild<QQuickItem*>("SaveCopyButton"), {20, 20});
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return std::filesystem::exists(folder / "clip (2).mp4"); }, std::chrono::seconds(3)));
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !sheet->IsSaving(); }));
    // Then both copies hold the clip, the sheet says where the last went and is still open
    for (const char* name : {"clip.mp4", "clip (2).mp4"}) {
        std::ifstream in(folder / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "clip") << name;
    }
    EXPECT_EQ(Status(sheet), "Saved as \"clip (2).mp4\" in " + folder.string());
    EXPECT_EQ(picker->titles.size(), 2u);
    UpdateLayout();
    SaveScreenshot("share_sheet_saved");
    EXPECT_FALSE(share.isReady()) << "saving leaves the sheet open";
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
}

TEST_F(SaveCopyTest, CancelledOrFailedSavesWriteNothing)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    // The user cancels the chooser: nothing is said or written
    picker->answer.reset();
    RuntimeTests::Await(sheet->SaveCopy());
    EXPECT_EQ(Status(sheet), "");
    // No chooser can be shown: the sheet says so rather than do nothing
    picker->fail = true;
    RuntimeTests::Await(sheet->SaveCopy());
    EXPECT_EQ(Status(sheet), "No folder could be chosen for the copy.");
    EXPECT_FALSE(sheet->IsSaving());
    picker->fail = false;
    // A folder that went away meanwhile: the sheet says so
    const std::filesystem::path gone = std::filesystem::path(target.path().toStdString()) / "gone";
    picker->answer = gone;
    RuntimeTests::Await(sheet->SaveCopy());
    EXPECT_EQ(Status(sheet), "The copy could not be saved in " + gone.string() + ".");
    EXPECT_FALSE(std::filesystem::exists(gone));
    // The clip itself is gone: the copy fails and leaves no file behind
    picker->answer = target.path().toStdString();
    std::filesystem::remove(clip);
    RuntimeTests::Await(sheet->SaveCopy());
    EXPECT_TRUE(std::filesystem::is_empty(target.path().toStdString()));
    EXPECT_FALSE(Status(sheet).empty());
    EXPECT_FALSE(share.isReady());
    // An open sheet's share waits for it and holds it: close it.
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
}

TEST_F(SaveCopyTest, ASheetClosedWhileTheChooserIsOpenClosesTheChooser)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    picker->hold = true;
    Click(sheet->findChild<QQuickItem*>("SaveCopyButton"), {20, 20});
    ASSERT_TRUE(sheet->IsSaving());
    // When the user leaves the sheet with the back key
    bool cancel = false;
    Veltrix::Navigation::NavigationManager::BackPressed(cancel);
    EXPECT_TRUE(Ended(share));
    // Then the chooser goes with it, and nothing is saved
    EXPECT_EQ(picker->cancelled, 1);
    EXPECT_TRUE(std::filesystem::is_empty(target.path().toStdString()));
}

// Without the desktop's chooser the app's own folder dialog opens over the window, in the
// desktop's Videos folder. Its list highlights no subfolder by itself, and "Save here" saves
// into the folder it shows, also with a subfolder the user highlighted and in a folder
// without subfolders (where Qt's dialog was left with no choice at all).
TEST_F(SaveCopyTest, WithoutAPortalTheAppsOwnFolderDialogSavesIntoTheFolderItShows)
{
    const std::filesystem::path shown = target.path().toStdString();
    const TestSupport::DesktopVideosFolder videos(shown);
    struct Case {
        const char* name;
        bool subfolder;
        bool highlight;
        std::filesystem::path savedIn;
    };
    const Case cases[] = {
        {"the folder shown", true, false, shown},
        {"a subfolder the user highlights", true, true, shown},
        {"a folder without subfolders", false, false, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(shown / "Clips");
        std::filesystem::remove(shown / "clip.mp4");
        if (c.subfolder)
            std::filesystem::create_directory(shown / "Clips");
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return FolderDialogsLeft() == 0; })) << "the last case's dialog is still there";
        QCoro::Task<bool> share;
        auto* sheet = OpenSheet(share);
        ASSERT_TRUE(sheet);
        picker->unavailable = true;
        auto save = sheet->SaveCopy();
        QObject* dialog = OwnFolderDialog(sheet);
        ASSERT_TRUE(dialog) << "no folder dialog of the app's own";
        EXPECT_EQ(dialog->property("acceptLabel").toString(), "Save here") << "the dialog saves here, it opens nothing";
        QQuickItem* list = NativeWindow().findChild<QQuickItem*>("folderDialogListView");
        ASSERT_TRUE(list);
        const int rows = c.subfolder ? 1 : 0;
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return list->property("count").toInt() == rows; }, std::chrono::seconds(5)));
        Advance(std::chrono::milliseconds(300));
        UpdateLayout();
        EXPECT_EQ(list->property("currentIndex").toInt(), -1) << "the list highlights a subfolder by itself";
        if (c.highlight) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
            ASSERT_TRUE(row);
            Click(row, {row->width() / 2, row->height() / 2});
            EXPECT_EQ(list->property("currentIndex").toInt(), 0);
        } else if (c.subfolder) {
            SaveScreenshot("share_sheet_folder_dialog");
        }

        ClickSaveHere();

        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return save.isReady(); }, std::chrono::seconds(5))) << "the dialog did not save";
        EXPECT_EQ(Status(sheet), "Saved as \"clip.mp4\" in " + c.savedIn.string());
        EXPECT_EQ(sheet->findChild<Runtime::Xaml::TextBlock*>("StatusText")->Foreground(), QColor(ShareSheetView::StatusColor));
        EXPECT_TRUE(std::filesystem::exists(c.savedIn / "clip.mp4"));
        Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
        EXPECT_TRUE(Ended(share));
    }
}

// Each use of the app's own folder dialog takes away what Qt made for it: however many
// times it opens and closes, the window keeps no more of Qt's dialogs, and the process no
// more of their folder lists' threads, than one.
TEST_F(SaveCopyTest, TheAppsOwnFolderDialog_LeavesNothingBehindUseAfterUse)
{
    const TestSupport::DesktopVideosFolder videos(target.path().toStdString());
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    picker->unavailable = true;
    for (int use = 0; use < 4; ++use) {
        SCOPED_TRACE(use);
        auto save = sheet->SaveCopy();
        ASSERT_TRUE(OwnFolderDialog(sheet)) << "no folder dialog of the app's own";
        Advance(std::chrono::milliseconds(300));
        KeyClick(Qt::Key_Escape);
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return save.isReady(); }, std::chrono::seconds(5)));
    }
    RuntimeTests::PumpUntil([&] { return FolderDialogsLeft() == 0 && TestSupport::ThreadsNamed("FileInfoThread").empty(); },
                            std::chrono::seconds(5));
    EXPECT_LE(FolderDialogsLeft(), 1);
    EXPECT_LE(TestSupport::ThreadsNamed("FileInfoThread").size(), 1u);
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
}

// Esc in the app's own folder dialog closes that dialog alone (nothing is chosen); the
// sheet behind it stays until the next Esc.
TEST_F(SaveCopyTest, EscInTheAppsOwnFolderDialog_ClosesOnlyTheDialog)
{
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    picker->unavailable = true;
    auto save = sheet->SaveCopy();
    ASSERT_TRUE(OwnFolderDialog(sheet)) << "no folder dialog of the app's own";
    Advance(std::chrono::milliseconds(300));

    KeyClick(Qt::Key_Escape);

    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return save.isReady(); }, std::chrono::seconds(5))) << "the dialog is still open";
    EXPECT_TRUE(std::filesystem::is_empty(target.path().toStdString()));
    Advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(share.isReady()) << "the sheet closed with the dialog";
    EXPECT_EQ(FindItem<ShareSheetView>(NativeWindow().contentItem()), sheet);

    KeyClick(Qt::Key_Escape);
    EXPECT_TRUE(Ended(share)) << "the next Esc closes the sheet";
}

// A copy that runs out of room halfway (the file-size limit stands in for a full disk)
// takes its part away again.
TEST_F(SaveCopyTest, ACopyThatRunsOutOfRoomLeavesNoPartBehind)
{
    {
        std::ofstream big(clip, std::ios::binary | std::ios::trunc);
        big << std::string(3 << 20, 'c');
    }
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    picker->answer = target.path().toStdString();
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    RuntimeTests::Await(sheet->SaveCopy());
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_TRUE(std::filesystem::is_empty(target.path().toStdString()));
    EXPECT_EQ(Status(sheet), "The copy could not be saved in " + target.path().toStdString() + ".");
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
}

// A copy into a folder on a disk with no room left says the disk is full and which folder
// it holds, and leaves no part behind; the log has one warning and no stack.
TEST_F(SaveCopyTest, ACopyOntoAFullDisk_SaysTheDiskIsFullAndWhere)
{
    const auto full = TestSupport::FullDisk::FolderOrRunThisTest(std::filesystem::path(target.path().toStdString()) / "full");
    if (!full)
        return;
    QCoro::Task<bool> share;
    auto* sheet = OpenSheet(share);
    ASSERT_TRUE(sheet);
    picker->answer = *full;
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);

    RuntimeTests::Await(sheet->SaveCopy());

    EXPECT_FALSE(std::filesystem::exists(*full / "clip.mp4"));
    EXPECT_EQ(Status(sheet), "The disk holding " + Veltrix::Utils::DisplayPath::Of(*full) + " is full.");
    EXPECT_EQ(sheet->findChild<Runtime::Xaml::TextBlock*>("StatusText")->Foreground(), QColor(ShareSheetView::ErrorColor));
    const auto warnings = log.LinesStartingWith("WARN ");
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    EXPECT_NE(warnings[0].find("no room left on the disk"), std::string::npos) << warnings[0];
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << log.Text();
    Click(sheet->findChild<QQuickItem*>("CloseButton"), {20, 20});
    EXPECT_TRUE(Ended(share));
}

} // namespace
} // namespace RecordingTests
