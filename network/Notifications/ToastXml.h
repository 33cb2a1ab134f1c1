#pragma once

#include "runtime/notifications/IToastNotifier.h"

#include <optional>
#include <string_view>

namespace Veltrix::Gleamnet::Notifications {

// Reads toast XML: <toast launch="..."><visual><binding><text>title</text><text>body</text>
// </binding></visual></toast>. Any thread.
class ToastXml {
public:
    ToastXml() = delete;

    // Title, body and launch text; none when the text is not XML with a "toast" root.
    static std::optional<Runtime::ToastContent> Read(std::string_view xml);
    // The root element's "launch" attribute; none when the text is not XML or the
    // attribute is absent.
    static std::optional<std::string> LaunchAttribute(std::string_view xml);
};

} // namespace Veltrix::Gleamnet::Notifications
