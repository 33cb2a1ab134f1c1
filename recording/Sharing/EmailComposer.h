#pragma once

#include "recording/Sharing/DataPackage.h"
#include "runtime/tasks/OneShot.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Sharing {

// Opens a new e-mail holding a share: through the desktop's e-mail portal on the session
// bus (the files handed over as open descriptors), else through xdg-email with an
// argument list (never one shell string). UI thread.
class EmailComposer {
public:
    // What goes into the e-mail.
    struct Content {
        std::optional<std::string> subject;
        std::string body;   // the text, then the link
        std::vector<std::filesystem::path> attachments;

        static Content Of(const DataPackage& package);
    };

    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* Path = "/org/freedesktop/portal/desktop";
    static constexpr const char* Interface = "org.freedesktop.portal.Email";
    // How long the portal may take to answer before xdg-email is used.
    static constexpr int PortalTimeoutMs = 3000;

    // Starts the program with the arguments; false when it did not start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    explicit EmailComposer(QDBusConnection connection = QDBusConnection::sessionBus(), Launcher launcher = {});

    // True when the portal or xdg-email took the e-mail.
    QCoro::Task<bool> Compose(Content content);

    // xdg-email's arguments.
    static QStringList EmailArguments(const Content& content);

private:
    // Completes with true once the portal has taken the e-mail.
    Runtime::OneShot<bool> AskPortal(const Content& content);

    QDBusConnection m_connection;
    Launcher m_launcher;
};

} // namespace Veltrix::Sharing
