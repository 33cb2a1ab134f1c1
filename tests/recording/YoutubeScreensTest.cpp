// The upload form and the link dialog on the generated package: their layouts, the
// title rule, the dialog's share button, and pictures of both (saved when
// MIMBLET_SCREENSHOT_DIR is set).

#include "ScreenSizes.h"

#include "platform/Parlora/Localization/ILocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "recording/Sharing/YoutubeHelper.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Core/AppConfiguration.h"
#include "recording/XAML/ShareLinkDialog.h"
#include "recording/XAML/YouTubeShare.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/UiTestFixture.h"

#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::Parlora::Localization::LocalizationManager;
using Veltrix::XAML::ShareLinkDialog;
using Veltrix::XAML::YouTubeShare;
using Veltrix::XAML::YouTubeShareResult;

// The English texts of the two screens.
class YoutubeScreenTexts : public Veltrix::Parlora::Localization::ILocalizationManager {
public:
    // Looks the key up in the fixed English table and returns the key itself when it is not
    // listed, so "Share" gives "Share" and an unlisted "Foo" gives "Foo". Every result, listed or
    // not, is marked as a valid match.
    Veltrix::Parlora::Localization::StringCandidate GetLocalizedString(std::string_view name) override
    {
        // The transparent std::less<> lets find take the std::string_view key directly, without
        // building a std::string for each lookup.
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"YtFieldTitle", "Title"},
            {"YtFieldDescription", "Description"},
            {"YtFieldDescriptionHint", "Say something about your video"},
            {"RecorderMenuYoutubeUploadButton", "Upload to YouTube"},
            {"RecorderMenuShareLink", "Copy link"},
            {"YtUploadedMessage", "Your video is on YouTube!"},
            {"NoInternetConnection", "No internet connection."},
            {"Share", "Share"}};
        Veltrix::Parlora::Localization::StringCandidate text;
        const auto found = texts.find(name);
        // An unlisted key comes back as its own name, so a lookup of a key the table lacks shows
        // up in the UI as the raw key.
        text.Value = found == texts.end() ? std::string(name) : found->second;
        text.IsValidMatch = true;
        return text;
    }
};

// Gives each test its own temporary app data folder and swaps the master localization manager for
// the English table above.
class YoutubeScreensTest : public TestSupport::UiTestFixture {
protected:
    // The app data folder is set before the base SetUp, so anything the UI fixture creates uses
    // the temporary folder. ASSERT_TRUE stops the test here if that folder could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
        UiTestFixture::SetUp();
        LocalizationManager::SetMasterLocalizationManager(std::make_shared<YoutubeScreenTexts>());
    }
    // Undoes SetUp in reverse order: the localization manager is cleared while the UI fixture
    // still exists, and the data folder is reset only after the fixture is torn down.
    void TearDown() override
    {
        LocalizationManager::SetMasterLocalizationManager(nullptr);
        UiTestFixture::TearDown();
        Runtime::StorageRoots::SetAppDataFolder({});
    }
    // Resizes the window before showing the control, so its first layout already sees the target
    // size. It then advances virtual time by 300 ms so the control has settled before the caller
    // measures it.
    template <typename T>
    std::shared_ptr<T> ShowSized(int width, int height, std::shared_ptr<T> control)
    {
        Resize(width, height);
        control->setOpacity(1.0);
        Show(control);
        Advance(300ms);
        return control;
    }
    // Qt's findChild searches recursively by objectName and returns null when no child has that
    // name.
    QQuickItem* Part(QQuickItem* control, const char* name) { return control->findChild<QQuickItem*>(name); }

    // QTemporaryDir deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir data;
};

// Pins the DeviceType state and the description grid's height for each window size. Width 1000 at
// heights 800 and 1200 both give "desktop" and 175, while 800x560 and 400x480 both give "phone"
// but with heights of 145 and 115.
TEST_F(YoutubeScreensTest, FormLayoutFollowsTheWindow)
{
    struct Case {
        int width;
        int height;
        const char* state;
        double descriptionHeight;
    };
    const Case cases[] = {{1000, 800, "desktop", 175}, {800, 560, "phone", 145}, {1000, 1200, "desktop", 175}, {400, 480, "phone", 115}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto form = ShowSized(c.width, c.height, std::make_shared<YouTubeShare>());
        EXPECT_EQ(form->CurrentState("DeviceType"), c.state);
        EXPECT_DOUBLE_EQ(Part(form.get(), "DescriptionGrid")->height(), c.descriptionHeight);
        // Each form leaves the window before the next size is shown, so only one form is laid out
        // at a time.
        Runtime::Xaml::Element::RemoveFromParent(form.get());
    }
}

