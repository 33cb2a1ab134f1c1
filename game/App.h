#pragma once

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

class QQuickWindow;

namespace Runtime::Xaml {
class Window;
}

namespace Veltrix::Core {
class WindowVisibilityPublisher;
}

namespace Veltrix::Navigation {
class Frame;
}

namespace Veltrix::Mimblet {

// The application object: the framework's start-up steps in their order (constructor),
// then each launch (the first and every later start that hands its arguments over):
// the arguments to the framework, the root frame with the main page in it, the window
// shown and raised. Closing the window takes it off the screen, hides the game (suspend
// hooks), then runs the framework's closing and ends the event loop. UI thread only.
class App {
public:
    static constexpr int MinWidth = 310;
    static constexpr int MinHeight = 500;
    // The longest clip a device short of memory records, in milliseconds.
    static constexpr int LowMemoryVideoDuration = 20000;

    // Runs the start-up steps up to the window's first launch.
    explicit App(Runtime::Xaml::Window& window);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // A launch with the launch-argument string. A later launch reuses the frame and its
    // page and only hands the arguments on.
    QCoro::Task<> OnLaunched(std::string arguments);
    // The markup of the application's styles.
    static constexpr const char* ResourcesMarkup = "ms-appx:///Veltrix/Mimblet/AppResources.xaml";

    Navigation::Frame* RootFrame() const { return m_frame.get(); }

private:
    class CloseFilter;
    void OnClosing();

    Runtime::Xaml::Window& m_window;
    std::shared_ptr<Navigation::Frame> m_frame;
    std::unique_ptr<Core::WindowVisibilityPublisher> m_visibility;
    std::unique_ptr<CloseFilter> m_closeFilter;
    bool m_closing = false;
};

} // namespace Veltrix::Mimblet
