/*
 * Checks ProgressView's two looks and its Finished signal. Reports below 1.0 show the progress
 * text and bar, and a report of 1.0 switches to the completion text. Finished fires for each
 * complete report unless hide-on-complete is turned off. Popup cases show the view through
 * ShowAsPopupAsync, settle so it is laid out, and then click named parts. DeviceTypeFor is checked
 * on its own, with a phone flag, a width and a height.
 */
#include "DialogTestFixture.h"

#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"

#include <gtest/gtest.h>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using Veltrix::XAML::ProgressView;

class ProgressViewTest : public DialogTest {};

// A part counts as shown only when its visibility is exactly Visible.
bool Shown(ProgressView& view, const char* name) { return Element::GetVisibility(view.GetElement<QQuickItem>(name)) == Visibility::Visible; }

TEST_F(ProgressViewTest, Reports_SwitchToTheCompletionLookAndFinishOnEveryOne)
{
    ProgressView view;
    int finished = 0;
    view.Finished.connect([&] { ++finished; });
    view.Report(0.5);
    EXPECT_TRUE(Shown(view, "ProgressTextElement"));
    EXPECT_TRUE(Shown(view, "ProgressBarElement"));
    EXPECT_FALSE(Shown(view, "CompleteTextElement"));
    EXPECT_EQ(finished, 0);
    view.Report(1.0);
    EXPECT_TRUE(Shown(view, "CompleteTextElement"));
    EXPECT_FALSE(Shown(view, "ProgressBarElement"));
    EXPECT_TRUE(view.IsComplete());
    view.Report(1.0);
    // Two reports of 1.0 give two Finished calls, so completion does not fire just once.
    EXPECT_EQ(finished, 2);

    ProgressView quiet;
    // With hide-on-complete off, reaching 1.0 shows the completion text but raises no Finished.
    // Such a notice is closed by a click instead.
    quiet.SetHideOnComplete(false);
    int quietFinished = 0;
    quiet.Finished.connect([&] { ++quietFinished; });
    quiet.Report(0.2);
    quiet.Report(1.0);
    EXPECT_TRUE(Shown(quiet, "CompleteTextElement"));
    EXPECT_EQ(quietFinished, 0);
}

TEST_F(ProgressViewTest, CloseButton_SetsWasClosedAndFinishes)
{
    auto view = std::make_shared<ProgressView>();
    Runtime::Forget(Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(view));
    Settle(300ms);
    UpdateLayout();
    int finished = 0;
    // Connected after the popup is up, so the count holds only what the close button raises.
    view->Finished.connect([&] { ++finished; });
    auto* close = view->GetElement<QQuickItem>("CloseButtonElement");
    Click(close, {close->width() / 2, close->height() / 2});
    EXPECT_TRUE(view->WasClosed());
    EXPECT_EQ(finished, 1);
}

// A notice that stays once complete closes with a click anywhere on it, once; while the
// work runs a click does nothing (only the close button stops the work).
TEST_F(ProgressViewTest, ACompleteNotice_ClosesWithAClickAnywhereOnIt)
{
    auto view = std::make_shared<ProgressView>();
    view->SetHideOnComplete(false);
    view->SetCompleteText("Video saved in ~/Videos/Parlora.");
    Runtime::Forget(Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(view));
    Settle(300ms);
    int finished = 0;
    view->Finished.connect([&] { ++finished; });

    view->Report(0.5);
    UpdateLayout();
    auto* progress = view->GetElement<QQuickItem>("ProgressTextElement");
    // While the work runs, neither a click on the progress text nor one near the view's corner
    // closes it.
    Click(progress, {progress->width() / 2, progress->height() / 2});
    Click(view.get(), {10, 10});
    EXPECT_EQ(finished, 0) << "a click stopped the work";

    view->Report(1.0);
    UpdateLayout();
    auto* complete = view->GetElement<QQuickItem>("CompleteTextElement");
    Click(complete, {complete->width() / 2, complete->height() / 2});
    EXPECT_TRUE(view->WasClosed());
    auto* close = view->GetElement<QQuickItem>("CloseButtonElement");
    // The close button after the completion click adds no second Finished, so the notice closes
    // only once.
    Click(close, {close->width() / 2, close->height() / 2});
    EXPECT_EQ(finished, 1);
}

TEST_F(ProgressViewTest, DeviceType_PhoneAlwaysPhone)
{
    // At the same height, 480 wide is desktop and 400 is phone. The phone flag wins even at 1280.
    EXPECT_STREQ(ProgressView::DeviceTypeFor(false, 480, 800), "desktop");
    EXPECT_STREQ(ProgressView::DeviceTypeFor(false, 400, 800), "phone");
    EXPECT_STREQ(ProgressView::DeviceTypeFor(true, 1280, 800), "phone");
}

TEST_F(ProgressViewTest, Screenshots_HalfWay)
{
    ASSERT_TRUE(UseGeneratedTheme());
    auto view = std::make_shared<ProgressView>();
    view->SetProgressText("Uploading your video...");
    view->Report(0.5);
    Runtime::Forget(Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(view));
    Settle(300ms);
    ShootBothSizes("progress_view", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    // The popup's task waits for the view to finish and holds it until then.
    view->Report(1.0);
    Settle(300ms);
}

} // namespace
} // namespace UiTests
