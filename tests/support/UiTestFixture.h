#pragma once

// The fixture of every UI test: an offscreen window (software rendering) holding the
// app's root panel, a virtual clock that drives delays, storyboards and QML animations,
// QTest pointer and key input at points of elements, and screenshots.
//
//     class DialogTest : public TestSupport::UiTestFixture {};
//     TEST_F(DialogTest, Fades) { auto dialog = std::make_shared<MyDialog>(); Show(dialog);
//                                 Click(dialog->GetElement("OKButton"), {5, 5}); Advance(300ms); ... }
//
// Screenshots: SaveScreenshot writes <name>.png into $MIMBLET_SCREENSHOT_DIR when it is
// set (and does nothing otherwise).

#include "runtime/clock/VirtualClock.h"

#include <QImage>
#include <QPointF>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

class QPointingDevice;
class QQuickItem;
class QQuickWindow;

namespace Runtime::Xaml {
class ClockAnimationDriver;
class Grid;
class Window;
} // namespace Runtime::Xaml

namespace TestSupport {

class UiTestFixture : public ::testing::Test {
protected:
    static constexpr int DefaultWidth = 480;
    static constexpr int DefaultHeight = 800;

    UiTestFixture();
    ~UiTestFixture() override;
    void SetUp() override;
    void TearDown() override;

    Runtime::VirtualClock& Clock() { return *m_clock; }
    QQuickWindow& NativeWindow() { return *m_window; }
    Runtime::Xaml::Window& AppWindow() { return *m_appWindow; }
    Runtime::Xaml::Grid& RootPanel();

    // Adds an element made in code to the root panel (which keeps it alive) and lays
    // the window out.
    void Show(std::shared_ptr<QQuickItem> element);
    // Runs every pending layout pass now, parents before children.
    void UpdateLayout();
    void Resize(int width, int height);
    // Moves virtual time: timers, delays and animations due on the way run in order.
    void Advance(std::chrono::milliseconds by);

    // Left-button mouse input at a point in `element`'s coordinates.
    void Press(const QQuickItem* element, QPointF at);
    void MoveTo(const QQuickItem* element, QPointF at);
    void Release(const QQuickItem* element, QPointF at);
    void Click(const QQuickItem* element, QPointF at);
    // A touch screen for QTest::touchEvent(&NativeWindow(), TouchScreen()).
    static QPointingDevice* TouchScreen();
    void KeyClick(Qt::Key key);

    QImage Grab();
    // Writes <name>.png into $MIMBLET_SCREENSHOT_DIR; returns the path, or "" when the
    // variable is not set.
    std::string SaveScreenshot(const std::string& name);

private:
    QPoint ScenePoint(const QQuickItem* element, QPointF at) const;

    std::shared_ptr<Runtime::VirtualClock> m_clock;
    std::shared_ptr<Runtime::Clock> m_previousClock;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Runtime::Xaml::Window> m_appWindow;
    std::unique_ptr<Runtime::Xaml::ClockAnimationDriver> m_driver;
};

} // namespace TestSupport
