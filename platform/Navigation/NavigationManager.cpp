#include "platform/Navigation/NavigationManager.h"

#include "platform/Navigation/Frame.h"
#include "runtime/Exceptions.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/KeyboardFocus.h"
#include "runtime/xaml/Panel.h"
#include "runtime/xaml/Window.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace Veltrix::Navigation {

namespace {

using Runtime::Xaml::Element;

// UI-thread state (the events are the only members other threads touch).
struct State {
    std::optional<TransitionArguments> lastTransitionData;
    std::vector<std::shared_ptr<QQuickItem>> modalViews;   // the last one is the top
    std::vector<PageType> pageStack;                       // the last one is the current page's
    QPointer<QQuickItem> currentPage;
    std::optional<PageType> currentPageType;
    QPointer<QQuickItem> rootPagePanel;
    std::function<void()> exitApplication;
    const Runtime::Xaml::Window* backKeyWindow = nullptr;
    boost::signals2::scoped_connection backKey;
};

State& TheState()
{
    static State state;
    return state;
}

constexpr char NoCurrentPageMessage[] =
    "Navigation manager error. CurrentPage is null! Did you forget to call NavigationManager.RegisterPage(this) in "
    "page constructor after this.InitializeComponent()?";

// The keyboard reaches the top modal view, else the current page (the whole window
// between pages).
void UpdateKeyboardScope()
{
    const State& state = TheState();
    const auto* window = Runtime::Xaml::Window::Current();
    auto* focus = window ? Runtime::Xaml::KeyboardFocus::Of(window->Native()) : nullptr;
    if (focus)
        focus->SetScope(state.modalViews.empty() ? state.currentPage.data() : state.modalViews.back().get());
}

void DropLastPages(std::vector<PageType>& pages, std::size_t count)
{
    pages.erase(pages.end() - static_cast<std::ptrdiff_t>(std::min(count, pages.size())), pages.end());
}

} // namespace

void NavigationManager::RegisterPage(QQuickItem* page, QQuickItem* rootPanel, const PageType& pageType)
{
    Runtime::AssertUiThread();
    State& state = TheState();
    ListenToBackKey();
    state.currentPage = page;
    state.currentPageType = pageType;
    if (rootPanel) {
        state.rootPagePanel = rootPanel;
    } else {
        auto* control = dynamic_cast<Runtime::Xaml::Control*>(page);
        state.rootPagePanel = control ? qobject_cast<Runtime::Xaml::Panel*>(control->Content()) : nullptr;
    }
    state.pageStack.push_back(pageType);
    UpdateKeyboardScope();
    PageEnter(pageType);
}

void NavigationManager::NavigateTo(const PageType& pageType, std::optional<TransitionArguments> arguments)
{
    Runtime::AssertUiThread();
    EnsureCurrentPage();
    State& state = TheState();
    PageExit(state.currentPageType.value_or(pageType));

    state.currentPage = nullptr;
    state.currentPageType.reset();
    state.rootPagePanel = nullptr;
    state.lastTransitionData = std::move(arguments);
    // The views stay in the old page's panel and leave with the page.
    state.modalViews.clear();
    UpdateKeyboardScope();

    const auto* window = Runtime::Xaml::Window::Current();
    QPointer<Frame> frame = window ? Frame::Of(*window) : nullptr;
    if (!frame)
        return;
    Runtime::PostToUiThread([frame, pageType] {
        if (frame)
            frame->Navigate(pageType);
    });
}

void NavigationManager::GoBack(bool navigateBackFromModalViews)
{
    Runtime::AssertUiThread();
    State& state = TheState();
    const bool closeModalView = navigateBackFromModalViews && !state.modalViews.empty();
    const std::size_t pages = state.pageStack.size();
    // A refused step leaves the history and the transition data as they were.
    if (!closeModalView && pages >= 2)
        EnsureCurrentPage();
    state.lastTransitionData.reset();

    if (closeModalView) {
        HideModalUserControl(state.modalViews.back().get(), false);
    } else if (pages >= 2) {
        // The previous page adds its entry again when it registers.
        const PageType previous = state.pageStack[pages - 2];
        DropLastPages(state.pageStack, 2);
        NavigateTo(previous, std::nullopt);
    } else {
        TerminateApplication();
    }
    GoBackCalled();
}

bool NavigationManager::GoBackToPage(const PageType& pageType)
{
    Runtime::AssertUiThread();
    std::vector<PageType> trimmed = TheState().pageStack;
    const auto found = std::find(trimmed.begin(), trimmed.end(), pageType);
    if (found != trimmed.end() && trimmed.end() - found >= 2)
        trimmed.erase(found + 2, trimmed.end());   // leaves the type's entry and one above it
    return GoBackOver(std::move(trimmed));
}

