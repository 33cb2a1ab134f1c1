/*
 * Checks that exceptions thrown from event handlers of every kind go to the runtime's
 * unhandled-exception handler, each exactly once, instead of escaping the call that dispatched the
 * event. SetUp installs a handler that records each exception's description, and TearDown restores
 * the previous one. The tests attach handlers built by Thrower and trigger events by mouse, touch,
 * key, resize and animation. They then compare the recorded descriptions and their order.
 */
#include "tests/xaml/XamlTestSupport.h"

#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Storyboard.h"
#include "runtime/xaml/Window.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTest>
#include <gmock/gmock.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;
using ::testing::ElementsAre;

// Every handler is called behind a boundary: what it throws reaches the one
// unhandled-exception entry, once, and never unwinds through Qt's event loop.
class HandlerExceptionTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        m_previous = Runtime::SetUnhandledExceptionHandler(
            [this](std::exception_ptr error) { m_reported.push_back(Runtime::DescribeException(error)); });
        // A 200 x 200 target pinned to the top left, so presses at (50, 50) land on it.
        m_target = std::make_shared<PressTarget>();
        m_target->setSize({200, 200});
        Element::SetHorizontalAlignment(m_target.get(), Element::Start);
        Element::SetVerticalAlignment(m_target.get(), Element::Start);
    }
    void TearDown() override
    {
        Runtime::SetUnhandledExceptionHandler(m_previous);
        XamlTest::TearDown();
    }

    // Args must match the signal's parameters exactly; the thrown message is what each recorded
    // description is compared against.
    template <typename... Args>
    static auto Thrower(const char* what)
    {
        return [what](Args...) { throw std::runtime_error(what); };
    }

    std::vector<std::string> m_reported;
    Runtime::UnhandledExceptionHandler m_previous;
    std::shared_ptr<PressTarget> m_target;
};

TEST_F(HandlerExceptionTest, PointerAndManipulationHandlers_ReachTheEntryOnce)
{
    Show(m_target);
    m_target->SetManipulationMode(ManipulationModes::TranslateX);
    // Connected on the inner content element, whose press handler runs before the control's own
    // PointerPressed on the route.
    Element::Events(m_target->Content()).PointerPressed.connect(Thrower<QQuickItem*, PointerRoutedEventArgs&>("pressed"));
    m_target->Tapped.connect(Thrower<Control*, TappedRoutedEventArgs&>("tapped"));
    m_target->ManipulationCompleted.connect(Thrower<Control*, ManipulationRoutedEventArgs&>("completed"));
    int outerPresses = 0;
    m_target->PointerPressed.connect([&](Control*, PointerRoutedEventArgs&) { ++outerPresses; });

    EXPECT_NO_THROW(Click(m_target.get(), {50, 50}));
    // A touch press and release repeat the same three events, so each appears twice in the record.
    QTest::touchEvent(&NativeWindow(), TouchScreen()).press(1, {50, 50});
    EXPECT_NO_THROW(QTest::touchEvent(&NativeWindow(), TouchScreen()).release(1, {50, 50}));

    EXPECT_THAT(m_reported, ElementsAre("pressed", "tapped", "completed", "pressed", "tapped", "completed"));
    EXPECT_EQ(outerPresses, 0) << "a throwing handler ends its event's route";
}

TEST_F(HandlerExceptionTest, SizeLoadedBackKeyAndCompletionHandlers_ReachTheEntryOnce)
{
    m_target->SizeChanged.connect(Thrower<Control*, SizeChangedEventArgs&>("control size"));
    m_target->Loaded.connect(Thrower<Control*>("loaded"));
    auto& events = Element::Events(m_target->Content());
    events.SizeChanged.connect(Thrower<QQuickItem*, SizeChangedEventArgs&>("element size"));
    // Throws only on its first call, since layout updates recur and the test expects a single
    // report.
    events.LayoutUpdated.connect([&, thrown = false](QQuickItem*) mutable {
        if (!std::exchange(thrown, true))
            throw std::runtime_error("layout updated");
    });
    AppWindow().BackRequested.connect(Thrower<BackRequestedEventArgs&>("back"));
    AppWindow().SizeChanged.connect(Thrower<QSizeF>("window size"));
    Storyboard fade;
    fade.AddDoubleAnimation(m_target.get(), "opacity", 0.0, 1.0, 100ms);
    fade.Completed.connect(Thrower<>("completed"));

    EXPECT_NO_THROW(Show(m_target));
    // Showing fires these three; the control's own SizeChanged is expected only after the explicit
    // resize below.
    EXPECT_THAT(m_reported, ElementsAre("element size", "loaded", "layout updated"));
    m_reported.clear();
    EXPECT_NO_THROW(m_target->setSize({250, 250}));
    EXPECT_NO_THROW(UpdateLayout());
    EXPECT_NO_THROW(KeyClick(Qt::Key_Escape));
    EXPECT_NO_THROW(Resize(300, 600));
    fade.Begin();
    // Advances past the 100 ms fade so Completed fires, then processes pending events before the
    // check.
    Advance(150ms);
    QCoreApplication::processEvents();

    EXPECT_THAT(m_reported, ElementsAre("control size", "element size", "back", "window size", "completed"));
}

} // namespace
} // namespace XamlTests
