// The gallery button on an offscreen window under real mouse input: its address, when it
// shows, and what a press opens.

#include "RecordingUiFixture.h"

#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "recording/UI/VideoGalleryButton.h"
#include "runtime/xaml/Element.h"

#include <QUrl>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::UI::VideoGalleryButton;
using ::testing::ElementsAre;

// Replaces the current device manager for each test, so a test can switch network availability by
// flipping online. SetUp installs it and TearDown removes it.
class NetworkDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool online = true;
    bool IsNetworkAvaliable() override { return online; }
};

// Completes at once, so the popup presenter set in SetUp returns a task that is already finished
// and no test waits on a shown notice.
QCoro::Task<> Shown() { co_return; }

// Writes the stored age-gate result that the button reads when it is made. -1 is the property's
// default, and the visibility cases treat only 1 as passed.
void StoreAgeGate(int32_t result)
{
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<int32_t>("ageGateResult", -1).SetValue(result);
}

class VideoGalleryButtonTest : public RecordingUiTest {
protected:
    // Settings are reset to an adult state past the gate before any button exists. The opener and
    // presenter only record into opened and notices, so a test can check what a press produced
    // without launching anything.
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        ParloraApplicationSettings::ResetProperties();
        ParloraApplicationSettings::SetIsChildMode(false);
        StoreAgeGate(1);
        Veltrix::WinUtils::DeviceManager::SetCurrent(device);
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        Veltrix::XAML::PopupNotification::SetPresenter([this](const std::string& text, int32_t) {
            notices.push_back(text);
            return Shown();
        });
    }
    // The button is released before the hooks it may call are cleared. Settings are reset again so
    // stored values do not carry into the next test.
    void TearDown() override
    {
        button.reset();
        Veltrix::XAML::PopupNotification::SetPresenter(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        ParloraApplicationSettings::ResetProperties();
        RecordingUiTest::TearDown();
    }

    // Pins a 64 by 64 button to the top-left corner, so a click at 10,10 lands inside it. A test
    // that makes a second button first detaches the old one from its parent.
    void Make(const std::string& address)
    {
        button = std::make_shared<VideoGalleryButton>(address);
        button->setWidth(64);
        button->setHeight(64);
        Element::SetHorizontalAlignment(button.get(), Element::Start);
        Element::SetVerticalAlignment(button.get(), Element::Start);
        Show(button);
    }
    bool Visible() const { return Element::GetVisibility(button.get()) == Visibility::Visible; }

    std::shared_ptr<NetworkDevice> device = std::make_shared<NetworkDevice>();
    std::shared_ptr<VideoGalleryButton> button;
    std::vector<std::string> opened;
    std::vector<std::string> notices;
};

TEST_F(VideoGalleryButtonTest, TakesTheGridsAddressWithoutItsMarkerAndKeepsItOverAnEmptyOne)
{
    Make("");
    // With an empty first address there is no link. The grid's address then loses its marker and
    // keeps its query, and a later empty update leaves the last accepted address in place.
    EXPECT_FALSE(button->LinkUri());
    button->UpdateUri("https://vxurlgallery.example/clips?a=b");
    EXPECT_EQ(button->LinkUri(), "https://gallery.example/clips?a=b");
    button->UpdateUri("");
    EXPECT_EQ(button->LinkUri(), "https://gallery.example/clips?a=b");
}

TEST_F(VideoGalleryButtonTest, TakesOnlyAbsoluteWebAddressesFromTheGrid)
{
    Make("https://g.example/a");
    // Each refused value breaks one rule: a non-web scheme, no scheme at all, or a web scheme with
    // no host.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "vx-app://open", "mailto:a@b.example",
                                "gallery.example/clips", "https://", "ftp://g.example/"}) {
        SCOPED_TRACE(refused);
        button->UpdateUri(refused);
        EXPECT_EQ(button->LinkUri(), "https://g.example/a") << "a refused value keeps the last good address";
    }
    // Upper-case HTTP is accepted, and its spelling is kept in the stored link.
    button->UpdateUri("HTTP://vxurlg.example/b");
    EXPECT_EQ(button->LinkUri(), "HTTP://g.example/b");

    // Detaching the first button before Make replaces it leaves only one button on the window when
    // the click lands.
    Element::RemoveFromParent(button.get());
    Make("file:///home");
    EXPECT_FALSE(button->LinkUri());
    EXPECT_FALSE(Visible()) << "a refused first address leaves the button hidden";
    Click(button.get(), {10, 10});
    EXPECT_TRUE(opened.empty());
}

TEST_F(VideoGalleryButtonTest, ShowsOnlyWithAnAddressOutOfChildModeAndPastTheAgeGate)
{
    struct Case {
        const char* address;
        bool childMode;
        int32_t ageGate;
        bool visible;
    };
    // Only the first row meets every condition. Each other row breaks exactly one: an empty
    // address, child mode, a gate result of 0, or the unset -1.
    const Case cases[] = {{"https://g.example/", false, 1, true}, {"", false, 1, false},
                          {"https://g.example/", true, 1, false}, {"https://g.example/", false, 0, false},
                          {"https://g.example/", false, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.childMode ? " child" : "") + " gate " + std::to_string(c.ageGate));
        ParloraApplicationSettings::SetIsChildMode(c.childMode);
        StoreAgeGate(c.ageGate);
        Make(c.address);
        EXPECT_EQ(Visible(), c.visible);
        Element::RemoveFromParent(button.get());
    }
}

TEST_F(VideoGalleryButtonTest, TwoQuickPressesOpenTheAddressOnceAndOfflineNothingOpens)
{
    Make("https://g.example/");
    Click(button.get(), {10, 10});
    // The second press comes 1 ms before LaunchSettleTime has passed since the first, so it is
    // swallowed. One more ms ends that window, and the third press opens again.
    Advance(VideoGalleryButton::LaunchSettleTime - 1ms);
    Click(button.get(), {10, 10});
    EXPECT_THAT(opened, ElementsAre("https://g.example/"));
    Advance(1ms);
    Click(button.get(), {10, 10});
    EXPECT_EQ(opened.size(), 2u) << "opens again once the first opening has settled";

    // Waiting a full settle time means the offline press is not swallowed by the window. The
    // unchanged count therefore comes from the offline check, and the single notice is what is
    // shown instead.
    Advance(VideoGalleryButton::LaunchSettleTime);
    device->online = false;
    Click(button.get(), {10, 10});
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
} // namespace RecordingTests
