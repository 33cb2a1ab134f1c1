#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Runtime::Xaml {
class Grid;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The banner that slides in from the top to offer an app update, or, with a message, to
// announce new privacy terms. A tap closes it and opens its address; it closes itself
// after a few seconds (7 s for the update, 5 s for a notice). It closes once, however
// many of these come together. UI thread only.
class AppUpdateDialog : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    enum class Kind { AppUpdate, PrivacyTerms };
    static constexpr int UpdateAutoCloseMs = 7000;
    static constexpr int NoticeAutoCloseMs = 5000;
    static constexpr int SlideInMs = 1500;
    // Puts the dialog on screen (shown true) or takes it off, in place of the popup;
    // for tests of the app framework.
    using Presenter = std::function<void(AppUpdateDialog&, bool shown)>;

    // The update offer: no close button, 7000 ms.
    explicit AppUpdateDialog(std::string uri, QQuickItem* parent = nullptr);
    // The notice: no close button, 5000 ms.
    AppUpdateDialog(std::string uri, std::string message, QQuickItem* parent = nullptr);
    AppUpdateDialog(std::string uri, std::optional<std::string> message, bool showCloseButton, int autoCloseTimeMs,
                    QQuickItem* parent = nullptr);

    // The height given to the top row of dialogs built from now on (below a status bar).
    static double TopOffset;
    double TopRowOffset() const;
    void SetTopRowOffset(double pixels);

    const std::string& Link() const { return m_uri; }
    Kind DialogKind() const { return m_kind; }
    int AutoCloseTimeMs() const { return m_autoCloseTimeMs; }
    bool IsClosed() const { return m_closed; }

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    void LocalizeComponent();
    // Raises Finished once; later calls do nothing.
    void Close();

    // Shows the dialog as a popup of the current page (or hands it to the presenter).
    static void Present(const std::shared_ptr<AppUpdateDialog>& dialog);
    static void SetPresenter(Presenter presenter);

private:
    void ApplyStyles();
    void OnSizeChanged();
    QCoro::Task<> AutoCloseAsync();
    QCoro::Task<> DialogTap();
    void CloseButtonPressed();

    std::string m_uri;
    Kind m_kind;
    int m_autoCloseTimeMs;
    bool m_closed = false;
    bool m_buttonPressed = false;
    Runtime::Xaml::Grid* m_rootLayout;
    QQuickItem* m_mainGrid;
    UI::ImageButton* m_closeButton;
    Runtime::Xaml::TextBlock* m_titleTextBlock;
    Runtime::Xaml::TextBlock* m_buttonTextBlock;
    Runtime::Xaml::TextBlock* m_messageTextBlock;
};

} // namespace Veltrix::XAML
