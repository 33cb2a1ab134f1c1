/*
 * Shows a minutes-since-midnight value on an hour wheel and a minute wheel built from inline QML.
 * Code sets the time through SetTime, which rounds it and calls ShowTime to turn the wheels. Wheel
 * signals schedule one deferred ReadWheels, which turns the wheel positions back into a time. Both
 * paths end in Change, which stores the time and raises both change signals only when it differs.
 * m_showing stops the wheels' own signals from being read back while code turns them.
 */
#include "runtime/xaml/TimePicker.h"

#include "runtime/threading/UiThread.h"

#include <QStringList>

#include <algorithm>

namespace Runtime::Xaml {

namespace {

constexpr const char* TimePickerQml = R"(import QtQuick
import QtQuick.Controls.Basic
Row {
    spacing: 4
    Tumbler { objectName: "HourWheel"; visibleItemCount: 3; wrap: true; implicitWidth: 48; implicitHeight: 120 }
    Label { text: ":"; height: 120; verticalAlignment: Text.AlignVCenter }
    Tumbler { objectName: "MinuteWheel"; visibleItemCount: 3; wrap: true; implicitWidth: 48; implicitHeight: 120 }
}
)";

constexpr int MinutesPerDay = 24 * 60;

QStringList TwoDigitNumbers(int count, int step)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("%1").arg(i * step, 2, 10, QLatin1Char('0'));
    return numbers;
}

} // namespace

TimePicker::TimePicker(QQuickItem* parent) : QuickControl(parent)
{
    QQuickItem* row = Host(TimePickerQml);
    m_hours = row->findChild<QQuickItem*>(QStringLiteral("HourWheel"));
    m_minutes = row->findChild<QQuickItem*>(QStringLiteral("MinuteWheel"));
    m_hours->setProperty("model", TwoDigitNumbers(24, 1));
    m_minutes->setProperty("model", TwoDigitNumbers(60, 1));
    for (QQuickItem* wheel : {m_hours, m_minutes}) {
        connect(wheel, SIGNAL(currentIndexChanged()), this, SLOT(OnWheelTurned()));
        connect(wheel, SIGNAL(movingChanged()), this, SLOT(OnWheelTurned()));
    }
    ShowTime();
}

void TimePicker::SetTime(std::chrono::minutes time)
{
    int minutes = std::clamp(static_cast<int>(time.count()), 0, MinutesPerDay - 1);
    // Rounds down within the hour: 637 (10:37) with step 5 loses 2 and becomes 635 (10:35).
    minutes -= (minutes % 60) % m_minuteIncrement;
    Change(std::chrono::minutes(minutes));
    ShowTime();
}

void TimePicker::SetMinuteIncrement(int increment)
{
    increment = std::clamp(increment, 1, 30);
    if (increment == m_minuteIncrement)
        return;
    m_minuteIncrement = increment;
    m_showing = true;
    // A step of 7 gives 9 entries, 00 to 56. m_showing keeps the model swap from scheduling a
    // read, and SetTime then rounds the time to the new step.
    m_minutes->setProperty("model", TwoDigitNumbers((60 + increment - 1) / increment, increment));
    m_showing = false;
    SetTime(m_time);
}

void TimePicker::ShowTime()
{
    m_showing = true;
    const int minutes = static_cast<int>(m_time.count());
    m_hours->setProperty("currentIndex", minutes / 60);
    m_minutes->setProperty("currentIndex", (minutes % 60) / m_minuteIncrement);
    m_showing = false;
}

// A spinning wheel passes many entries, and a released wheel may stop for a moment
// before it snaps to an entry: the time is read once the wheels' signals of the moment
// have all come in, and only while neither wheel moves.
void TimePicker::OnWheelTurned()
{
    if (m_showing || m_readPending)
        return;
    m_readPending = true;
    // The posted call runs ReadWheels only if m_alive, and with it the picker, still exists.
    std::weak_ptr<bool> alive = m_alive;
    PostToUiThread([this, alive] {
        if (alive.lock())
            ReadWheels();
    });
}

void TimePicker::ReadWheels()
{
    m_readPending = false;
    if (m_hours->property("moving").toBool() || m_minutes->property("moving").toBool())
        return;
    // A negative wheel index is read as 0.
    const int hour = std::max(0, m_hours->property("currentIndex").toInt());
    const int minute = std::max(0, m_minutes->property("currentIndex").toInt()) * m_minuteIncrement;
    Change(std::chrono::minutes(hour * 60 + minute));
}

void TimePicker::Change(std::chrono::minutes time)
{
    if (time == m_time)
        return;
    const TimePickerValueChangedEventArgs args{m_time, time};
    m_time = time;
    emit TimeChangedSignal();
    Raise([this, &args] { TimeChanged(*this, args); });
}

} // namespace Runtime::Xaml
