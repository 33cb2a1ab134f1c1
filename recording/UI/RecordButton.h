#pragma once

#include "Parlora/Veltrix/UI/ImageButton.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::WinUtils::Utils {
class VxThreadPoolTimer;
}

namespace Veltrix::UI {

class NinePatchButton;

// The main page's record button: a press starts a recording, the next press stops it and
// opens the sharing list over the game. While recording the button blinks between its two
// record pictures every 500 ms; once less than TimerDuration of the configured maximum
// length is left it shows the whole seconds left, and it stops by itself (and opens the
// list) at the first tick after the maximum is passed. StopRecording ends a recording
// without the list (the app calls it through Instance when the game stops).
//
// Template parts (each optional): the image button's "RootGrid" and "backgroundImage"
// (idle picture), "recorderState1" and "recorderState2" (the blink pictures),
// "timerRootElement" (the count-down container) and "timerNinePatch" (a NinePatchButton
// whose text is the count-down). The timer's look comes from the properties below, which
// a style sets by these names ("timerFontSize", "sourceRecordState1", ...).
//
// UI thread only.
class RecordButton : public ImageButton {
    Q_OBJECT
    Q_PROPERTY(qreal timerVerticalOffset MEMBER m_timerVerticalOffset NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerFontSize MEMBER m_timerFontSize NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerWidth MEMBER m_timerWidth NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerHeight MEMBER m_timerHeight NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerBorderRadius MEMBER m_timerBorderRadius NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerMarginLeft READ TimerMarginLeft NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerMarginTop READ TimerMarginTop NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerMarginRight READ TimerMarginRight NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerMarginBottom READ TimerMarginBottom NOTIFY TimerLookChanged)
    Q_PROPERTY(qreal timerMargin READ TimerMarginLeft WRITE SetUniformTimerMargin NOTIFY TimerLookChanged)
    Q_PROPERTY(int timerZIndex MEMBER m_timerZIndex NOTIFY TimerLookChanged)
    Q_PROPERTY(bool timerBackgroundVisible MEMBER m_timerBackgroundVisible NOTIFY TimerLookChanged)
    Q_PROPERTY(QString sourceRecordState1 READ QSourceRecordState1 WRITE SetQSourceRecordState1 NOTIFY TimerLookChanged)
    Q_PROPERTY(QString sourceRecordState2 READ QSourceRecordState2 WRITE SetQSourceRecordState2 NOTIFY TimerLookChanged)

public:
    static constexpr int StateCount = 3;
    static constexpr int TimerIntervalMilliseconds = 500;
    // The leave/enter reason of the sharing list.
    static constexpr const char* SharingListReason = "RecorderSharingList";

    // With startOnRelease a press counts when released (Pressed), else as it starts
    // (PressedDown).
    explicit RecordButton(bool startOnRelease, QQuickItem* parent = nullptr);
    ~RecordButton() override;

    // The button made last; none once it is gone.
    static RecordButton* Instance();

    const std::string& SourceRecordState1() const { return m_sourceRecordState1; }
    void SetSourceRecordState1(std::string source);
    const std::string& SourceRecordState2() const { return m_sourceRecordState2; }
    void SetSourceRecordState2(std::string source);

    Runtime::Xaml::Thickness TimerMargin() const { return m_timerMargin; }
    void SetTimerMargin(Runtime::Xaml::Thickness margin);
    Runtime::Xaml::Visibility TimerBackgroundVisibility() const;
    void SetTimerBackgroundVisibility(Runtime::Xaml::Visibility visibility);

    // The count-down shows when less than this many milliseconds are left.
    int TimerDuration = 10000;
    // Presses do nothing.
    bool PreventDefaults = false;

    // Starts a recording and the blinking; nothing while one runs.
    void StartRecording();
    // Stops a running recording without opening the sharing list, and the blinking.
    void StopRecording();
    // Stops, and when something was recorded leaves the game screen for the sharing list
    // until it closes. Not awaited by its callers.
    QCoro::Task<> StopRecordingAndShowShareList();

    // The shown picture: 1 and 2 the blink pictures, any other value the idle one.
    void SetButtonState(int state);
    int ButtonState() const { return m_state; }
    // The count-down text shown, empty while none is shown.
    QString TimerText() const;
    bool IsTimerShown() const;

signals:
    void TimerLookChanged();

protected:
    void OnApplyTemplate() override;

private:
    void ToggleRecording(PressedEventArgs& e);
    void StartBlinking();
    void StopBlinking();
    void OnTimerUpdate(uint64_t generation);
    void ShowIdle();
    void SetTimerVisible(bool visible);
    void LoadStateImage(const char* part, const std::string& source);

    QString QSourceRecordState1() const { return QString::fromStdString(m_sourceRecordState1); }
    void SetQSourceRecordState1(const QString& source) { SetSourceRecordState1(source.toStdString()); }
    QString QSourceRecordState2() const { return QString::fromStdString(m_sourceRecordState2); }
    void SetQSourceRecordState2(const QString& source) { SetSourceRecordState2(source.toStdString()); }
    qreal TimerMarginLeft() const { return m_timerMargin.Left; }
    qreal TimerMarginTop() const { return m_timerMargin.Top; }
    qreal TimerMarginRight() const { return m_timerMargin.Right; }
    qreal TimerMarginBottom() const { return m_timerMargin.Bottom; }
    void SetUniformTimerMargin(qreal all) { SetTimerMargin(Runtime::Xaml::Thickness::Uniform(all)); }

    int m_state = -1;
    std::shared_ptr<WinUtils::Utils::VxThreadPoolTimer> m_timer;
    // Tells the ticks of the running timer from late ones of a stopped timer.
    uint64_t m_timerGeneration = 0;
    bool m_inToggle = false;
    // The sharing list is up: presses wait for it (a new recording would drop its clip).
    bool m_listShown = false;

    std::string m_sourceRecordState1;
    std::string m_sourceRecordState2;
    qreal m_timerVerticalOffset = 0;
    qreal m_timerFontSize = 0;
    qreal m_timerWidth = 0;
    qreal m_timerHeight = 0;
    qreal m_timerBorderRadius = 0;
    Runtime::Xaml::Thickness m_timerMargin{};
    int m_timerZIndex = 0;
    bool m_timerBackgroundVisible = true;
};

} // namespace Veltrix::UI
