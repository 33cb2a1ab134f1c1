#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <mutex>
#include <optional>
#include <string>

namespace Runtime::Xaml {
class TextBox;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class NinePatchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

enum class YouTubeShareResult { Canceled = 0, UploadPressed = 1, Unknown = 2 };

// The form before an upload: the video's title and description, proposed from the
// grid's share texts and editable; upload (only with a title) or close. Markup parts:
// "BackgroundImage", "PopupMain", "CloseButton", "ContentStackPanel", "UploadButton",
// "DescriptionTextElement", "DescriptionGrid", "DescriptionBackgroundElement",
// "DescriptionInputElement", "TitleTextElement", "TitleGrid", "TitleBackgroundElement",
// "TitleInputElement", "IconElement", and the states "phone" and "desktop". UI thread only.
class YouTubeShare : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    static constexpr double DisabledOpacity = 0.6;

    explicit YouTubeShare(QQuickItem* parent = nullptr);

    YouTubeShareResult ShareResult() const { return m_shareResult; }
    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Description() const;
    void SetDescription(const std::string& description);

    // An empty title disables the upload button (dimmed).
    void UpdateUploadButton();
    // Only with a title: UploadPressed and Finished.
    void UploadButtonPressed();
    // Canceled and Finished.
    void CloseButtonPressed();

    // The description's height for a rendered height; none up to 500.
    static std::optional<double> DescriptionHeightFor(double height);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void ApplyThemes();
    void LocalizeComponent();
    void OnSizeChanged();

    std::mutex m_buttonLock;
    bool m_buttonPressed = false;
    YouTubeShareResult m_shareResult = YouTubeShareResult::Unknown;
    Runtime::Xaml::TextBox* m_titleInput = nullptr;
    Runtime::Xaml::TextBox* m_descriptionInput = nullptr;
    UI::NinePatchButton* m_uploadButton = nullptr;
};

} // namespace Veltrix::XAML