TEST_F(YoutubeScreensTest, FormProposesTextsAndNeedsATitle)
{
    auto form = ShowSized(480, 800, std::make_shared<YouTubeShare>());
    // Without share texts from the grid: the fallbacks.
    EXPECT_EQ(form->Title(), "Title");
    EXPECT_EQ(form->Description(), "Say something about your video");
    // Before any button press the result is Unknown.
    EXPECT_EQ(form->ShareResult(), YouTubeShareResult::Unknown);
    int finished = 0;
    // Counts the Finished signals, so the test can prove that a press with an empty title ends
    // nothing.
    form->Finished.connect([&] { ++finished; });

    // Typing the title away dims the button, and pressing it only re-evaluates it.
    auto* title = dynamic_cast<Runtime::Xaml::TextBox*>(Part(form.get(), "TitleInputElement"));
    ASSERT_TRUE(title);
    // Empties the title through the text box itself, as the user would, rather than through the
    // form's setter.
    title->SetText("");
    auto* upload = Part(form.get(), "UploadButton");
    EXPECT_DOUBLE_EQ(upload->opacity(), YouTubeShare::DisabledOpacity);
    // Calling the press handler directly, rather than clicking, shows that the handler itself
    // checks the title. With the title empty it neither finishes the form nor changes the result.
    form->UploadButtonPressed();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(form->ShareResult(), YouTubeShareResult::Unknown);

    // Setting a title through the form restores full opacity, and a click at (20, 20) inside the
    // button then finishes the form once with UploadPressed.
    form->SetTitle("Mine");
    EXPECT_DOUBLE_EQ(upload->opacity(), 1.0);
    Click(upload, {20, 20});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(form->ShareResult(), YouTubeShareResult::UploadPressed);
}

TEST_F(YoutubeScreensTest, LinkDialogSharesOnlyOnlineAndStaysOpen)
{
    // The dialog's services are lambdas over these locals, so the test can switch the network on
    // and off and read back what was shown and shared.
    bool online = false;
    std::vector<std::string> notices;
    std::vector<std::string> shared;
    ShareLinkDialog::Services services;
    services.isOnline = [&] { return online; };
    services.notify = [&](std::string text) -> QCoro::Task<> {
        notices.push_back(text);
        co_return;
    };
    services.shareLink = [&](std::optional<std::string> link, std::optional<std::string> title,
                             std::optional<std::string> message) -> QCoro::Task<bool> {
        shared.push_back(link.value_or("<none>") + "|" + title.value_or("") + "|" + message.value_or(""));
        co_return true;
    };
    auto dialog = std::make_shared<ShareLinkDialog>(services);
    dialog->SetShareTitle("Title");
    dialog->SetShareMessage("See http://watch.example/watch?v=a1");
    int finished = 0;
    dialog->Finished.connect([&] { ++finished; });

    // The first press happens offline: exactly one NoInternetConnection notice is shown and
    // nothing is shared.
    RuntimeTests::Await(dialog->ShareLinkButtonPressed());
    EXPECT_EQ(notices, std::vector<std::string>{LocalizationManager::NoInternetConnection()});
    EXPECT_TRUE(shared.empty());
    online = true;
    RuntimeTests::Await(dialog->ShareLinkButtonPressed());
    EXPECT_EQ(shared, std::vector<std::string>{"<none>|Title|See http://watch.example/watch?v=a1"});
    EXPECT_EQ(finished, 0) << "the dialog stays for another try";
    // Closing the dialog finishes it once, but a share never sets its result, which stays Unknown.
    dialog->CloseButtonPressed();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dialog->Result(), Veltrix::XAML::ShareLinkResult::Unknown);
}

