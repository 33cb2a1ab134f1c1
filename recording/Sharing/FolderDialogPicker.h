#pragma once

#include "recording/Sharing/IFolderPicker.h"
#include "runtime/tasks/OneShot.h"

#include <QObject>

#include <memory>

namespace Veltrix::Sharing {

// The app's own folder chooser, for desktops without a file-chooser portal: Qt Quick
// Dialogs' FolderDialog over the app's window, in the app's colours, starting in the
// user's Videos folder. Its accept button chooses the folder it shows.
// NotSupportedException when it cannot be shown (the QML module is missing, no window).
// One choice at a time: a second while the first is open chooses nothing. UI thread only.
class FolderDialogPicker final : public QObject, public IFolderPicker {
    Q_OBJECT

public:
    FolderDialogPicker();
    // Closes a chooser that is still open.
    ~FolderDialogPicker() override;

    QCoro::Task<std::optional<std::filesystem::path>> PickFolder(std::string title, std::string acceptLabel) override;
    void Cancel() override;

    // The dialog while a choice is open (tests answer it), else null.
    QObject* Dialog() const { return m_dialog.get(); }

private slots:
    void OnAccepted();
    void OnRejected();

private:
    void End(std::optional<std::filesystem::path> folder);

    std::unique_ptr<QObject> m_dialog;
    Runtime::OneShot<std::optional<std::filesystem::path>> m_answer;
};

} // namespace Veltrix::Sharing
