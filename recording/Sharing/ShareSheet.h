#pragma once

#include "recording/Sharing/IShareSheet.h"

#include <QCoro/QCoroTask>

namespace Veltrix::Sharing {

class ShareSheetView;

// The app's own share sheet (the desktop has none): a popup over the current page that
// asks for the data when it opens and offers what a desktop user can do with it: show
// a file in its folder, copy the file or the link to the clipboard, or e-mail it. When
// the popup closes it destroys the package and hands the window back by code.
// UI thread only.
class ShareSheet final : public IShareSheet {
public:
    void ShowShareUI() override;

private:
    QCoro::Task<> Present(std::shared_ptr<ShareSheetView> view, std::shared_ptr<DataPackage> package);
};

} // namespace Veltrix::Sharing
