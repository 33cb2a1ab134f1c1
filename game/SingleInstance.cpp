#include "game/SingleInstance.h"

#include "platform/WinUtils/Log/Logger.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace Veltrix::Mimblet {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "SingleInstance";
// A launch argument string longer than this is cut: the socket is no bulk channel.
constexpr qint64 MaxArgumentBytes = 64 * 1024;

} // namespace

std::string SingleInstance::DefaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("mimblet.sock")).toStdString();
}

SingleInstance::SingleInstance(std::string socketPath) : m_path(std::move(socketPath)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::HandOverOrListen(const std::string& arguments)
{
    if (TryHandOver(arguments))
        return true;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(m_path);
    if (!m_server->listen(path)) {
        // Nobody answered on it, so the socket is a dead program's leftover.
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            Logger::WarnT(TAG, "Cannot listen on {0}: {1}; later starts will not reach this one", m_path,
                       m_server->errorString().toStdString());
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return false;
}

bool SingleInstance::TryHandOver(const std::string& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(m_path));
    const int timeout = static_cast<int>(HandOverTimeout.count());
    if (!socket.waitForConnected(timeout))
        return false;
    const QByteArray payload = QByteArray::fromStdString(arguments).left(MaxArgumentBytes);
    socket.write(payload);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(timeout)) {
        Logger::WarnT(TAG, "The running instance did not take the launch arguments in time");
        return false;
    }
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> guarded(socket);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [guarded, buffer] {
            if (guarded && buffer->size() < MaxArgumentBytes)
                buffer->append(guarded->readAll().left(MaxArgumentBytes - buffer->size()));
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, guarded, buffer] {
            if (!guarded)
                return;
            buffer->append(guarded->readAll().left(std::max<qint64>(0, MaxArgumentBytes - buffer->size())));
            guarded->deleteLater();
            ArgumentsReceived(buffer->toStdString());
        });
    }
}

} // namespace Veltrix::Mimblet
