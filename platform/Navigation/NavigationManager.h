#pragma once

#include "platform/Navigation/ClosingSignal.h"
#include "platform/Navigation/PageType.h"

#include <QPointer>
#include <QQuickItem>
#include <boost/signals2/signal.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Navigation {

using NavigationManagerBackButtonPressedDelegate = boost::signals2::signal<void(bool& cancel)>;
using NavigationManagerPageDelegate = boost::signals2::signal<void(const PageType& pageType)>;
using NavigationManagerModalViewDelegate = boost::signals2::signal<void(QQuickItem* element)>;
using TransitionArguments = std::map<std::string, std::any>;

// The app's one navigator: its own history of page types, the current page and the
// panel of it that hosts modal views, the stack of modal views (popups, notifications,
// progress and splash views), and the back key, which reaches it from the current
// window: listeners of BackPressed may cancel it, otherwise it closes the top modal
// view or goes back one page; on the first page with nothing open it does nothing (a
// desktop window closes from its title bar), while GoBack there closes the app.
//
// UI thread only, except subscribing to the events, which is safe from any thread.
class NavigationManager {
public:
    NavigationManager() = delete;

    // Called by every page in its constructor once its markup is loaded; `rootPanel`
    // hosts the modal views (null: the page's content when it is a panel). Also takes
    // the back key of the current window.
    template <typename Page>
    static void RegisterPage(Page* page, QQuickItem* rootPanel = nullptr)
    {
        RegisterPage(page, rootPanel, PageType::Of<Page>());
    }
    static void RegisterPage(QQuickItem* page, QQuickItem* rootPanel, const PageType& pageType);

    // Leaves the current page and shows a new page of the type in the window's frame
    // once the UI thread gets to it (it registers itself then). InvalidOperationException
    // while no page is registered.
    template <typename Page>
    static void NavigateTo(std::optional<TransitionArguments> arguments = std::nullopt)
    {
        NavigateTo(PageType::Of<Page>(), std::move(arguments));
    }
    static void NavigateTo(const PageType& pageType, std::optional<TransitionArguments> arguments);

    // The argument of the last NavigateTo under `name`; T's default without one.
    // std::bad_any_cast when it holds another type.
    template <typename T>
    static T GetArgumentByName(const std::string& name)
    {
        const auto& arguments = LastTransitionArguments();
        if (!arguments)
            return T{};
        const auto found = arguments->find(name);
        return found == arguments->end() ? T{} : std::any_cast<T>(found->second);
    }

    // The back step: closes the top modal view (when asked to), else goes back one page,
    // else closes the app; GoBackCalled follows in every case. Going back a page while no
    // page is registered is refused as NavigateTo is, and a refused step (here and in the
    // two below) changes nothing.
    static void GoBack(bool navigateBackFromModalViews = true);
    // Goes back to the latest entry of the type (one page back when it is not in the
    // history); false when there is no page to go back to.
    static bool GoBackToPage(const PageType& pageType);
    // Goes back `pages` pages at once; false when there is no page to go back to.
    static bool GoBackNPages(int pages);

    // Adds the control above everything in the current page's root panel (which keeps it
    // alive) and on top of the modal stack; nothing without a root panel.
    static void ShowAsModal(std::shared_ptr<QQuickItem> control);
    // Removes the control from the modal stack and its panel; with hideChildrenControls
    // every modal view above it too, the top one first. Nothing when it is not modal.
    static void HideModalUserControl(QQuickItem* control, bool hideChildrenControls);
    // Raises ApplicationClosing, then asks the app to exit.
    static void TerminateApplication();

    // What the back key does, as the window's back request runs it.
    static void HandleBackKey();

    static QQuickItem* CurrentPage();
    static const std::vector<PageType>& PageStack();
    static const std::optional<TransitionArguments>& LastTransitionArguments();
    // The top modal view, or null.
    static QQuickItem* RootPopup();

    // How the app is asked to exit (the default quits the application's event loop);
    // returns the previous way. Tests replace it.
    static std::function<void()> SetExitApplication(std::function<void()> exit);
    // Forgets the history, the current page, the modal stack and a close that has begun
    // (tests, between cases).
    static void Reset();

    static inline NavigationManagerBackButtonPressedDelegate BackPressed;
    // Stays raised once the close has begun: a hook connected later runs at once.
    static inline ClosingSignal ApplicationClosing;
    static inline boost::signals2::signal<void()> GoBackCalled;
    static inline NavigationManagerPageDelegate PageEnter;
    static inline NavigationManagerPageDelegate PageExit;
    static inline NavigationManagerModalViewDelegate ModalViewPresented;
    static inline NavigationManagerModalViewDelegate ModalViewDismissed;

private:
    static bool GoBackOver(std::vector<PageType> trimmed);
    static void EnsureCurrentPage();
    static void ExitApplication();
    static void ListenToBackKey();
};

} // namespace Veltrix::Navigation
