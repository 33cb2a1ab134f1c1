#pragma once

// The UI fixture with the app's frame on a plain page, so that dialogs and popups can
// be shown as modal views, and helpers to run their tasks and to screenshot them.

#include "UiControlsFixture.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"

#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Grid.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace UiTests {

// A page that is its own root panel for modal views; a soft backdrop for screenshots.
class DialogHostPage : public Runtime::Xaml::Grid {
public:
    DialogHostPage()
    {
        SetBackground(QColor(120, 170, 210));
        Veltrix::Navigation::NavigationManager::RegisterPage(this, this);
    }
};

class DialogTest : public UiControlsTest {
protected:
    void SetUp() override
    {
        UiControlsTest::SetUp();
        Veltrix::Navigation::NavigationManager::Reset();
        Show(m_frame);
        m_frame->Navigate(Veltrix::Navigation::PageType::Of<DialogHostPage>());
        Runtime::RunPendingUiActions();
        // The app's touch switch, recorded: "stop <reason>", "start <reason>".
        Veltrix::UI::GameScreenHost::Calls calls;
        calls.stopTouchProcessing = [this](const std::string& reason) { m_touch.push_back("stop " + reason); };
        calls.startTouchProcessing = [this](const std::string& reason) { m_touch.push_back("start " + reason); };
        Veltrix::UI::GameScreenHost::Install(std::move(calls));
    }
    void TearDown() override
    {
        Veltrix::UI::GameScreenHost::Install({});
        Veltrix::Navigation::NavigationManager::Reset();
        UiControlsTest::TearDown();
    }

    // Lets resumed tasks run, then moves the clock.
    void Settle(std::chrono::milliseconds by)
    {
        Runtime::RunPendingUiActions();
        Advance(by);
        Runtime::RunPendingUiActions();
    }

    // Screenshots at a phone-sized and a desktop-sized window: "<name>_phone", "<name>_desktop".
    template <typename Check>
    void ShootBothSizes(const std::string& name, Check check)
    {
        for (const auto& [suffix, width, height] : {std::tuple{"_phone", 400, 700}, std::tuple{"_desktop", 1280, 800}}) {
            Resize(width, height);
            UpdateLayout();
            Settle(std::chrono::milliseconds(50));
            check(Grab());
            SaveScreenshot(name + suffix);
        }
    }

    std::vector<std::string> m_touch;
    std::shared_ptr<Veltrix::Navigation::Frame> m_frame = std::make_shared<Veltrix::Navigation::Frame>();
};

} // namespace UiTests
