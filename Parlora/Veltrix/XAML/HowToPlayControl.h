#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace Veltrix::XAML {

struct HowToPlayContent;

// The how-to-play page: reads a packaged HTML page (HowToPlayParser) and shows its
// subtitle, its list items as rows with a tick, and its closing heading; the default
// language's page adds the privacy-seal notice with a button to the privacy policy.
// UI thread only.
class HowToPlayControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr const char* PrivoText =
        "This app is PRIVO certified. The PRIVO safe harbor seal indicates Veltrix has established COPPA compliant "
        "privacy practices to protect your child’s personal information. Our apps do not allow younger children to "
        "share their information.";
    static constexpr int FadeMilliseconds = 300;

    explicit HowToPlayControl(QQuickItem* parent = nullptr);

    // Reads the page (a package address) and fills the rows once it is read; a page
    // without a list leaves the rows empty and fails the task with
    // InvalidOperationException. Callers that do not wait hand it to Runtime::Forget.
    QCoro::Task<> LoadFromHTMLUri(std::string pageUri, bool addPrivo);

    // Whether the items after a "recording" comment are shown: the app installs the
    // recorder's answer at start-up; none installed reads false.
    static void SetVideoRecordingAvailable(std::function<bool()> isAvailable);

    // Opens the privacy policy with the system launcher; a tap while one opens does nothing.
    void PrivoButtonPressed();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void ApplyTheme();
    void OnSizeChanged();
    void AddContent(const HowToPlayContent& content);
    void AddSubtitle(const std::string& text);
    void AddHowToItem(const std::string& text);
    void AddPrivo();
    std::shared_ptr<QQuickItem> CreateAGridItem(const std::string& text);
    void ApplyStyle(QQuickItem* element, const char* key);

    bool m_buttonPressed = false;
};

} // namespace Veltrix::XAML
