#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Promo {

// A link that a news or promotion page asks to open. Only a link in the app's external-link
// form opens outside the app: its first "://vxurl" made "://" ("https://vxurlstore.example/app"
// opens "https://store.example/app", "vx-1234://vxurlpdp/?id=7" opens "vx-1234://pdp/?id=7"),
// or, without one, its first "vxurlhttp://" made "http://". Logs show a link without its
// user, query and fragment, which may carry tokens. Any thread.
class PromoLink {
public:
    static constexpr std::string_view Marker = "://vxurl";
    static constexpr std::string_view HttpMarker = "vxurlhttp://";

    PromoLink() = delete;

    // The address to open outside the app; none for a link not in the external-link form.
    static std::optional<std::string> ExternalTarget(const std::string& uri);

    // Opens a link that left the news pop-up, which loads no page but its own: outside the
    // app when it is in the external-link form (true once the desktop took it; a refusal is
    // a warning). Any other link opens nothing, which is said at info level under `tag`.
    static bool OpenOutside(std::string_view tag, const std::string& uri);

    // The link as logs show it.
    static std::string Logged(const std::string& uri);
};

} // namespace Veltrix::Gleamnet::Promo
