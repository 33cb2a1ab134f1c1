#pragma once

#include "recording/Sharing/IFolderPicker.h"
#include "runtime/tasks/OneShot.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>

namespace Veltrix::Sharing {

// The desktop's own folder chooser, through the file-chooser portal on the session bus.
// Without a portal, or when it goes away before it answers, the choice fails with
// NotSupportedException (the caller may offer a chooser of its own). One choice at a
// time: a second while the first is open chooses nothing. Only a local folder given as an absolute file: URI is taken.
// UI thread only.
class PortalFolderPicker final : public QObject, public IFolderPicker {
    Q_OBJECT

public:
    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* Path = "/org/freedesktop/portal/desktop";
    static constexpr const char* Interface = "org.freedesktop.portal.FileChooser";

    explicit PortalFolderPicker(QDBusConnection connection = QDBusConnection::sessionBus());
    // Closes a chooser that is still open.
    ~PortalFolderPicker() override;

    QCoro::Task<std::optional<std::filesystem::path>> PickFolder(std::string title, std::string acceptLabel) override;
    void Cancel() override;

private slots:
    // The portal's answer on the request object: 0 chosen, 1 cancelled, 2 failed.
    void OnResponse(uint response, const QVariantMap& results);

private:
    // Listens for the Response on the request object, or stops.
    void Subscribe();
    void Unsubscribe();
    // Ends the open choice, if any, with `folder`, or fails it with `error`.
    void Answer(std::optional<std::filesystem::path> folder);
    // unavailable: no chooser could be shown (NotSupportedException), else IOException.
    void Fail(const std::string& error, bool unavailable);
    void End();

    QDBusConnection m_connection;
    // Sees the portal go away while its chooser is open.
    QDBusServiceWatcher m_portalWatcher;
    QString m_requestPath;
    // Counts the choices, so a late reply to an earlier one is told apart.
    quint64 m_requests = 0;
    bool m_open = false;
    Runtime::OneShot<std::optional<std::filesystem::path>> m_answer;
};

} // namespace Veltrix::Sharing
