/*
 * Drives one promotion page through the window's frame. OpenPage navigates to the page type with
 * the address from PageUri, OnFrameNavigated waits until the frame shows that page, and
 * OnPageShown subscribes to the page's clicks, close and unload. OnPageUnloaded drops those
 * subscriptions. Derived controllers supply the address and the opened and closed hooks. The
 * handlers capture a shared pointer to the controller, so it must be owned by a shared_ptr.
 */
#include "network/Promo/PromoPageController.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "network/Promo/PromoLink.h"
#include "network/Promo/PromoPage.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Window.h"

#include <typeindex>

namespace Veltrix::Gleamnet::Promo {

using Navigation::Frame;
using Navigation::NavigationManager;
using WinUtils::Log::Logger;

namespace {

Frame* WindowFrame()
{
    const auto* window = Runtime::Xaml::Window::Current();
    return window ? Frame::Of(*window) : nullptr;
}

} // namespace

PromoPageController::PromoPageController(Texts texts, Navigation::PageType pageType)
    : m_texts(texts), m_pageType(std::move(pageType))
{
}

PromoPageController::~PromoPageController() = default;

bool PromoPageController::IsPage(QQuickItem* item) const
{
    // typeid of a polymorphic item yields its dynamic type, so only exactly the controller's page
    // type matches, not a type derived from it.
    return item && std::type_index(typeid(*item)) == m_pageType.Type();
}

bool PromoPageController::OpenPage()
{
    Runtime::AssertUiThread();
    Logger::InfoT(m_texts.tag, m_texts.opening);
    const auto uri = PageUri();
    if (!uri) {
        Logger::WarnT(m_texts.tag, m_texts.noUri);
        return false;
    }
    // The page is its web view: without one it would be an empty page with a spinning ring.
    if (!XAML::IPageWebView::CanCreate()) {
        Logger::WarnT(m_texts.tag, "No web view can be made: the page is not shown");
        return false;
    }
    Frame* frame = WindowFrame();
    bool navigated = false;
    // Navigation needs both a frame and a current page; otherwise the cannotNavigate warning is
    // logged and the result is false.
    if (frame && NavigationManager::CurrentPage()) {
        // The frame keeps the controller until its page shows, the page while it lives.
        m_frameConnection = frame->Navigated.connect([this, self = weak_from_this().lock()](Frame& sender) { OnFrameNavigated(sender); });
        NavigationManager::NavigateTo(m_pageType, Navigation::TransitionArguments{{PromoPage::UriKey, *uri}});
        navigated = true;
    }
    if (!navigated)
        Logger::WarnT(m_texts.tag, m_texts.cannotNavigate);
    return navigated;
}

void PromoPageController::OnFrameNavigated(Frame& frame)
{
    auto* page = dynamic_cast<PromoPage*>(frame.CurrentPage());
    // A navigation to some other page warns and keeps the connection, so the controller waits for
    // its own page.
    if (!page || !IsPage(page)) {
        Logger::WarnT(m_texts.tag, m_texts.notContentYet);
        return;
    }
    // Disconnecting once the page is found releases the controller reference the frame handler
    // held.
    m_frameConnection.disconnect();
    OnPageShown(*page);
}

void PromoPageController::OnPageShown(PromoPage& page)
{
    Logger::InfoT(m_texts.tag, m_texts.opened);
    // Old subscriptions are dropped first, so a page shown again is not handled twice.
    m_pageConnections.clear();
    const auto self = weak_from_this().lock();
    m_pageConnections.emplace_back(
        page.WebContentClicked.connect([this, self](const std::string& uri) { return OnWebContentClicked(uri); }));
    m_pageConnections.emplace_back(page.Closing.connect([this, self](PromoPage&) { ClosePage(); }));
    m_pageConnections.emplace_back(page.Unloaded.connect([this, self](Runtime::Xaml::Control*) { OnPageUnloaded(); }));
    OnPageOpened();
}

bool PromoPageController::OnWebContentClicked(const std::string& uri)
{
    Logger::VerboseT(m_texts.tag, m_texts.clicked, PromoLink::Logged(uri));
    const auto target = PromoLink::ExternalTarget(uri);
    // False lets the web view open the address as usual.
    if (!target)
        return false;
    Logger::InfoT(m_texts.tag, "Launching external URI {0}...", PromoLink::Logged(*target));
    bool launched = false;
    try {
        launched = WinUtils::Launcher::LaunchUri(*target);
    } catch (const std::exception& e) {
        Logger::WarnT(m_texts.tag, e, "External URI launch failed");
        // A failed launch still answers true, so the web view never loads the marked link itself.
        return true;
    }
    if (!launched) {
        Logger::WarnT(m_texts.tag, "External URI launch unsuccessful");
        return true;
    }
    Logger::VerboseT(m_texts.tag, "External URI launched successfully");
    // Not now: the page's web view is inside its navigation handler, and going back
    // releases it.
    Runtime::PostToUiThread([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->ClosePage();
    });
    return true;
}

void PromoPageController::ClosePage()
{
    Runtime::AssertUiThread();
    Logger::InfoT(m_texts.tag, m_texts.closing);
    Frame* frame = WindowFrame();
    if (!frame || !IsPage(frame->CurrentPage())) {
        Logger::WarnT(m_texts.tag, m_texts.notContent);
        return;
    }
    // Going back needs this page and at least one page below it on the stack.
    if (NavigationManager::PageStack().size() < 2) {
        Logger::WarnT(m_texts.tag, "This frame does not allow going back");
        return;
    }
    NavigationManager::GoBack(false);
}

void PromoPageController::OnPageUnloaded()
{
    Logger::InfoT(m_texts.tag, m_texts.closed);
    // Clearing the connections releases the controller references captured by the page's handlers.
    m_pageConnections.clear();
    OnPageClosed();
}

} // namespace Veltrix::Gleamnet::Promo
