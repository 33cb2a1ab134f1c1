/*
 * Drives a record toggle button. A press starts the Recorder and a pool-thread timer whose ticks
 * are posted to the UI thread, where OnTimerUpdate alternates the recording images and, near the
 * configured length, shows a countdown. Another press, or the countdown running out, stops the
 * recording and shows the sharing list. Ticks carry a generation number so ticks from a stopped
 * timer are dropped. m_inToggle and m_listShown hold presses back during a toggle and while the
 * list is open.
 */
#include "recording/UI/RecordButton.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/VxThreadPoolTimer.h"
#include "recording/Recorder.h"
#include "recording/XAML/SharingList.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/QmlTypes.h"

#include <chrono>
#include <exception>
#include <string>

namespace Veltrix::UI {

using Runtime::Xaml::Element;
using Runtime::Xaml::ImageSource;
using Runtime::Xaml::Visibility;

namespace {

constexpr const char* Tag = "RecordButton";

QPointer<RecordButton>& LastMade()
{
    // The QPointer becomes null when that button is destroyed, so Instance returns null instead of
    // a destroyed button.
    static QPointer<RecordButton> button;   // UI thread only
    return button;
}

void Track(const char* event)
{
    // Without a tracker instance, the event is skipped.
    if (const auto tracker = Parlora::Events::EventTracker::Instance())
        tracker->AddEvent("video-share", event, std::string(), "main");
}

} // namespace

RecordButton::RecordButton(bool startOnRelease, QQuickItem* parent) : ImageButton(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<NinePatchButton>("NinePatchButton");
    LastMade() = this;
    SetDefaultStyleKey("RecordButton");
    SetUsePressedState(false);
    // With startOnRelease the button toggles on Pressed; otherwise it toggles on PressedDown.
    auto& event = startOnRelease ? Pressed : PressedDown;
    event.connect([this](ImageButton*, PressedEventArgs& e) { ToggleRecording(e); });
}

RecordButton::~RecordButton()
{
    // Ticks still queued after destruction are dropped by the QPointer check in StartBlinking's
    // tick.
    if (m_timer)
        m_timer->Stop();
}

RecordButton* RecordButton::Instance() { return LastMade().data(); }

void RecordButton::SetSourceRecordState1(std::string source)
{
    m_sourceRecordState1 = std::move(source);
    // Before the template is applied the part is missing and nothing loads; OnApplyTemplate loads
    // the stored source then.
    LoadStateImage("recorderState1", m_sourceRecordState1);
    emit TimerLookChanged();
}

void RecordButton::SetSourceRecordState2(std::string source)
{
    m_sourceRecordState2 = std::move(source);
    LoadStateImage("recorderState2", m_sourceRecordState2);
    emit TimerLookChanged();
}

void RecordButton::SetTimerMargin(Runtime::Xaml::Thickness margin)
{
    m_timerMargin = margin;
    emit TimerLookChanged();
}

Visibility RecordButton::TimerBackgroundVisibility() const
{
    return m_timerBackgroundVisible ? Visibility::Visible : Visibility::Collapsed;
}

void RecordButton::SetTimerBackgroundVisibility(Visibility visibility)
{
    m_timerBackgroundVisible = visibility == Visibility::Visible;
    emit TimerLookChanged();
}

void RecordButton::OnApplyTemplate()
{
    ImageButton::OnApplyTemplate();
    // A new template has fresh parts, so the timer is hidden and the stored images and button
    // state are applied again.
    SetTimerVisible(false);
    if (auto* text = GetTemplateChild<NinePatchButton>("timerNinePatch"))
        text->SetFontWeight(700);
    LoadStateImage("recorderState1", m_sourceRecordState1);
    LoadStateImage("recorderState2", m_sourceRecordState2);
    SetButtonState(m_state);
}

void RecordButton::LoadStateImage(const char* part, const std::string& source)
{
    QQuickItem* image = GetTemplateChild(part);
    if (!image)
        return;
    // An empty source clears the image instead of setting one.
    if (source.empty())
        ImageSource::Clear(image);
    else
        ImageSource::Set(image, source);
}

void RecordButton::ToggleRecording(PressedEventArgs& e)
{
    // The press is marked handled even when it is ignored.
    e.SetHandled(true);
    // Presses are ignored while PreventDefaults is set, while a toggle is running, and while the
    // sharing list is open.
    if (PreventDefaults || m_inToggle || m_listShown)
        return;
    m_inToggle = true;
    if (Core::Recorder::Instance()->Recording())
        Runtime::Forget(StopRecordingAndShowShareList());
    else
        StartRecording();
    m_inToggle = false;
}

void RecordButton::StartRecording()
{
    const auto recorder = Core::Recorder::Instance();
    if (recorder->Recording())
        return;
    Track("recording-start");
    // Blinking starts before Start, so a failed start goes back to idle through StopBlinking.
    StartBlinking();
    try {
        recorder->Start();
        WinUtils::Log::Logger::InfoT(Tag, "Recording started");
    } catch (const std::exception& e) {
        StopBlinking();
        WinUtils::Log::Logger::ErrorT(Tag, e, "The recording did not start");
    }
}

void RecordButton::StopRecording()
{
    const auto recorder = Core::Recorder::Instance();
    if (recorder->Recording()) {
        Track("recording-stop");
        recorder->Stop();
    }
    // Runs even when not recording, so the button always ends idle.
    StopBlinking();
}

QCoro::Task<> RecordButton::StopRecordingAndShowShareList()
{
    StopRecording();
    // A recording of zero length shows no list and leaves m_listShown false.
    if (Core::Recorder::Instance()->VideoDuration() == 0)
        co_return;
    // The button may be destroyed while the list is open; self guards the reset at the end.
    QPointer<RecordButton> self(this);
    m_listShown = true;
    // Nobody awaits this task: a failure here would be dropped unseen and, skipping the
    // end, leave presses held back for good.
    try {
        GameScreenHost::LeaveGameScreen(SharingListReason);
        co_await XAML::SharingList::ShowAsPopupAsync();
    } catch (const Runtime::OperationCanceledException&) {
        // The app closed while the list was open: it ends as a closed list does.
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT(Tag, e, "The sharing list failed");
    }
    // Runs after every outcome of the list, so the game screen comes back even when the list
    // failed.
    try {
        GameScreenHost::EnterGameScreen(SharingListReason);
        GameScreenHost::RecorderSharingListClosed();
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT(Tag, e, "The game screen did not come back after the sharing list");
    }
    if (self)
        self->m_listShown = false;
}

void RecordButton::StartBlinking()
{
    if (m_timer)
        return;
    m_state = 1;
    // Each new timer gets a new generation, so queued ticks from any earlier timer no longer
    // match.
    const uint64_t generation = ++m_timerGeneration;
    QPointer<RecordButton> self(this);
    // Pool thread: the tick only hops to the UI thread.
    auto tick = [self, generation] {
        Runtime::PostToUiThread([self, generation] {
            if (self)
                self->OnTimerUpdate(generation);
        });
    };
    m_timer = std::make_shared<WinUtils::Utils::VxThreadPoolTimer>(
        Tag, std::chrono::milliseconds(TimerIntervalMilliseconds), std::move(tick), true);
    m_timer->Start();
}

void RecordButton::StopBlinking()
{
    if (m_timer) {
        m_timer->Stop();
        m_timer.reset();
        // Bumped so that a tick already posted before the stop is dropped in OnTimerUpdate.
        ++m_timerGeneration;
    }
    ShowIdle();
}

void RecordButton::ShowIdle()
{
    SetTimerVisible(false);
    m_state = 0;
    SetButtonState(0);
}

// A tick of a stopped timer that was already on its way is dropped, so a stopped button
// never blinks again.
void RecordButton::OnTimerUpdate(uint64_t generation)
{
    Runtime::AssertUiThread();
    if (!m_timer || generation != m_timerGeneration)
        return;
    if (GetTemplateChild("backgroundImage")) {
        // Cycles from 1 up to StateCount - 1 and back to 1: with StateCount 3 the states run 1, 2,
        // 1, 2. It happens only once the template's backgroundImage part exists.
        m_state = m_state + 1 >= StateCount ? 1 : m_state + 1;
        SetButtonState(m_state);
    }
    const int remaining = Core::AppConfiguration::VideoDuration() - Core::Recorder::Instance()->VideoDuration();
    // No countdown is shown until remaining falls under TimerDuration.
    if (remaining >= TimerDuration)
        return;
    SetTimerVisible(true);
    if (auto* text = GetTemplateChild<NinePatchButton>("timerNinePatch"))
        text->SetText(std::to_string(static_cast<int>(remaining / 1000.0)));
    // Once the configured length is passed, the tick stops the recording and opens the list;
    // StopBlinking clears m_timer, so later ticks return early.
    if (remaining < 0)
        Runtime::Forget(StopRecordingAndShowShareList());
}

void RecordButton::SetButtonState(int state)
{
    QQuickItem* idle = GetTemplateChild("backgroundImage");
    QQuickItem* first = GetTemplateChild("recorderState1");
    QQuickItem* second = GetTemplateChild("recorderState2");
    // Before the template is applied the parts are missing and nothing changes; OnApplyTemplate
    // applies m_state later.
    if (!idle || !first || !second)
        return;
    // Any state other than 1 and 2, including 0, shows the idle image.
    Element::SetVisibility(idle, state != 1 && state != 2 ? Visibility::Visible : Visibility::Collapsed);
    Element::SetVisibility(first, state == 1 ? Visibility::Visible : Visibility::Collapsed);
    Element::SetVisibility(second, state == 2 ? Visibility::Visible : Visibility::Collapsed);
}

void RecordButton::SetTimerVisible(bool visible)
{
    if (QQuickItem* timer = GetTemplateChild("timerRootElement"))
        Element::SetVisibility(timer, visible ? Visibility::Visible : Visibility::Collapsed);
}

QString RecordButton::TimerText() const
{
    const auto* text = GetTemplateChild<NinePatchButton>("timerNinePatch");
    // Empty when the timer is hidden or the text part is missing.
    return IsTimerShown() && text ? QString::fromStdString(text->Text()) : QString();
}

bool RecordButton::IsTimerShown() const
{
    QQuickItem* timer = GetTemplateChild("timerRootElement");
    return timer && Element::GetVisibility(timer) == Visibility::Visible;
}

} // namespace Veltrix::UI
