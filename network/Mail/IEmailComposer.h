#pragma once

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace Veltrix::Gleamnet::Mail {

// A message ready for the composer: the attachments are existing files. Empty texts are
// left out of the e-mail.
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

    // Completes with false when no composer took the message; does not wait for the user.
    // UI thread.
    virtual QCoro::Task<bool> Compose(EmailMessage message) = 0;
};

} // namespace Veltrix::Gleamnet::Mail
