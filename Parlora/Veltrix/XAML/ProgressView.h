#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <string>

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class MaskedProgressBar;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The progress popup: reports from 0 to 1 fill the bar under the progress text; a report
// of exactly 1 switches to the completion text. A report of 1 or more (with
// HideOnComplete), the close button, or a press anywhere on a view that stays once
// complete raises Finished. UI thread only.
class ProgressView : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    explicit ProgressView(QQuickItem* parent = nullptr);

    const std::string& ProgressText() const { return m_progressText; }
    void SetProgressText(const std::string& text);
    const std::string& CompleteText() const { return m_completeText; }
    void SetCompleteText(const std::string& text);
    bool HideOnComplete() const { return m_hideOnComplete; }
    void SetHideOnComplete(bool hide) { m_hideOnComplete = hide; }
    bool WasClosed() const { return m_wasClosed; }
    bool IsComplete() const;
    void Report(double value);
    // "phone" on a phone or below 450 wide or 700 high, else "desktop".
    static const char* DeviceTypeFor(bool isPhone, double width, double height);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void OnSizeChanged();
    // The user closed the view.
    void Close();

    std::string m_progressText;
    std::string m_completeText;
    bool m_wasClosed = false;
    bool m_hideOnComplete = true;
    Runtime::Xaml::TextBlock* m_progressElement;
    Runtime::Xaml::TextBlock* m_completeElement;
    UI::MaskedProgressBar* m_bar;
};

} // namespace Veltrix::XAML
