/*
 * Runs the parental gate popup. The constructor wires the keypad, clear, close and background-tap
 * handlers to the markup elements, and each showing (ShowAsync) draws two digits, fills the
 * instructions with their words and empties the entry. Digit presses collect into m_pressedNumbers
 * until two are in. Then m_result is set, the popup pauses and RaiseFinished fires FinishedWith
 * and Finished. m_pressed keeps presses, clears and closes from overlapping while an outcome or
 * close is pending. AskAsync and ShowChildLockAsync are the static entry points; an installed
 * presenter replaces the whole popup.
 */
#include "Parlora/Veltrix/XAML/ChildLockControl.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/KeyboardFocus.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QLocale>
#include <QPointer>

#include <chrono>
#include <random>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::KeyboardFocus;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

namespace {

// A function-local static, so the presenter slot is built on first use. It holds the test
// replacement set by SetPresenter and read by AskAsync.
ScreenPresenter<QCoro::Task<ChildLockResult>()>& ChildLockPresenter()
{
    static ScreenPresenter<QCoro::Task<ChildLockResult>()> presenter;
    return presenter;
}

// Digits from a generator seeded from the time (once per thread: two drawings in the
// same clock tick still differ).
double TimeSeededUniform()
{
    // thread_local: each thread seeds its own generator once, at its first drawing, and every
    // later drawing on that thread continues the same sequence.
    static thread_local std::mt19937 generator{
        static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// The clear key's picture, which no theme value names.
constexpr const char* ClearButtonUri = "ms-appx:///Assets/UI/clear_button.png";

// Gives an empty string for an index past the entries, so a field with no digit yet shows blank
// instead of a number.
QString Numeral(const std::vector<int>& numbers, std::size_t index)
{
    return index < numbers.size() ? QString::number(numbers[index]) : QString();
}

} // namespace

// Without a RandomSource, ResetNumbers falls back to TimeSeededUniform.
ChildLockControl::ChildLockControl(RandomSource random, QQuickItem* parent)
    : UserControl(parent), m_random(std::move(random))
{
    // The custom controls are registered before InitializeComponent so the markup loaded next can
    // create them.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/ChildLockControl.xaml");
    m_popupBackground = GetElement<QQuickItem>("PopupBackground");
    m_popupMain = GetElement<QQuickItem>("PopupMain");
    m_title = GetElement<Runtime::Xaml::TextBlock>("title");
    m_instructions = GetElement<Runtime::Xaml::TextBlock>("instructions");
    m_number1Text = GetElement<Runtime::Xaml::TextBlock>("number1text");
    m_number2Text = GetElement<Runtime::Xaml::TextBlock>("number2text");
    m_field1 = GetElement<Runtime::Xaml::TextBlock>("field1");
    m_field2 = GetElement<Runtime::Xaml::TextBlock>("field2");
    m_clearButton = GetElement<UI::ImageButton>("clearButton");
    m_closeButton = GetElement<UI::ImageButton>("CloseButton");
    // Button i stands for digit i: OnNumberPressed recovers the digit from the button's position
    // in m_numberButtons.
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = GetElement<UI::NinePatchButton>("numberButton" + std::to_string(i));
        button->SetText(std::to_string(i));
        // A typed digit presses it too; held, once.
        KeyboardFocus::SetKey(*button, static_cast<Qt::Key>(Qt::Key_0 + i), KeyboardFocus::Held::PressesOnce);
        // Runtime::Forget starts the coroutine without awaiting it; its 900 ms pause runs after
        // the signal handler has returned.
        button->Pressed.connect([this](UI::NinePatchButton* sender, auto&) { Runtime::Forget(OnNumberPressed(sender)); });
        m_numberButtons[static_cast<std::size_t>(i)] = button;
    }
    m_clearButton->SetSource(ClearButtonUri);
    m_clearButton->Pressed.connect([this](UI::ImageButton*, auto&) { ClearValues(); });
    // A tap on the background closes the lock the same way the close button does.
    m_closeButton->Pressed.connect([this](UI::ImageButton*, auto&) { Runtime::Forget(CloseButtonPressed()); });
    Element::Events(GetElement<QQuickItem>("Background")).Tapped.connect([this](QQuickItem*, auto&) {
        Runtime::Forget(CloseButtonPressed());
    });
    ApplyStyles();
    // ResetNumbers must come before LocalizeComponent, which formats the words of the digits just
    // drawn into the instructions.
    ResetNumbers();
    LocalizeComponent();
    UpdateTextFields();
}

void ChildLockControl::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    // An empty theme value falls back to the default close picture.
    UITheme::AssignSource(m_closeButton,
                          theme.ModalViewCloseButtonUri.empty() ? theme.DefaultCloseButtonUri : theme.ModalViewCloseButtonUri);
    UITheme::AssignMargin(m_closeButton, theme.ModalViewCloseButtonMargin);
    const std::string& background = theme.ParentalModalViewBackgroundUri.empty() ? theme.DefaultModalViewBackgroundUri
                                                                                 : theme.ParentalModalViewBackgroundUri;
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), background);
    // Only when both the parental and the default background are empty does the body get a plain
    // fill.
    if (background.empty())
        GetElement<Runtime::Xaml::Grid>("PopupMain")->SetBackground(QColor(255, 248, 236));   // no picture: a plain body
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("InputNumbersBackground"), theme.ChildLockInputNumbersViewBackgroundUri);
    // The digits stand on the light square keys: they take the entry fields' dark colour
    // where the theme has one (the button text colour suits the coloured buttons).
    for (auto* button : m_numberButtons) {
        // Falls back to the default button text colour when the theme has no dark text colour.
        UITheme::AssignForegroundColor(button, theme.DarkTextThemeColor ? theme.DarkTextThemeColor : theme.DefaultButtonTextColor);
        UITheme::AssignSource(button, theme.ChildLockButtonBackgroundUri);
        UITheme::AssignFont(button, theme.ExtraBold);
    }
    UITheme::AssignForegroundColor(m_title, theme.DefaultTitleTextColor);
    UITheme::AssignFont(m_title, theme.ExtraBold);
    UITheme::AssignForegroundColor(m_instructions, theme.DefaultTextColor);
    UITheme::AssignFont(m_instructions, theme.SemiBold);
    for (auto* text : {m_number1Text, m_number2Text}) {
        UITheme::AssignForegroundColor(text, theme.DefaultTextColor);
        UITheme::AssignFont(text, theme.BoldFont);
    }
    for (auto* field : {m_field1, m_field2}) {
        UITheme::AssignForegroundColor(field, theme.DarkTextThemeColor);
        UITheme::AssignFont(field, theme.ExtraBold);
    }
}

