#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Mimblet {

// One running app per user: the first start listens on a local socket in the user's
// runtime folder; a later start hands its launch arguments (and its activation token, with
// which a Wayland desktop lets the running window come to the front) to it over that
// socket and ends. Which start runs is settled by a lock file beside the socket that the running one
// holds, so starts at the same moment cannot both listen; a socket left behind by a
// program that died is replaced by the next start that gets the lock. UI thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds HandOverTimeout{3000};

    // The socket's path: "mimblet.sock" in the user's runtime folder ($XDG_RUNTIME_DIR when it is private).
    static std::string DefaultSocketPath();

    explicit SingleInstance(std::string socketPath = DefaultSocketPath());
    ~SingleInstance() override;

    // True when another instance took `arguments` and `activationToken` (empty when the
    // start has none); false when this one now listens (or could not listen and runs
    // alone, which is logged).
    bool HandOverOrListen(const std::string& arguments, const std::string& activationToken = {});

    // The arguments and the activation token (empty when none) of a later start, on the UI thread.
    boost::signals2::signal<void(const std::string& arguments, const std::string& activationToken)> ArgumentsReceived;

private:
    bool TryHandOver(const QByteArray& payload) const;
    void Receive(const QByteArray& payload);
    void Listen();
    void OnNewConnection();

    std::string m_path;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace Veltrix::Mimblet