// With the app's theme (the light full-screen background, its input and button pictures,
// the newer design) the labels take the theme's dark text colour.
TEST_F(YoutubeScreensTest, WearsTheAppTheme)
{
    // The theme values are a shared global reference. They are copied here together with the
    // design version and put back at the end, so later tests see the original theme.
    auto& t = Veltrix::UI::Themes::UITheme::Values();
    const auto saved = t;
    const auto savedDesign = Veltrix::Core::AppConfiguration::DesignVersion();
    const auto uri = [](const char* p) { return std::string("ms-appx:///") + p; };
    t.DefaultFullScreenDialogBackgroundUri = uri("Assets/view_background_fullscreen.png");
    t.DefaultCloseButtonUri = uri("Assets/button_close.png");
    t.DefaultButtonBackgroundUri = uri("Assets/button_hd_medium.9.png");
    t.DefaultSingleLineInputBoxBackgroundUri = t.DefaultMultiLineInputBoxBackgroundUri = uri("Assets/inputdark.9.png");
    t.NinePatch65OneLineInputBackgroundUri = uri("Assets/input_single_line_65.9.png");
    t.NinePatch75PrimaryButtonBackgroundUri = uri("Assets/blue_button_75.9.png");
    t.DefaultTextColor = QColor(59, 58, 56);
    t.DefaultLightTextColor = QColor(255, 255, 255);
    // Design version 2 selects the newer design.
    Veltrix::Core::AppConfiguration::SetDesignVersion(2);
    auto form = ShowSized(400, 700, std::make_shared<YouTubeShare>());
    form->SetTitle("My Mimblet video");
    Advance(300ms);
    SaveScreenshot("youtube_form_themed");
    for (const char* name : {"TitleTextElement", "DescriptionTextElement"})
        EXPECT_EQ(dynamic_cast<Runtime::Xaml::TextBlock*>(Part(form.get(), name))->Foreground(), QColor(59, 58, 56)) << name;
    Runtime::Xaml::Element::RemoveFromParent(form.get());
    // This dialog is built without services, because this test only draws it.
    auto dialog = ShowSized(400, 700, std::make_shared<ShareLinkDialog>());
    dialog->SetIconSource(Veltrix::Sharing::YoutubeHelper::IconUri);
    dialog->SetNotificationText("Your video is on YouTube!");
    Advance(300ms);
    SaveScreenshot("youtube_link_themed");
    EXPECT_EQ(dynamic_cast<Runtime::Xaml::TextBlock*>(Part(dialog.get(), "NotificationTextElement"))->Foreground(),
              QColor(59, 58, 56));
    Runtime::Xaml::Element::RemoveFromParent(dialog.get());
    t = saved;
    Veltrix::Core::AppConfiguration::SetDesignVersion(savedDesign);
}

// Maps each named part's bounding rectangle into scene coordinates, rounded to whole pixels. It
// then requires the whole rectangle to lie inside the window at every size in ScreenSizes.
TEST_F(YoutubeScreensTest, FormAndDialogFitTheWindow)
{
    for (const auto& size : ScreenSizes) {
        SCOPED_TRACE(size.name);
        const QRect window(0, 0, size.width, size.height);
        const auto inside = [&](QQuickItem* item) {
            const QRect bounds = item->mapRectToScene(item->boundingRect()).toRect();
            // EXPECT rather than ASSERT, so every part that falls outside is reported, not only
            // the first one.
            EXPECT_TRUE(window.contains(bounds)) << item->objectName().toStdString();
        };
        auto form = ShowSized(size.width, size.height, std::make_shared<YouTubeShare>());
        form->SetTitle("My Mimblet video");
        form->SetDescription("Look what my pet said!");
        Advance(300ms);
        SaveScreenshot(std::string("youtube_form_") + size.name);
        for (const char* name : {"IconElement", "TitleGrid", "DescriptionGrid", "UploadButton", "CloseButton"})
            inside(Part(form.get(), name));
        Runtime::Xaml::Element::RemoveFromParent(form.get());

        auto dialog = ShowSized(size.width, size.height, std::make_shared<ShareLinkDialog>());
        dialog->SetIconSource(Veltrix::Sharing::YoutubeHelper::IconUri);
        dialog->SetNotificationText(LocalizationManager::YtUploadedMessage());
        Advance(300ms);
        SaveScreenshot(std::string("youtube_link_") + size.name);
        for (const char* name : {"IconElement", "NotificationTextElement", "ShareLinkButton", "CloseButton"})
            inside(Part(dialog.get(), name));
        Runtime::Xaml::Element::RemoveFromParent(dialog.get());
    }
}

} // namespace
} // namespace RecordingTests
