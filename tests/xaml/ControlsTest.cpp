#include "tests/xaml/XamlTestSupport.h"

#include "runtime/Exceptions.h"
#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ComboBox.h"
#include "runtime/xaml/DeclaredStoryboard.h"
#include "runtime/xaml/DispatcherTimer.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/ScrollViewer.h"
#include "runtime/xaml/TimePicker.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>
#include <utility>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using namespace std::chrono_literals;

// The gallery page: every standard control, found by name.
class Gallery : public UserControl {
public:
    Gallery() : UserControl("Samples/Gallery.qml") {}
};

class ControlsTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        m_previousHandler = Runtime::SetUnhandledExceptionHandler([this](std::exception_ptr) { ++Unhandled; });
        Page = std::make_shared<Gallery>();
        Show(Page);
    }
    void TearDown() override
    {
        Page.reset();
        XamlTest::TearDown();
        Runtime::SetUnhandledExceptionHandler(m_previousHandler);
    }

    static QPointF Centre(const QQuickItem* item) { return {item->width() / 2, item->height() / 2}; }

    void Tap(const QQuickItem* item, QPointF at)
    {
        const QPoint scene = item->mapToScene(at).toPoint();
        QTest::touchEvent(&NativeWindow(), TouchScreen()).press(0, scene, &NativeWindow());
        QTest::touchEvent(&NativeWindow(), TouchScreen()).release(0, scene, &NativeWindow());
    }

    std::shared_ptr<Gallery> Page;
    int Unhandled = 0;

private:
    Runtime::UnhandledExceptionHandler m_previousHandler;
};

// Click by mouse and by touch; a disabled button raises nothing; a throwing handler
// reaches the unhandled-exception entry once.
TEST_F(ControlsTest, Button_ClicksByMouseAndTouch)
{
    auto* button = Page->GetElement<Button>("OkButton");
    int clicks = 0;
    button->Click.connect([&](Button&) { ++clicks; });
    // The routed events reach the button as well, from what it draws.
    int taps = 0;
    button->Tapped.connect([&](Control*, TappedRoutedEventArgs& e) {
        ++taps;
        EXPECT_TRUE(button->isAncestorOf(e.OriginalSource()));
    });

    Click(button, Centre(button));
    EXPECT_EQ(clicks, 1);
    Tap(button, Centre(button));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(taps, 2);

    button->SetEnabled(false);
    Click(button, Centre(button));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(taps, 2);

    button->SetEnabled(true);
    button->Click.connect([](Button&) { throw std::runtime_error("click failed"); });
    Click(button, Centre(button));
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(Unhandled, 1);
}

// A close button that removes its own popup: the button is destroyed by its own Click
// handler, in the middle of the press it is handling, by mouse and by touch.
TEST_F(ControlsTest, Button_DestroyedByItsOwnClick)
{
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        auto button = std::make_shared<Button>();
        button->setSize({120, 48});
        Element::SetHorizontalAlignment(button.get(), Element::Start);
        Element::SetVerticalAlignment(button.get(), Element::Start);
        int clicks = 0;
        button->Click.connect([&clicks](Button& sender) {
            ++clicks;
            Element::RemoveFromParent(&sender);
        });
        QPointer<Button> alive = button.get();
        Show(std::exchange(button, nullptr));
        touch ? Tap(alive, {20, 20}) : Click(alive, {20, 20});
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(alive);
        Click(nullptr, {20, 20});
    }
    EXPECT_EQ(Unhandled, 0);
}

TEST_F(ControlsTest, CheckBox_RaisesCheckedAndUnchecked)
{
    auto* box = Page->GetElement<CheckBox>("MuteBox");
    std::vector<std::string> events;
    box->Checked.connect([&](CheckBox&) { events.push_back("checked"); });
    box->Unchecked.connect([&](CheckBox&) { events.push_back("unchecked"); });

    Click(box, Centre(box));
    EXPECT_TRUE(box->IsChecked());
    Click(box, Centre(box));
    box->SetChecked(true);
    EXPECT_EQ(events, (std::vector<std::string>{"checked", "unchecked", "checked"}));
}

