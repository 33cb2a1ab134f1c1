/*
 * Decides which links from promotion pages open outside the app, launches them, and formats links
 * for logs. ExternalTarget makes the decision, OpenOutside launches, and Logged appears in every
 * log line.
 */
#include "network/Promo/PromoLink.h"

#include "network/Web/WebViewControl.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Gleamnet::Promo {

using WinUtils::Log::Logger;

std::optional<std::string> PromoLink::ExternalTarget(const std::string& uri)
{
    // The "://vxurl" form is tried first, and only its first occurrence is replaced.
    if (const auto marker = uri.find(Marker); marker != std::string::npos)
        return std::string(uri).replace(marker, Marker.size(), "://");
    if (const auto marker = uri.find(HttpMarker); marker != std::string::npos)
        return std::string(uri).replace(marker, HttpMarker.size(), "http://");
    return std::nullopt;
}

bool PromoLink::OpenOutside(std::string_view tag, const std::string& uri)
{
    const auto target = ExternalTarget(uri);
    if (!target) {
        Logger::InfoT(tag, "Link not opened: {0} is not marked to open outside the app (\"{1}\"), and the page loads no other page",
                      Logged(uri), Marker);
        return false;
    }
    Logger::DebugT(tag, "Launching external URI {0}...", Logged(*target));
    // A false return from the launcher is reported as a refusal, and the method returns false.
    if (!WinUtils::Launcher::LaunchUri(*target)) {
        Logger::WarnT(tag, "Link refused, not opened: {0}", Logged(*target));
        return false;
    }
    return true;
}

std::string PromoLink::Logged(const std::string& uri)
{
    std::string logged = Web::WebViewControl::LoggedUri(uri);
    // An empty result from LoggedUri is replaced, so a log line never shows a blank link.
    return logged.empty() ? "(an address that cannot be read)" : logged;
}

} // namespace Veltrix::Gleamnet::Promo
