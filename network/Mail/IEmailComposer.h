#pragma once

#include <string>
#include <vector>

namespace Veltrix::Gleamnet::Mail {

// A message ready for the composer: the attachments are existing files.
struct EmailMessage {
    std::string To;
    std::string Subject;
    std::string Body;
    std::vector<std::string> Attachments;
};

// Opens the desktop's mail composer on a message; the user sends it from there.
class IEmailComposer {
public:
    virtual ~IEmailComposer() = default;

    // False when no composer could be started. Returns without waiting for the user.
    virtual bool Compose(const EmailMessage& message) = 0;
};

} // namespace Veltrix::Gleamnet::Mail