bool NavigationManager::GoBackNPages(int pages)
{
    Runtime::AssertUiThread();
    std::vector<PageType> trimmed = TheState().pageStack;
    const auto target = static_cast<std::ptrdiff_t>(trimmed.size()) - 1 - pages;
    if (pages >= 1 && target >= 0)
        trimmed.erase(trimmed.begin() + target + 1, trimmed.end() - 1);   // the target, then the top
    return GoBackOver(std::move(trimmed));
}

// Takes the trimmed history and steps back one page, or changes nothing when there is no
// page to go back to or the step would be refused.
bool NavigationManager::GoBackOver(std::vector<PageType> trimmed)
{
    if (trimmed.size() < 2)
        return false;
    EnsureCurrentPage();
    TheState().pageStack = std::move(trimmed);
    GoBack(false);
    return true;
}

void NavigationManager::EnsureCurrentPage()
{
    if (!TheState().currentPage)
        throw Runtime::InvalidOperationException(NoCurrentPageMessage);
}

void NavigationManager::ShowAsModal(std::shared_ptr<QQuickItem> control)
{
    Runtime::AssertUiThread();
    State& state = TheState();
    if (!state.rootPagePanel || !control)
        return;
    Element::AppendChild(state.rootPagePanel, control);
    state.modalViews.push_back(control);
    UpdateKeyboardScope();
    ModalViewPresented(control.get());
}

void NavigationManager::HideModalUserControl(QQuickItem* control, bool hideChildrenControls)
{
    Runtime::AssertUiThread();
    auto& views = TheState().modalViews;
    const auto found = std::find_if(views.begin(), views.end(), [control](const auto& view) { return view.get() == control; });
    if (found == views.end())
        return;
    const auto index = static_cast<std::size_t>(found - views.begin());

    const auto dismiss = [&views](std::size_t at) {
        const std::shared_ptr<QQuickItem> view = views[at];   // alive until the listeners ran
        views.erase(views.begin() + static_cast<std::ptrdiff_t>(at));
        Element::RemoveFromParent(view.get());
        UpdateKeyboardScope();
        ModalViewDismissed(view.get());
    };
    if (!hideChildrenControls) {
        dismiss(index);
        return;
    }
    for (std::size_t at = views.size(); at-- > index;)
        if (at < views.size())
            dismiss(at);
}

void NavigationManager::TerminateApplication()
{
    ApplicationClosing();
    ExitApplication();
}

void NavigationManager::HandleBackKey()
{
    Runtime::AssertUiThread();
    bool cancel = false;
    BackPressed(cancel);
    if (cancel)
        return;
    // A desktop window closes from its title bar: the back key closes what is open over
    // the first page, or goes back a page, but never ends the app.
    const State& state = TheState();
    if (state.modalViews.empty() && state.pageStack.size() < 2)
        return;
    GoBack(true);
}

QQuickItem* NavigationManager::CurrentPage()
{
    return TheState().currentPage;
}

const std::vector<PageType>& NavigationManager::PageStack()
{
    return TheState().pageStack;
}

const std::optional<TransitionArguments>& NavigationManager::LastTransitionArguments()
{
    return TheState().lastTransitionData;
}

QQuickItem* NavigationManager::RootPopup()
{
    const auto& views = TheState().modalViews;
    return views.empty() ? nullptr : views.back().get();
}

std::function<void()> NavigationManager::SetExitApplication(std::function<void()> exit)
{
    std::swap(TheState().exitApplication, exit);
    return exit;
}

void NavigationManager::Reset()
{
    State& state = TheState();
    state.lastTransitionData.reset();
    state.modalViews.clear();
    state.pageStack.clear();
    state.currentPage = nullptr;
    state.currentPageType.reset();
    state.rootPagePanel = nullptr;
    state.backKey.disconnect();
    state.backKeyWindow = nullptr;
    ApplicationClosing.Reset();
    UpdateKeyboardScope();
}

void NavigationManager::ExitApplication()
{
    if (const auto& exit = TheState().exitApplication) {
        exit();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// The back request of the current window always reaches the navigation manager, which
// marks it handled: the window never acts on the key itself.
void NavigationManager::ListenToBackKey()
{
    State& state = TheState();
    auto* window = Runtime::Xaml::Window::Current();
    if (!window || (window == state.backKeyWindow && state.backKey.connected()))
        return;
    state.backKeyWindow = window;
    state.backKey = window->BackRequested.connect([](Runtime::Xaml::BackRequestedEventArgs& e) {
        e.Handled = true;
        HandleBackKey();
    });
}

} // namespace Veltrix::Navigation
