/*
 * Turns a MailData into an EmailMessage and hands it to the current IEmailComposer, an
 * EmailComposer unless SetComposer put another in. The composer sits behind a mutex, so it may be
 * swapped from any thread while a send already under way keeps the one it read. SendEmail queues
 * the work on the UI thread and drops its result; SendEmailNow returns the composer's answer to
 * the caller. Both go through Compose, which sorts the attachments.
 */
#include "network/Mail/MailManager.h"

#include "network/Mail/EmailComposer.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"

#include <algorithm>
#include <filesystem>

namespace Veltrix::Gleamnet::Mail {

using WinUtils::Log::FileLogger;
using WinUtils::Log::Logger;

MailManager::MailManager() : m_composer(std::make_shared<EmailComposer>()) {}

// Only the device's network state is asked; it says nothing of whether any mail program exists.
bool MailManager::CanSendEmail() { return WinUtils::DeviceManager::Current()->IsNetworkAvaliable(); }

void MailManager::SetComposer(std::shared_ptr<IEmailComposer> composer)
{
    std::lock_guard lock(m_mutex);
    // Null is replaced at once, so Composer never hands out an empty pointer.
    m_composer = composer ? std::move(composer) : std::make_shared<EmailComposer>();
}

std::shared_ptr<IEmailComposer> MailManager::Composer() const
{
    std::lock_guard lock(m_mutex);
    return m_composer;
}

void MailManager::SendEmail(MailData mail)
{
    // The composer is read here, on the calling thread, and the mail is moved into the lambda,
    // which owns both until it runs on the UI thread.
    WinUtils::DeviceManager::Current()->CallOnUI([composer = Composer(), mail = std::move(mail)] {
        Runtime::Forget(Compose(composer, mail.Address, mail.Subject, mail.Body, mail.AttachmentPaths));
    });
}

QCoro::Task<bool> MailManager::SendEmailNow(const std::string& address, const std::string& subject, const std::string& body,
                                            const std::optional<std::vector<std::string>>& attachmentPaths)
{
    return Compose(Composer(), address, subject, body, attachmentPaths);
}

// Every parameter is taken by value: a coroutine keeps such copies in its own frame, so the
// caller's strings and vector need not outlive the suspension at co_await.
QCoro::Task<bool> MailManager::Compose(std::shared_ptr<IEmailComposer> composer, std::string address, std::string subject, std::string body,
                                       std::optional<std::vector<std::string>> attachmentPaths)
{
    EmailMessage message{std::move(address), std::move(subject), std::move(body), {}};
    if (attachmentPaths) {
        const std::string logName = std::filesystem::path(FileLogger::LogPath()).filename().string();
        for (std::string path : *attachmentPaths) {
            // The live log is matched by its file name anywhere in the path; an empty name is
            // skipped because searching for an empty string matches every path. The logger stops
            // before the existence check, even when that file is then left out.
            if (!logName.empty() && path.find(logName) != std::string::npos)
                FileLogger::Stop();
            // Paths written with either separator name the same file.
            std::replace(path.begin(), path.end(), '\\', '/');
            std::error_code error;
            // The error_code overload does not throw: a missing path, a folder or a path whose
            // status cannot be read all count as not a regular file and are skipped.
            if (!std::filesystem::is_regular_file(path, error)) {
                Logger::WarnT(Tag, "Attachment {0} cannot be read; left out", std::filesystem::path(path).filename().string());
                continue;
            }
            message.Attachments.push_back(std::move(path));
        }
    }
    co_return co_await composer->Compose(std::move(message));
}

} // namespace Veltrix::Gleamnet::Mail