// The list opens on a click; choosing an entry (arrow keys, Enter) selects it and closes
// the list; Esc closes it without a choice. Each closing raises DropDownClosed.
TEST_F(ControlsTest, ComboBox_SelectsAndRaisesDropDownClosed)
{
    auto* combo = Page->GetElement<ComboBox>("LanguageBox");
    EXPECT_EQ(combo->SelectedIndex(), 0);
    std::vector<std::string> events;
    combo->DropDownOpened.connect([&](ComboBox&) { events.push_back("opened"); });
    combo->DropDownClosed.connect([&](ComboBox&) { events.push_back("closed"); });
    combo->SelectionChanged.connect([&](ComboBox& c) { events.push_back("selected " + std::to_string(c.SelectedIndex())); });

    Click(combo, Centre(combo));
    Advance(500ms);
    ASSERT_TRUE(combo->IsDropDownOpen());
    KeyClick(Qt::Key_Down);
    KeyClick(Qt::Key_Down);
    KeyClick(Qt::Key_Return);
    Advance(500ms);
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_EQ(combo->SelectedIndex(), 2);

    Click(combo, Centre(combo));
    Advance(500ms);
    KeyClick(Qt::Key_Escape);
    Advance(500ms);
    EXPECT_EQ(combo->SelectedIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "selected 2", "closed", "opened", "closed"}));
}

// Turning the minute wheel by a drag changes the time once it settles; setting it in code turns the
// wheels and raises TimeChanged with the old and new times.
TEST_F(ControlsTest, TimePicker_WheelsAndCode)
{
    auto* picker = Page->GetElement<TimePicker>("AlarmPicker");
    std::vector<std::pair<int, int>> changes;
    picker->TimeChanged.connect([&](TimePicker&, const TimePickerValueChangedEventArgs& e) {
        changes.emplace_back(static_cast<int>(e.OldTime.count()), static_cast<int>(e.NewTime.count()));
    });

    picker->SetTime(13h + 45min);
    EXPECT_EQ(picker->HourWheel()->property("currentIndex").toInt(), 13);
    EXPECT_EQ(picker->MinuteWheel()->property("currentIndex").toInt(), 45);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(0, 13 * 60 + 45));

    // Drag the minute wheel up by about two entries (a third of its height each).
    auto* wheel = picker->MinuteWheel();
    const QPointF start = Centre(wheel);
    const double entry = wheel->height() / 3;
    Press(wheel, start);
    for (int step = 1; step <= 8; ++step) {
        Advance(16ms);
        MoveTo(wheel, start - QPointF(0, entry * 2 * step / 8));
    }
    Advance(200ms);
    Release(wheel, start - QPointF(0, entry * 2));
    Advance(2s);
    // The wheel flicks on by the speed of the drag: the minutes changed, the hour did not.
    EXPECT_NE(picker->Time(), 13h + 45min);
    EXPECT_EQ(picker->Time().count() / 60, 13);
    EXPECT_EQ(picker->Time().count() % 60, picker->MinuteWheel()->property("currentIndex").toInt());
    EXPECT_EQ(changes.size(), 2u) << testing::PrintToString(changes);

    picker->SetMinuteIncrement(15);
    EXPECT_EQ(picker->Time().count() % 15, 0);
    picker->SetTime(25h);
    EXPECT_EQ(picker->Time(), 23h + 45min);
}

TEST_F(ControlsTest, ProgressRing_TurnsWhileActiveAndShown)
{
    auto* ring = Page->GetElement<ProgressRing>("Busy");
    QObject* turning = nullptr;
    for (QObject* child : ring->Content()->findChildren<QObject*>())
        if (QString(child->metaObject()->className()).contains("Animator"))
            turning = child;
    ASSERT_NE(turning, nullptr);
    EXPECT_TRUE(ring->IsActive());
    EXPECT_TRUE(turning->property("running").toBool());

    // An active ring in a collapsed panel does not turn (the window would draw for nothing)
    // until the panel shows again
    ring->parentItem()->setVisible(false);
    EXPECT_FALSE(turning->property("running").toBool());
    ring->parentItem()->setVisible(true);
    EXPECT_TRUE(turning->property("running").toBool());

    ring->SetActive(false);
    EXPECT_FALSE(ring->Content()->property("running").toBool());
    EXPECT_FALSE(turning->property("running").toBool());
}

