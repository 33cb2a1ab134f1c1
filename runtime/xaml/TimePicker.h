#pragma once

#include "runtime/xaml/QuickControl.h"

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <memory>

namespace Runtime::Xaml {

struct TimePickerValueChangedEventArgs {
    std::chrono::minutes OldTime;
    std::chrono::minutes NewTime;
};

// A time of day picked on two wheels (Qt Quick Controls' Tumbler): hours 00-23 and
// minutes in steps of MinuteIncrement. Time is minutes since midnight; TimeChanged
// follows each change, by code or by the user turning a wheel (once it comes to rest). In markup:
// `TimePicker { objectName: "Alarm"; minuteIncrement: 5 }`. UI thread only.
class TimePicker : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(int minuteIncrement READ MinuteIncrement WRITE SetMinuteIncrement NOTIFY TimeChangedSignal)
    Q_PROPERTY(int minutesOfDay READ MinutesOfDay WRITE SetMinutesOfDay NOTIFY TimeChangedSignal)

public:
    explicit TimePicker(QQuickItem* parent = nullptr);

    std::chrono::minutes Time() const { return m_time; }
    // Clamped to the day and rounded down to the minute step.
    void SetTime(std::chrono::minutes time);
    int MinuteIncrement() const { return m_minuteIncrement; }
    // 1 to 30; the time is rounded down to the new step.
    void SetMinuteIncrement(int increment);

    QQuickItem* HourWheel() const { return m_hours; }
    QQuickItem* MinuteWheel() const { return m_minutes; }

    boost::signals2::signal<void(TimePicker& sender, const TimePickerValueChangedEventArgs& e)> TimeChanged;

signals:
    void TimeChangedSignal();

private slots:
    void OnWheelTurned();

private:
    int MinutesOfDay() const { return static_cast<int>(m_time.count()); }
    void SetMinutesOfDay(int minutes) { SetTime(std::chrono::minutes(minutes)); }
    void ReadWheels();
    void ShowTime();
    void Change(std::chrono::minutes time);

    QQuickItem* m_hours = nullptr;
    QQuickItem* m_minutes = nullptr;
    std::chrono::minutes m_time{0};
    int m_minuteIncrement = 1;
    bool m_showing = false;
    bool m_readPending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Runtime::Xaml
