#pragma once

#include "network/Mail/IEmailComposer.h"
#include "platform/Utils/ISimplePopup.h"
#include "recording/Sharing/DataPackage.h"
#include "recording/Sharing/IFolderPicker.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace Veltrix::Sharing {

// The share sheet's popup: the package's title and description and one button per
// thing the user can do with its content ("SaveCopyButton", "ShowInFolderButton" and
// "CopyFileButton" for a file, "CopyLinkButton" for a link, "EmailButton" for either
// where the desktop has an e-mail program), "MissingText" when the file to share is
// gone, and "CloseButton". Showing the folder, copying the link and e-mail close the sheet
// once done; copying the file says "Copied" in "StatusText" and the sheet stays. While
// the folder is being opened "StatusText" says so. An action that cannot be done says so
// in "StatusText" in the error colour and the sheet stays.
// The save asks for a folder (the desktop's chooser, else the app's own), copies the
// file there and says in "StatusText" how it went, and the sheet stays open. Presses
// while an action runs, or once the sheet is closing, are ignored. The log says (info) when
// the sheet has faded in.
// UI thread only.
class ShareSheetView : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 200;

    explicit ShareSheetView(std::shared_ptr<DataPackage> package, QQuickItem* parent = nullptr);

    // Closes a folder chooser the sheet left open.
    ~ShareSheetView() override;

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

    static constexpr const char* StatusColor = "#2e7d32";
    static constexpr const char* ErrorColor = "#b03a2e";

    // Replaces the folder chooser of sheets made from now on (the app's own still stands
    // in when it cannot be shown); none restores the desktop's.
    static void SetFolderPicker(std::shared_ptr<IFolderPicker> picker);
    // Replaces the e-mail composer of sheets made from now on; none restores the desktop's.
    static void SetEmailComposer(std::shared_ptr<Gleamnet::Mail::IEmailComposer> composer);
    // The e-mail of a share: its title as the subject, the text then the link as the body,
    // its files attached.
    static Gleamnet::Mail::EmailMessage EmailOf(const DataPackage& package);

    // Asks for a folder and copies the shared file into it.
    QCoro::Task<> SaveCopy();
    // A save or another action is under way.
    bool IsSaving() const { return m_busy; }
    // The chooser the last save asked (the app's own after the desktop's was missing).
    IFolderPicker* FolderPicker() const { return m_picker.get(); }

private:
    // What an action tells the user: nothing when it is done and the sheet closes, else a
    // confirmation or why it could not be done, and the sheet stays.
    struct Outcome {
        QString message;
        bool failed = false;
    };
    using Action = QCoro::Task<Outcome> (ShareSheetView::*)();

    // Runs an action; the sheet closes when it is done, else says what came of it.
    QCoro::Task<> Run(Action action);
    // Shows the e-mail button once some program of the desktop takes e-mail: its desktop
    // entries are read on the pool, never on the UI thread.
    QCoro::Task<> OfferEmailWhereAProgramTakesIt();
    QCoro::Task<Outcome> ShowInFolder();
    QCoro::Task<Outcome> CopyFile();
    QCoro::Task<Outcome> CopyLink();
    QCoro::Task<Outcome> Email();
    // The folder the user chose, none when cancelled; asks the app's own chooser when the
    // desktop has none. Throws when neither can be shown.
    QCoro::Task<std::optional<std::filesystem::path>> PickFolder();
    void OnSizeChanged();
    // Says in "StatusText" how an action went, in the error colour when it failed.
    void ShowStatus(const QString& status, bool error);

    std::shared_ptr<DataPackage> m_package;
    // An action was taken or the sheet was closed: later presses do nothing.
    bool m_closing = false;
    bool m_busy = false;
    std::shared_ptr<IFolderPicker> m_picker;
};

} // namespace Veltrix::Sharing
