/*
 * Opens the desktop's mail composer by starting xdg-email detached, with each part of the message
 * as its own argument.
 */
#include "network/Mail/XdgEmailComposer.h"

#include "platform/WinUtils/Log/Logger.h"

#include <QProcess>
#include <QString>

namespace Veltrix::Gleamnet::Mail {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "XdgEmailComposer";

// The size is passed, so all of the bytes are decoded as UTF-8, embedded NULs included.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QStringList XdgEmailComposer::Arguments(const EmailMessage& message)
{
    // The subject and body are always passed, even when empty; the recipient goes on last.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), Text(message.Subject), QStringLiteral("--body"),
                          Text(message.Body)};
    for (const std::string& attachment : message.Attachments)
        arguments << QStringLiteral("--attach") << Text(attachment);
    arguments << Text(message.To);
    return arguments;
}

bool XdgEmailComposer::Compose(const EmailMessage& message)
{
    // The address is the last argument: one that starts with "-" would be read as an option.
    if (message.To.empty() || message.To.front() == '-') {
        Logger::ErrorT(Tag, "Not a mail address; the composer was not opened");
        return false;
    }
    // startDetached does not wait for the program: true only means that xdg-email started, not
    // that a composer opened.
    if (!QProcess::startDetached(QStringLiteral("xdg-email"), Arguments(message))) {
        Logger::ErrorT(Tag, "The mail composer (xdg-email) could not be started");
        return false;
    }
    return true;
}

} // namespace Veltrix::Gleamnet::Mail
