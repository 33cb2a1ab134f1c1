#pragma once

#include "tests/support/EndsWithTestProgram.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace TestSupport {

// A private session bus: a dbus-daemon of its own in a temporary folder, stopped with the
// object.
class SessionBus {
public:
    SessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        EndWithTestProgram(m_daemon);
        m_daemon.start(daemon, {"--session", "--nofork", "--address=unix:dir=" + m_dir.path(), "--print-address=1"});
        if (!m_daemon.waitForStarted(5000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    bool Running() const { return !m_address.isEmpty(); }

    // A new connection of its own to the bus.
    QDBusConnection Connect()
    {
        // Named after this bus too: Qt hands out an earlier connection of the same name,
        // which may lead to the bus of an earlier test.
        const QString name = QStringLiteral("session-bus-test-%1-%2").arg(m_address).arg(++m_connections);
        m_names.push_back(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    void DisconnectAll()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_names.clear();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
    std::vector<QString> m_names;
};

} // namespace TestSupport
