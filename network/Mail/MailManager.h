#pragma once

#include "network/Mail/IEmailComposer.h"
#include "network/Mail/MailData.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Gleamnet::Mail {

// Hands an e-mail with attachments to the desktop's mail composer. Attaching the live log
// file stops the file logger first, so the file is closed before it is read. An
// attachment that cannot be read is left out and logged; the mail still opens.
// Any thread: the message is built and the composer opened on the UI thread.
class MailManager {
public:
    static constexpr std::string_view Tag = "MailPage";

    MailManager();

    // Network is available (callers send nothing otherwise).
    static bool CanSendEmail();
    // Composes `mail` on the UI thread; returns at once.
    void SendEmail(MailData mail);

    // Builds the message and opens the composer; false when no composer took it. UI thread.
    QCoro::Task<bool> SendEmailNow(const std::string& address, const std::string& subject, const std::string& body,
                      const std::optional<std::vector<std::string>>& attachmentPaths);

    // The composer used; null puts back the desktop's (EmailComposer).
    void SetComposer(std::shared_ptr<IEmailComposer> composer);

private:
    std::shared_ptr<IEmailComposer> Composer() const;
    static QCoro::Task<bool> Compose(std::shared_ptr<IEmailComposer> composer, std::string address, std::string subject, std::string body,
                                             std::optional<std::vector<std::string>> attachmentPaths);

    mutable std::mutex m_mutex;
    std::shared_ptr<IEmailComposer> m_composer;
};

} // namespace Veltrix::Gleamnet::Mail
