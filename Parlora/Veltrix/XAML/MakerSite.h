#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::XAML {

// The maker's web site, which the info menu's footer links and the age gate's privacy
// link point into: configuration (ServiceSettings "MakerSiteUrl"), empty by default, so a
// plain install draws those texts as no links. Any thread.
class MakerSite {
public:
    MakerSite() = delete;

    static constexpr std::string_view Key = "MakerSiteUrl";
    static constexpr std::string_view PrivacyPolicyPath = "/privacy-policy/";

    // The site's address of `path` ("/eula/"), or none when no site is configured.
    static std::optional<std::string> Page(std::string_view path);
};

} // namespace Veltrix::XAML
