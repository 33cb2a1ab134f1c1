#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace Veltrix::XAML {

// What the user may do with a finished recording, shown over the game when the record
// button stops. So far it keeps the clip: it encodes the recording into the clip file
// of the local folder and closes once the file is written (or the encoding failed,
// which is logged). The list's own view installs itself with SetPresenter.
class SharingList {
public:
    using Presenter = std::function<QCoro::Task<>()>;

    // Shows the list and completes when it has closed. UI thread.
    static QCoro::Task<> ShowAsPopupAsync();

    // Replaces what ShowAsPopupAsync does; an empty presenter restores the default.
    static void SetPresenter(Presenter presenter);
};

} // namespace Veltrix::XAML
