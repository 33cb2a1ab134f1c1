#pragma once

#include "network/Mail/IEmailComposer.h"
#include "runtime/tasks/OneShot.h"

#include <QDBusConnection>
#include <QStringList>

#include <functional>
#include <optional>

namespace Veltrix::Gleamnet::Mail {

// The one way the app opens an e-mail: the desktop's e-mail portal on the session bus
// (the files handed over as open descriptors), else xdg-email run with an argument list
// (no shell reads any of the message's texts). Empty texts are left out: xdg-email
// refuses the whole e-mail for an empty "--subject". xdg-email's failure is seen when it
// ends within XdgEmailWaitMs; one still running then has handed the e-mail on.
// UI thread.
class EmailComposer final : public IEmailComposer {
public:
    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* Path = "/org/freedesktop/portal/desktop";
    static constexpr const char* Interface = "org.freedesktop.portal.Email";
    // How long the portal may take to answer before xdg-email is used.
    static constexpr int PortalTimeoutMs = 3000;
    static constexpr int XdgEmailWaitMs = 3000;

    // Runs a program with the arguments: its exit code, -1 when it did not start or
    // crashed, none when it still runs after XdgEmailWaitMs (it is left running).
    using Runner = std::function<QCoro::Task<std::optional<int>>(QString program, QStringList arguments)>;

    explicit EmailComposer(QDBusConnection connection = QDBusConnection::sessionBus(), Runner runner = {});

    QCoro::Task<bool> Compose(EmailMessage message) override;

    // xdg-email's arguments; the recipient, when there is one, comes last.
    static QStringList XdgEmailArguments(const EmailMessage& message);
    // Some program of this desktop takes mailto: addresses (a desktop entry in the XDG
    // applications folders says so); without one no composer can open. Reads every
    // desktop entry: call it off the UI thread.
    static bool HandlerAvailable();

private:
    // Completes with true once the portal has taken the e-mail.
    Runtime::OneShot<bool> AskPortal(const EmailMessage& message);

    QDBusConnection m_connection;
    Runner m_runner;
};

} // namespace Veltrix::Gleamnet::Mail
