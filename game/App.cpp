#include "game/App.h"

#include "game/MainPage.h"

#include "appframework/AppManager.h"
#include "appframework/CrashReports.h"
#include "appframework/WindowVisibilityPublisher.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/MemoryUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/Window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickWindow>

namespace Veltrix::Mimblet {

using Core::AppManager;
using WinUtils::Log::Logger;

namespace {
constexpr std::string_view TAG = "App";
}

// Sees the window's close request before the window acts on it, and turns the desktop's
// quit key (Ctrl+Q) into one.
class App::CloseFilter : public QObject {
public:
    explicit CloseFilter(App& app) : m_app(app) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_app.OnClosing();
        if (event->type() == QEvent::KeyPress && IsQuitKey(static_cast<const QKeyEvent&>(*event))) {
            m_app.m_window.Native().close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsQuitKey(const QKeyEvent& key)
    {
        return key.matches(QKeySequence::Quit) || (key.key() == Qt::Key_Q && key.modifiers() == Qt::ControlModifier);
    }

    App& m_app;
};

App::App(Runtime::Xaml::Window& window) : m_window(window)
{
    if (Utils::MemoryUtils::IsLowMemoryDevice())
        Core::AppConfiguration::SetVideoDuration(LowMemoryVideoDuration);
    AppManager::SetupRelease();
    MainPage::Init();
    AppManager::BeforeAppInit();
    Runtime::Xaml::Style::LoadApplicationResources(ResourcesMarkup);
    m_closeFilter = std::make_unique<CloseFilter>(*this);
    m_window.Native().installEventFilter(m_closeFilter.get());
}

App::~App()
{
    m_window.Native().removeEventFilter(m_closeFilter.get());
}

QCoro::Task<> App::OnLaunched(std::string arguments)
{
    Logger::InfoT(TAG, "Launched with {0} characters of launch arguments", arguments.size());
    AppManager::ParseLaunchArguments(arguments);
    co_await AppManager::AfterAppInit();

    QQuickWindow& native = m_window.Native();
    native.setMinimumSize(QSize(MinWidth, MinHeight));
    if (!m_visibility)
        m_visibility = std::make_unique<Core::WindowVisibilityPublisher>(native);
    if (!m_frame) {
        m_frame = std::make_shared<Navigation::Frame>();
        m_frame->SetBackground(QColor(Qt::black));
        Runtime::Xaml::Element::AppendChild(&m_window.Content(), m_frame);
    }
    if (!m_frame->CurrentPage()) {
        m_frame->Navigate(Navigation::PageType::Of<MainPage>());
        // The page takes its own OnNavigatedTo once the frame shows it.
        if (!dynamic_cast<MainPage*>(m_frame->CurrentPage()))
            throw std::runtime_error("Failed to create initial page");
    }
    // A later start brings the window back from wherever it is: restored when minimised,
    // raised and given the focus.
    native.setWindowStates(native.windowStates() & ~Qt::WindowMinimized);
    native.show();
    native.raise();
    native.requestActivate();
}

void App::OnClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    Logger::InfoT(TAG, "The window closes");
    // The window goes first: what the close does next (the suspend hooks, the wait for
    // background work) takes a while on a loaded machine, and a window left on the screen
    // meanwhile reads as a close that did not happen. Then the game is hidden, as a
    // minimised window would be (suspend hooks), the framework closes and the event loop
    // ends.
    const bool wasVisible = m_window.Visible();
    m_visibility.reset();
    m_window.Native().hide();
    Logger::InfoT(TAG, "The window is hidden");
    if (wasVisible)
        Parlora::Events::EventBus::Instance().FireEvent(Parlora::Events::CommonEvents::ApplicationDeactivated);
    Navigation::NavigationManager::TerminateApplication();
}

} // namespace Veltrix::Mimblet