// A storyboard of the markup at speed ratio 2: its 400 ms animation takes 200 ms.
// Stop ends a run without Completed; a throwing Completed handler reaches the
// unhandled-exception entry once.
TEST_F(ControlsTest, DeclaredStoryboard_BeginStopCompletedSpeedRatio)
{
    auto* storyboard = Page->FindName<DeclaredStoryboard>("BannerFadeIn");
    ASSERT_NE(storyboard, nullptr);
    auto* banner = Page->GetElement("Banner");
    int completed = 0;
    storyboard->Completed.connect([&] { ++completed; });

    storyboard->Begin();
    Advance(100ms);
    EXPECT_NEAR(banner->opacity(), 0.5, 0.05);
    storyboard->Stop();
    Advance(500ms);
    EXPECT_EQ(completed, 0);
    EXPECT_NEAR(banner->opacity(), 0.5, 0.05);

    storyboard->SetSpeedRatio(4);
    storyboard->SetSpeedRatio(0);   // refused
    EXPECT_EQ(storyboard->SpeedRatio(), 4);
    storyboard->Begin();
    Advance(110ms);
    EXPECT_EQ(banner->opacity(), 1.0);
    EXPECT_EQ(completed, 1);

    storyboard->Completed.connect([] { throw std::runtime_error("completed failed"); });
    storyboard->Begin();
    Advance(200ms);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(Unhandled, 1);
}

// Ticks come every interval of the virtual clock; Stop ends them, a throwing handler
// does not, and a handler may destroy its timer.
TEST_F(ControlsTest, DispatcherTimer_TicksOnTheVirtualClock)
{
    auto timer = std::make_unique<DispatcherTimer>();
    timer->SetInterval(100ms);
    int ticks = 0;
    timer->Tick.connect([&] { ++ticks; });
    timer->Start();
    EXPECT_TRUE(timer->IsEnabled());
    Advance(99ms);
    EXPECT_EQ(ticks, 0);
    Advance(251ms);
    EXPECT_EQ(ticks, 3);

    timer->Stop();
    Advance(1s);
    EXPECT_EQ(ticks, 3);

    auto throwing = timer->Tick.connect([] { throw std::runtime_error("tick failed"); });
    timer->Start();
    Advance(200ms);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(Unhandled, 2);
    throwing.disconnect();

    timer->Tick.connect([&] { timer.reset(); });
    Advance(100ms);
    EXPECT_EQ(timer, nullptr);
    Advance(1s);
    EXPECT_EQ(ticks, 6);
}

// A jump raises one final ViewChanged; a drag raises intermediate ones and a final one
// when the view comes to rest.
TEST_F(ControlsTest, ScrollViewer_ViewChanged)
{
    ScrollViewer viewer(Page->GetElement("Scroller"));
    int intermediate = 0;
    int final = 0;
    viewer.ViewChanged.connect([&](ScrollViewer&, const ScrollViewerViewChangedEventArgs& e) {
        ++(e.IsIntermediate ? intermediate : final);
    });

    viewer.ChangeView(std::nullopt, 100);
    EXPECT_EQ(final, 1);
    EXPECT_EQ(intermediate, 0);

    auto* item = viewer.Item();
    const QPointF start = Centre(item);
    Press(item, start);
    for (int step = 1; step <= 6; ++step) {
        Advance(16ms);
        MoveTo(item, start - QPointF(0, 10.0 * step));
    }
    Advance(300ms);
    Release(item, start - QPointF(0, 60));
    Advance(3s);
    EXPECT_GT(intermediate, 0);
    EXPECT_EQ(final, 2);
    EXPECT_GT(viewer.VerticalOffset(), 100);
}

TEST_F(ControlsTest, ElementFactory_CreatesQtQuickElementsAsSharedPointers)
{
    auto box = ElementFactory::Create("Rectangle");
    box->setProperty("color", QColor("#204080"));
    Element::AppendChild(Page->GetElement("GalleryRoot"), box);
    EXPECT_EQ(box->parentItem(), Page->GetElement("GalleryRoot"));
    EXPECT_EQ(box.use_count(), 2);
    Element::RemoveFromParent(box.get());
    QCoreApplication::processEvents();   // the panel lets go once the event loop turns
    EXPECT_EQ(box.use_count(), 1);

    for (const char* bad : {"", "rectangle", "Rectangle {} Item", "NoSuchType", "QtObject"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ElementFactory::Create(bad), Runtime::InvalidOperationException);
    }
}

} // namespace
} // namespace XamlTests
