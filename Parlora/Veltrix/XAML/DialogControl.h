#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace Runtime::Xaml {
class Grid;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
class NinePatchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The themed dialog: a title in capitals, a message, a row of equal nine-patch buttons
// and an optional close button. The first press of any button answers; the close button
// and the back key answer -1. Small windows get the "phone" layout. UI thread only.
class DialogControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    explicit DialogControl(QQuickItem* parent = nullptr);

    // Shows a dialog as a modal popup and completes with the pressed button's index, or
    // -1 when closed with the close button or the back key.
    static QCoro::Task<std::int32_t> ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts,
                                               bool showCloseButton, bool buttonsTopAlignment);

    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Message() const;
    void SetMessage(const std::string& message);
    bool ShowCloseButton() const;
    void SetShowCloseButton(bool show);
    std::int32_t PressedButtonIndex() const { return m_pressedButtonIndex; }
    void SetButtonTexts(std::vector<std::string> texts);
    void SetButtonsTopAlignement();
    void SetButtonsBottomMargin();
    void ChangeBackgroundAsset(const std::string& uri);
    // "phone" below 450 wide or 700 high, else "desktop".
    static const char* DeviceTypeFor(double width, double height);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void ApplyStyles();
    void ButtonPressed(UI::NinePatchButton* sender);
    bool TakePress();
    void OnSizeChanged();

    bool m_buttonPressed = false;
    std::vector<std::string> m_buttonTexts;
    std::int32_t m_pressedButtonIndex = -1;
    QQuickItem* m_popupBackground;
    Runtime::Xaml::TextBlock* m_titleElement;
    Runtime::Xaml::TextBlock* m_messageElement;
    Runtime::Xaml::Grid* m_buttonsGrid;
    UI::ImageButton* m_closeButton;
};

} // namespace Veltrix::XAML
