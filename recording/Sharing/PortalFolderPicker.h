#pragma once

#include "recording/Sharing/IFolderPicker.h"
#include "runtime/tasks/OneShot.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace Veltrix::Sharing {

// The desktop's own folder chooser, through the file-chooser portal on the session bus
// (the app has no widgets of its own to draw one). Without a portal nothing is chosen.
// One choice at a time. UI thread only.
class PortalFolderPicker final : public QObject, public IFolderPicker {
    Q_OBJECT

public:
    static constexpr const char* Service = "org.freedesktop.portal.Desktop";
    static constexpr const char* Path = "/org/freedesktop/portal/desktop";
    static constexpr const char* Interface = "org.freedesktop.portal.FileChooser";

    explicit PortalFolderPicker(QDBusConnection connection = QDBusConnection::sessionBus());

    QCoro::Task<std::optional<std::filesystem::path>> PickFolder(std::string title) override;

private slots:
    // The portal's answer on the request object: 0 chosen, 1 cancelled, 2 failed.
    void OnResponse(uint response, const QVariantMap& results);

private:
    // Listens for the Response on the request object, or stops.
    void Subscribe();
    void Unsubscribe();

    QDBusConnection m_connection;
    QString m_requestPath;
    Runtime::OneShot<std::optional<std::filesystem::path>> m_answer;
};

} // namespace Veltrix::Sharing
