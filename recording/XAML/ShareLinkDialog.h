#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace Veltrix::XAML {

enum class ShareLinkResult { Shared = 0, Closed = 1, Unknown = 2 };

// After an upload: says the video is up and offers its link to the share sheet (it stays
// open for another try); the close button ends it. Markup parts: "BackgroundImage",
// "CloseButton", "IconElement", "NotificationTextElement", "ShareLinkTextElement",
// "ShareLinkButton". UI thread only.
class ShareLinkDialog : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    // What the share button reaches; tests replace it.
    struct Services {
        std::function<bool()> isOnline;
        std::function<QCoro::Task<>(std::string text)> notify;
        std::function<QCoro::Task<bool>(std::optional<std::string> link, std::optional<std::string> title,
                                        std::optional<std::string> message)>
            shareLink;

        static Services Default();
    };

    explicit ShareLinkDialog(QQuickItem* parent = nullptr);
    ShareLinkDialog(Services services, QQuickItem* parent = nullptr);

    ShareLinkResult Result() const { return m_result; }
    const std::optional<std::string>& SharedUri() const { return m_sharedUri; }
    void SetSharedUri(std::optional<std::string> uri) { m_sharedUri = std::move(uri); }
    const std::optional<std::string>& ShareTitle() const { return m_shareTitle; }
    void SetShareTitle(std::optional<std::string> title) { m_shareTitle = std::move(title); }
    const std::optional<std::string>& ShareMessage() const { return m_shareMessage; }
    void SetShareMessage(std::optional<std::string> message) { m_shareMessage = std::move(message); }
    void SetIconSource(const std::string& uri);
    std::string NotificationText() const;
    void SetNotificationText(const std::string& text);

    // Without a connection, says so; otherwise shares the link. The dialog stays.
    QCoro::Task<> ShareLinkButtonPressed();
    void CloseButtonPressed();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    bool TryPress();

    Services m_services;
    std::mutex m_buttonLock;
    bool m_buttonPressed = false;
    ShareLinkResult m_result = ShareLinkResult::Unknown;
    std::optional<std::string> m_sharedUri;
    std::optional<std::string> m_shareTitle;
    std::optional<std::string> m_shareMessage;
};

} // namespace Veltrix::XAML
