#include "game/SingleInstance.h"

#include "platform/WinUtils/Log/Logger.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace Veltrix::Mimblet {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "SingleInstance";
// A launch argument string longer than this is cut: the socket is no bulk channel.
constexpr qint64 MaxArgumentBytes = 64 * 1024;
// An activation token is a short opaque text; anything longer is cut.
constexpr qint64 MaxTokenBytes = 1024;
constexpr qint64 MaxPayloadBytes = MaxArgumentBytes + 1 + MaxTokenBytes;

} // namespace

std::string SingleInstance::DefaultSocketPath()
{
    // Qt takes $XDG_RUNTIME_DIR only when it is the user's own folder that no one else
    // may enter (else a private one in /tmp): another user must not be able to put a
    // socket or lock of their own where a start looks.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("mimblet.sock")).toStdString();
}

SingleInstance::SingleInstance(std::string socketPath)
    : m_path(std::move(socketPath)), m_lock(QString::fromStdString(m_path) + QStringLiteral(".lock"))
{
    // Only a dead holder makes the lock stale, never its age: the app runs for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::HandOverOrListen(const std::string& arguments, const std::string& activationToken)
{
    // The arguments, then the token after a NUL, which no argument can hold.
    QByteArray payload = QByteArray::fromStdString(arguments).left(MaxArgumentBytes);
    if (!activationToken.empty())
        payload += '\0' + QByteArray::fromStdString(activationToken).left(MaxTokenBytes);
    // The lock's holder may have taken it a moment ago and not listen yet: ask again
    // until it answers, it ends (its lock goes stale) or the time is up.
    const auto until = std::chrono::steady_clock::now() + HandOverTimeout;
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError) {
            Logger::WarnT(TAG, "Cannot take the lock {0}.lock; starts are not told apart", m_path);
            if (TryHandOver(payload))
                return true;
            break;
        }
        if (TryHandOver(payload))
            return true;
        if (std::chrono::steady_clock::now() >= until) {
            Logger::WarnT(TAG, "The running instance does not answer on {0}; this one runs alone", m_path);
            return false;
        }
        QThread::msleep(20);
    }
    Listen();
    return false;
}

void SingleInstance::Listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(m_path);
    // Whoever holds the lock owns the socket: one found here is a dead program's leftover.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        Logger::WarnT(TAG, "Cannot listen on {0}: {1}; later starts will not reach this one", m_path,
                      m_server->errorString().toStdString());
        m_server.reset();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

bool SingleInstance::TryHandOver(const QByteArray& payload) const
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(m_path));
    const int timeout = static_cast<int>(HandOverTimeout.count());
    if (!socket.waitForConnected(timeout))
        return false;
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
            if (guarded && buffer->size() < MaxPayloadBytes)
                buffer->append(guarded->readAll().left(MaxPayloadBytes - buffer->size()));
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, guarded, buffer] {
            if (!guarded)
                return;
            buffer->append(guarded->readAll().left(std::max<qint64>(0, MaxPayloadBytes - buffer->size())));
            guarded->deleteLater();
            Receive(*buffer);
        });
    }
}

void SingleInstance::Receive(const QByteArray& payload)
{
    const qsizetype split = payload.indexOf('\0');
    const QByteArray arguments = split < 0 ? payload : payload.left(split);
    const QByteArray token = split < 0 ? QByteArray() : payload.mid(split + 1);
    ArgumentsReceived(arguments.left(MaxArgumentBytes).toStdString(), token.left(MaxTokenBytes).toStdString());
}

} // namespace Veltrix::Mimblet
