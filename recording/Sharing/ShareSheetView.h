#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "recording/Sharing/DataPackage.h"
#include "recording/Sharing/IFolderPicker.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace Veltrix::Sharing {

// The share sheet's popup: the package's title and description and one button per
// thing the user can do with its content ("SaveCopyButton", "ShowInFolderButton" and
// "CopyFileButton" for a file, "CopyLinkButton" for a link, "EmailButton" for either),
// "MissingText" when the file to share is gone, and "CloseButton". Each action but the
// save closes the sheet; only the first press on the sheet is taken. The save asks for a
// folder, copies the file there and says in "StatusText" how it went, and the sheet stays
// open; presses meanwhile are ignored.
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

    // Replaces the folder chooser of sheets made from now on; none restores the desktop's.
    static void SetFolderPicker(std::shared_ptr<IFolderPicker> picker);
    // Asks for a folder and copies the shared file into it.
    QCoro::Task<> SaveCopy();
    bool IsSaving() const { return m_saving; }

private:
    void ShowInFolder();
    void CopyFile();
    void CopyLink();
    void Email();
    void OnSizeChanged();
    // Says in "StatusText" how a save went.
    void ShowStatus(const QString& status);

    std::shared_ptr<DataPackage> m_package;
    // An action was taken or the sheet was closed: later presses do nothing.
    bool m_closing = false;
    bool m_saving = false;
    std::shared_ptr<IFolderPicker> m_picker;
};

} // namespace Veltrix::Sharing
