#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Gleamnet::Mail {

// An e-mail to hand to the desktop's mail composer.
struct MailData {
    // The one recipient.
    std::string Address;
    std::string Subject;
    // Plain text.
    std::string Body;
    // Full paths of the attachments; none for a mail without attachments.
    std::optional<std::vector<std::string>> AttachmentPaths;
};

} // namespace Veltrix::Gleamnet::Mail
