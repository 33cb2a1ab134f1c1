#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime::Xaml {
class Button;
class Grid;
class StackPanel;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::XAML {

// The plain dialog of the system: an optional title, an optional message and text
// buttons. Two buttons stand side by side, any other count one below the other. The
// first press answers; later presses are ignored. UI thread only.
class SystemDialog : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr const char* TAG = "SystemDialog";
    static constexpr int FadeMilliseconds = 300;

    explicit SystemDialog(QQuickItem* parent = nullptr);

    // Shows a dialog as a modal popup (the back key closes it) and completes with the
    // index of the pressed button; -1 when it closed without a press.
    static QCoro::Task<std::int32_t> ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts);

    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Message() const;
    void SetMessage(const std::string& message);
    std::int32_t PressedButtonIndex() const { return m_pressedButtonIndex; }
    void SetButtonTexts(std::vector<std::string> texts);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    std::shared_ptr<Runtime::Xaml::Button> CreateButton(const std::string& text);
    void ButtonPressed(Runtime::Xaml::Button& sender);

    std::vector<std::string> m_buttonTexts;
    std::int32_t m_pressedButtonIndex = -1;
    QQuickItem* m_popupBackground;
    Runtime::Xaml::TextBlock* m_titleElement;
    Runtime::Xaml::TextBlock* m_messageElement;
    Runtime::Xaml::StackPanel* m_buttonsStackPanel;
    Runtime::Xaml::Grid* m_buttonsGrid;
};

} // namespace Veltrix::XAML
