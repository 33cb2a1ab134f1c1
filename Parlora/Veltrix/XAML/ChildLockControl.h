#pragma once

#include "Parlora/Veltrix/XAML/ChildLockResult.h"

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
class NinePatchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The parental gate: names two digits (0 to 5) in words and lets the user on only when
// both are then pressed on the six-button keypad, in the order named. Each showing draws
// two fresh digits and starts with an empty entry; there is no second try inside one
// showing. Callers show it with ShowAsPopupAsync and go on only when Result is Success.
// UI thread only.
class ChildLockControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int ButtonCount = 6;
    static constexpr int ResultPauseMs = 900;
    // A uniform double in [0, 1).
    using RandomSource = std::function<double()>;
    // Replaces the whole gate for tests of its callers.
    using Presenter = std::function<QCoro::Task<ChildLockResult>()>;

    // Without a source, each drawing seeds a new generator from the time.
    explicit ChildLockControl(RandomSource random = {}, QQuickItem* parent = nullptr);

    // The outcome of the last finished entry of the current showing; Unknown until then.
    ChildLockResult Result() const { return m_result; }
    const std::array<int, 2>& Solution() const { return m_solution; }
    const std::vector<int>& PressedNumbers() const { return m_pressedNumbers; }

    // Boost signal that carries the outcome (Finished carries none).
    boost::signals2::signal<void(ChildLockResult)> FinishedWith;

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    void LocalizeComponent();

    // The localized word of a digit; ArgumentException "Invalid number requested." for
    // anything but 0 to 5.
    static std::string TextForNumber(int number);

    // Shows a fresh lock as a popup (or the installed presenter) and completes with how
    // it was left.
    static QCoro::Task<ChildLockResult> AskAsync();
    // Shows a fresh lock; passed, it turns child mode over. Completes with child mode as
    // it is after the lock has closed.
    static QCoro::Task<bool> ShowChildLockAsync();

    static void SetPresenter(Presenter presenter);

private:
    void ApplyStyles();
    void ResetNumbers();
    void UpdateTextFields();
    QCoro::Task<> OnNumberPressed(UI::NinePatchButton* sender);
    void ClearValues();
    QCoro::Task<> CloseButtonPressed();
    void RaiseFinished(ChildLockResult result);

    RandomSource m_random;
    std::array<int, 2> m_solution{0, 0};
    std::vector<int> m_pressedNumbers;
    ChildLockResult m_result = ChildLockResult::Unknown;
    bool m_pressed = false;
    bool m_closeAnimationRunning = false;
    QQuickItem* m_popupBackground;
    QQuickItem* m_popupMain;
    Runtime::Xaml::TextBlock* m_title;
    Runtime::Xaml::TextBlock* m_instructions;
    Runtime::Xaml::TextBlock* m_number1Text;
    Runtime::Xaml::TextBlock* m_number2Text;
    Runtime::Xaml::TextBlock* m_field1;
    Runtime::Xaml::TextBlock* m_field2;
    UI::ImageButton* m_clearButton;
    UI::ImageButton* m_closeButton;
    std::array<UI::NinePatchButton*, ButtonCount> m_numberButtons{};
};

} // namespace Veltrix::XAML