void ChildLockControl::LocalizeComponent()
{
    m_title->SetText(QLocale().toUpper(QString::fromStdString(LocalizationManager::DialogParentalTitle())));
    Element::SetFlowDirection(m_instructions, LocalizationManager::FlowDirection());
    // The message may name the two words itself ("... tap {0} and {1}").
    std::string message = LocalizationManager::DialogParentalMessage();
    // FormatList puts the two digit words into the message's placeholders. For a solution of {3,
    // 1} and "tap {0} and {1}", the result is "tap " + word for three + " and " + word for one.
    try {
        message = Runtime::FormatList(message, {TextForNumber(m_solution[0]), TextForNumber(m_solution[1])});
    } catch (const Runtime::FormatException&) {
        // A message with stray braces is shown as it is.
    }
    m_instructions->SetText(QString::fromStdString(message));
}

std::string ChildLockControl::TextForNumber(int number)
{
    switch (number) {
    case 0: return LocalizationManager::DialogParentalNumbersZero();
    case 1: return LocalizationManager::DialogParentalNumbersOne();
    case 2: return LocalizationManager::DialogParentalNumbersTwo();
    case 3: return LocalizationManager::DialogParentalNumbersThree();
    case 4: return LocalizationManager::DialogParentalNumbersFour();
    case 5: return LocalizationManager::DialogParentalNumbersFive();
    // Only 0 to 5 have words. ResetNumbers clamps its drawings to that range, since ButtonCount is
    // 6.
    default: throw Runtime::ArgumentException("Invalid number requested.");
    }
}

void ChildLockControl::ResetNumbers()
{
    // A copy of the source, so the fallback needs no member of its own.
    const RandomSource random = m_random ? m_random : RandomSource(TimeSeededUniform);
    for (int& digit : m_solution)
        digit = std::clamp(static_cast<int>(random() * static_cast<double>(ButtonCount)), 0, ButtonCount - 1);
    m_number1Text->SetText(QString::fromStdString(TextForNumber(m_solution[0])));
    m_number2Text->SetText(QString::fromStdString(TextForNumber(m_solution[1])));
    // The entry is emptied with each new drawing, so earlier presses never count against new
    // digits.
    m_pressedNumbers.clear();
}

void ChildLockControl::UpdateTextFields()
{
    m_field1->SetText(Numeral(m_pressedNumbers, 0));
    m_field2->SetText(Numeral(m_pressedNumbers, 1));
    // The clear key shows only while one digit of two is in. It is hidden with an empty entry and
    // once the second digit has finished the attempt.
    const bool oneEntered = !m_pressedNumbers.empty() && m_pressedNumbers.size() < m_solution.size();
    Element::SetVisibility(m_clearButton, oneEntered ? Visibility::Visible : Visibility::Collapsed);
}

