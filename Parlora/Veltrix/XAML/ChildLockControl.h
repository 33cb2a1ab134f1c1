#pragma once

#include "Parlora/Veltrix/XAML/ChildLockResult.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace Veltrix::XAML {

// The parental gate shown before a link or a purchase in child mode; callers go on only
// when its Result is Success. So far the call that shows it and its result; the keypad
// comes with the UI framework's dialogs, which install themselves with SetPresenter.
class ChildLockControl {
public:
    // Shows the lock and completes with how it was left.
    using Presenter = std::function<QCoro::Task<ChildLockResult>(ChildLockControl&)>;

    ChildLockResult Result() const { return m_result; }

    // Shows the lock as a popup and completes when it closes. Without a view the lock
    // stays shut (Dismissed). UI thread.
    QCoro::Task<ChildLockResult> ShowAsPopupAsync();

    // Shows a fresh lock and completes with how it was left; only Success lets the
    // caller go on. UI thread.
    static QCoro::Task<ChildLockResult> AskAsync();

    static void SetPresenter(Presenter presenter);

private:
    ChildLockResult m_result = ChildLockResult::Unknown;
};

} // namespace Veltrix::XAML
