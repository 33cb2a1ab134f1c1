#include "network/Social/WebViewAuthenticationBroker.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "network/Social/WebAuthenticationView.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"

#include <future>
#include <memory>

namespace Veltrix::Gleamnet::Social {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view WebViewAuthenticationBrokerTag = "WebViewAuthenticationBroker";

} // namespace

// Any thread but the UI thread.
std::optional<std::string> WebViewAuthenticationBroker::Authenticate(const std::string& startUri, const std::string& callbackUri)
{
    if (Runtime::IsUiThread()) {
        Logger::ErrorT(WebViewAuthenticationBrokerTag, "The login page cannot be awaited on the UI thread");
        return std::nullopt;
    }
    auto result = std::make_shared<std::promise<std::optional<std::string>>>();
    std::future<std::optional<std::string>> answer = result->get_future();
    const bool posted = Runtime::PostToUiThread([startUri, callbackUri, result] {
        // The view finishes once: from the page, the close button, the back key, or as it goes.
        WebAuthenticationView::Open(
            startUri, callbackUri, [result](std::optional<std::string> address) { result->set_value(std::move(address)); },
            XAML::IPageWebView::Create());
    });
    if (!posted) {
        Logger::ErrorT(WebViewAuthenticationBrokerTag, "No UI thread to show the login page on");
        return std::nullopt;
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The UI thread dropped the action without running it.
        Logger::ErrorT(WebViewAuthenticationBrokerTag, "The login page was never shown");
        return std::nullopt;
    }
}

} // namespace Veltrix::Gleamnet::Social