QCoro::Task<> ChildLockControl::OnNumberPressed(UI::NinePatchButton* sender)
{
    // A press while the outcome is on screen (or the lock is closing) is ignored.
    if (m_pressed)
        co_return;
    m_pressed = true;
    // A sender that is not one of the keypad buttons adds no digit.
    const auto found = std::find(m_numberButtons.begin(), m_numberButtons.end(), sender);
    if (found != m_numberButtons.end()) {
        m_pressedNumbers.push_back(static_cast<int>(found - m_numberButtons.begin()));
        UpdateTextFields();
    }
    // Below two digits, the guard is released and the next press is awaited.
    if (m_pressedNumbers.size() < m_solution.size()) {
        m_pressed = false;
        co_return;
    }
    // The order matters: with a solution of {2, 5}, the entry 5 then 2 is Failed.
    const bool right = m_pressedNumbers[0] == m_solution[0] && m_pressedNumbers[1] == m_solution[1];
    m_result = right ? ChildLockResult::Success : ChildLockResult::Failed;
    UpdateTextFields();
    // The QPointer notices if the control is destroyed during the pause, and the code then touches
    // no member.
    const QPointer<ChildLockControl> self(this);
    co_await Runtime::Delay(std::chrono::milliseconds(ResultPauseMs));   // the user sees what was entered
    if (!self)
        co_return;
    // Finished listeners may close and destroy the popup, which is why the guard is rechecked
    // before m_pressed is reset.
    RaiseFinished(m_result);
    if (self)
        m_pressed = false;
}

void ChildLockControl::ClearValues()
{
    // Clearing is ignored while an outcome is pending, so the shown digits stay until the lock
    // finishes.
    if (m_pressed)
        return;
    m_pressedNumbers.clear();
    UpdateTextFields();
}

QCoro::Task<> ChildLockControl::CloseButtonPressed()
{
    if (m_pressed)
        co_return;
    m_pressed = true;
    // The flag tells HideAsync that the popup is already animating out, so the out animation is
    // not played twice.
    m_closeAnimationRunning = true;
    const QPointer<ChildLockControl> self(this);
    co_await UI::Animations::AnimationHelper::AnimatePopupOut(m_popupBackground, m_popupMain);
    if (!self)
        co_return;
    // The outcome is raised through the same path as a finished entry, with Dismissed.
    RaiseFinished(ChildLockResult::Dismissed);   // the result of the showing stays as it was
    if (self)
        m_pressed = false;
}

void ChildLockControl::RaiseFinished(ChildLockResult result)
{
    FinishedWith(result);
    Finished();
}

QCoro::Task<bool> ChildLockControl::ShowAsync()
{
    // A fresh showing: new digits, an empty entry and no outcome yet, so a lock passed
    // before and now closed does not read as passed.
    ResetNumbers();
    LocalizeComponent();
    // The stale outcome is dropped, along with any press guard left from the last showing.
    m_result = ChildLockResult::Unknown;
    m_pressed = false;
    UpdateTextFields();
    m_closeAnimationRunning = false;
    // The in animation is started and not awaited; the task completes at once.
    UI::Animations::AnimationHelper::AnimatePopupIn(m_popupBackground, m_popupMain);
    co_return true;
}

QCoro::Task<bool> ChildLockControl::HideAsync()
{
    const QPointer<ChildLockControl> self(this);
    if (!m_closeAnimationRunning)
        co_await UI::Animations::AnimationHelper::AnimatePopupOut(m_popupBackground, m_popupMain);
    if (self)
        m_closeAnimationRunning = false;
    co_return true;
}

QCoro::Task<ChildLockResult> ChildLockControl::AskAsync()
{
    const Presenter presenter = ChildLockPresenter().Get();
    // An installed presenter fully replaces the popup; its outcome is returned unchanged.
    if (presenter) {
        const ChildLockResult result = co_await presenter();
        co_return result;
    }
    auto lock = std::make_shared<ChildLockControl>();
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(lock, 0, true);
    // Read after the popup has finished. A close leaves Unknown here, because Dismissed is raised
    // only through FinishedWith and never stored in m_result.
    co_return lock->Result();
}

QCoro::Task<bool> ChildLockControl::ShowChildLockAsync()
{
    const ChildLockResult result = co_await AskAsync();
    if (result == ChildLockResult::Success)
        Parlora::ParloraApplicationSettings::SetIsChildMode(!Parlora::ParloraApplicationSettings::IsChildMode());
    co_return Parlora::ParloraApplicationSettings::IsChildMode();
}

void ChildLockControl::SetPresenter(Presenter presenter) { ChildLockPresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
