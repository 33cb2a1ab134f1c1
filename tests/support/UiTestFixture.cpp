#include "tests/support/UiTestFixture.h"

#include "runtime/xaml/ClockAnimationDriver.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/LayoutEvents.h"
#include "runtime/xaml/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <functional>

namespace TestSupport {

namespace {

void PolishTree(QQuickItem* item)
{
    item->ensurePolished();
    for (auto* child : item->childItems())
        PolishTree(child);
}

} // namespace

UiTestFixture::UiTestFixture() = default;
UiTestFixture::~UiTestFixture() = default;

void UiTestFixture::SetUp()
{
    // Software rendering on the GUI thread: no GPU, and no render thread with an
    // animation driver of its own.
    qputenv("QSG_RENDER_LOOP", "basic");
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    m_clock = std::make_shared<Runtime::VirtualClock>();
    m_previousClock = Runtime::Clock::SetCurrent(m_clock);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(DefaultWidth, DefaultHeight);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // Qt keeps the last cursor position for the process and drops a move that does not
    // change it: put the cursor outside the window, so a test's first move is one even
    // when an earlier test left the cursor at the same point.
    QTest::mouseMove(m_window.get(), QPoint(-10, -10));
    m_appWindow = std::make_unique<Runtime::Xaml::Window>(*m_window);
    m_driver = std::make_unique<Runtime::Xaml::ClockAnimationDriver>(m_clock);
}

void UiTestFixture::TearDown()
{
    if (m_appWindow) {
        Runtime::Xaml::Element::ClearChildren(&RootPanel());
        // The panel lets go of removed elements on the event loop's next turn: now,
        // while the window and this test's handlers still exist.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
    if (m_window) {
        // The software scene graph deletes the textures it made for pictures only at the end
        // of a frame once Qt's picture cache lets go of them, never when the window goes:
        // drop the cache (the pictures of the removed elements) and draw one more frame.
        m_window->releaseResources();
        m_window->grabWindow();
    }
    m_driver.reset();
    m_appWindow.reset();
    m_window.reset();
    // A test that gave the app its theme's face leaves the system's to the next.
    Runtime::Xaml::FontFamily::SetApplicationFont({});
    Runtime::Clock::SetCurrent(m_previousClock);
}

Runtime::Xaml::Grid& UiTestFixture::RootPanel() { return m_appWindow->Content(); }

void UiTestFixture::Show(std::shared_ptr<QQuickItem> element)
{
    Runtime::Xaml::Element::AppendChild(&RootPanel(), std::move(element));
    UpdateLayout();
}

void UiTestFixture::UpdateLayout()
{
    // A pass may resize children and so schedule theirs, and the layout events raised
    // after it may change the layout again: walk until nothing moves.
    for (int pass = 0; pass < 4; ++pass) {
        PolishTree(m_window->contentItem());
        Runtime::Xaml::LayoutEvents::RaisePending();
    }
}

void UiTestFixture::Resize(int width, int height)
{
    m_window->resize(width, height);
    // The platform reports the new size through its event queue.
    QCoreApplication::processEvents();
    UpdateLayout();
}

void UiTestFixture::Advance(std::chrono::milliseconds by) { m_clock->Advance(by); }

QPoint UiTestFixture::ScenePoint(const QQuickItem* element, QPointF at) const
{
    return (element ? element->mapToScene(at) : at).toPoint();
}

void UiTestFixture::Press(const QQuickItem* element, QPointF at)
{
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, ScenePoint(element, at));
}

void UiTestFixture::MoveTo(const QQuickItem* element, QPointF at)
{
    QTest::mouseMove(m_window.get(), ScenePoint(element, at));
}

void UiTestFixture::Release(const QQuickItem* element, QPointF at)
{
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, ScenePoint(element, at));
}

void UiTestFixture::Click(const QQuickItem* element, QPointF at)
{
    Press(element, at);
    Release(element, at);
}

QPointingDevice* UiTestFixture::TouchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice();   // registered with Qt for the process
    return device;
}

void UiTestFixture::KeyClick(Qt::Key key) { QTest::keyClick(m_window.get(), key); }

QImage UiTestFixture::Grab()
{
    UpdateLayout();
    return m_window->grabWindow();
}

std::string UiTestFixture::SaveScreenshot(const std::string& name)
{
    const QString folder = qEnvironmentVariable("MIMBLET_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    if (!Grab().save(path))
        ADD_FAILURE() << "Cannot write " << path.toStdString();
    return path.toStdString();
}

} // namespace TestSupport
