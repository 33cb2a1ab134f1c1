#pragma once

#include "runtime/tasks/OneShot.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Runtime::Xaml {
class InlineImage;
class Run;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::XAML {

// A text bubble over the page with an optional inline icon (where the text holds the
// marker "'i'") and a close button. It hides after its duration, when tapped, when its
// close button or the back key is pressed; the game takes no touches while it is on
// screen. UI thread only.
class PopupNotification : public Runtime::Xaml::UserControl, public std::enable_shared_from_this<PopupNotification> {
    Q_OBJECT

public:
    using Presenter = std::function<QCoro::Task<>(const std::string& text, std::int32_t durationMs)>;

    static constexpr const char* TouchReason = "PopupNotificationOnScreen";
    static constexpr const char* IconMarker = "'i'";
    static constexpr int FadeMilliseconds = 300;

    explicit PopupNotification(QQuickItem* parent = nullptr);
    ~PopupNotification() override;

    // Shows the text and completes (true) once the bubble is on screen. durationMs <= 0:
    // it stays until the user closes it.
    static QCoro::Task<bool> Show(std::string text, std::int32_t durationMs);
    // Shows the text and completes when the bubble has gone.
    static QCoro::Task<> ShowUntilClosed(std::string text, std::int32_t durationMs);
    // Tests put a fake in place of the bubble; null restores the bubble.
    static void SetPresenter(Presenter presenter);

    // Hides the bubble; only the first call does anything.
    void Hide();
    bool IsClosed() const { return m_closed; }
    // Completes when the bubble has been hidden.
    QCoro::Task<> WaitClosed();

    std::string FirstText() const;
    std::string SecondText() const;
    bool IconShown() const;

private:
    static std::shared_ptr<PopupNotification> Create(const std::string& text, std::int32_t durationMs);
    void SetText(const std::string& text);
    void ApplyTheme();
    void Present(std::int32_t durationMs);
    void Closed();

    bool m_closed = false;
    bool m_counted = false;   // among the bubbles on screen that hold the game's touches
    bool m_iconShown = false;
    Runtime::Xaml::TextBlock* m_richBlock;
    Runtime::Xaml::Run* m_firstRun;
    Runtime::Xaml::Run* m_secondRun;
    Runtime::Xaml::InlineImage* m_icon;
    boost::signals2::scoped_connection m_backPressed;
    boost::signals2::scoped_connection m_dismissed;
    boost::signals2::scoped_connection m_pageExit;
    Runtime::OneShot<> m_closedShot;
};

} // namespace Veltrix::XAML
