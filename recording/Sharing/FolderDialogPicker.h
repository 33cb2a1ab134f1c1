#pragma once

#include "recording/Sharing/IFolderPicker.h"
#include "runtime/tasks/OneShot.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::Sharing {

// The app's own folder chooser, for desktops without a file-chooser portal: Qt Quick
// Dialogs' FolderDialog over the app's window, in the app's colours, starting in the
// user's Videos folder. Its accept button chooses the subfolder the user highlighted in
// its list, else the folder it shows: the list highlights nothing by itself.
// NotSupportedException when it cannot be shown (the QML module is missing, no window).
// One choice at a time: a second while the first is open chooses nothing. Each choice's
// dialog goes when the choice ends, with what Qt made for it. UI thread only.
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
    void OnFolderShown();

private:
    void End(std::optional<std::filesystem::path> folder);

    std::unique_ptr<QObject> m_dialog;
    // The dialog Qt shows for m_dialog: made when it opens and parented to the window,
    // which would keep it (and its folder list's thread) for good.
    QPointer<QObject> m_shown;
    Runtime::OneShot<std::optional<std::filesystem::path>> m_answer;
};

} // namespace Veltrix::Sharing
