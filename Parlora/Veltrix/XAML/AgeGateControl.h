#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Runtime::Xaml {
class DispatcherTimer;
class ScrollViewer;
class StackPanel;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
class NinePatchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The age gate: asks once for the year of birth on a column of years (three rows shown,
// the middle one chosen) and stores whether the user is old enough for the sharing
// features: years up to 13 before the current one pass, later ones fail; the "---" row
// between them is no answer. Closed without an answer it stores Unknown, which asks
// again next time. UI thread only, except CurrentAgeGateResult.
class AgeGateControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int ScrollPauseThresholdMs = 250;
    static constexpr int TimerIntervalMs = 50;
    static constexpr const char* Separator = "---";
    static constexpr const char* SettingKey = "ageGateResult";

    explicit AgeGateControl(bool preventCancel, QQuickItem* parent = nullptr);
    ~AgeGateControl() override;

    // The stored answer, or ask for it; see the class comment. With preventCancel the
    // close button is hidden and the grid is not asked whether the gate is wanted.
    static QCoro::Task<std::int32_t> AcquireUserAgeAsync(bool preventCancel);
    // The stored answer (an AgeGateResult value): -1 (Unknown) when none is stored. Never
    // shows anything. Any thread.
    static std::int32_t CurrentAgeGateResult();
    // Whether the server configuration asks for the gate; the app installs it (none
    // installed: it does not).
    static void SetGridAsksForAgeGate(std::function<bool()> asks);

    std::int32_t Result() const { return m_result; }
    // The texts of the year column, top to bottom.
    std::vector<std::string> YearTexts() const;
    // The text of the middle row (the chosen one); empty before the column is set up.
    std::string SelectedText() const;
    bool IsScrollerReady() const { return m_ready; }

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    void LocalizeComponent();

private:
    void ApplyStyles();
    void PrepaireStackPanel();
    void AddStackPanelItem(const std::string& text);
    QCoro::Task<> PrepareScroller();
    bool MeasureRows();
    void StartAtSeparator();
    void OnScrollViewerUpdated();
    void TimerTick();
    void ScrollToRow(int row);
    std::optional<int> SelectedIndex() const;
    QCoro::Task<> ArrowPressed(bool up);
    void ArrowReleased(bool up);
    void OKButtonPressed();
    void CloseButtonPressed();
    QCoro::Task<> PrivacyPolicyTapped();
    void OnSizeChanged();
    static int CurrentYear();

    bool m_preventCancel;
    std::int32_t m_result = -1;
    bool m_buttonPressed = false;
    bool m_upPressed = false;
    bool m_downPressed = false;
    bool m_wantToScrollUp = false;
    bool m_wantToScrollDown = false;
    int m_cnt = 0;
    double m_hei = 0;
    int m_index = 0;
    int m_year = 0;
    bool m_ready = false;
    std::unique_ptr<Runtime::Xaml::DispatcherTimer> m_timer;
    std::unique_ptr<Runtime::Xaml::ScrollViewer> m_scrollViewer;
    Runtime::Xaml::StackPanel* m_yearStackPanel;
    Runtime::Xaml::TextBlock* m_instructionsText;
    UI::ImageButton* m_closeButton;
    UI::NinePatchButton* m_okButton;
    QQuickItem* m_popupBackground;
    QQuickItem* m_popupMain;
};

} // namespace Veltrix::XAML
