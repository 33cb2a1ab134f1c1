#pragma once

#include "Parlora/Veltrix/XAML/SettingsEntry.h"

#include <QPointer>
#include <QQuickItem>

#include <chrono>
#include <functional>
#include <memory>

namespace Runtime::Xaml {
class TextBlock;
class TimePicker;
} // namespace Runtime::Xaml

namespace Veltrix::XAML {

// A custom settings row with a time of day. The row's controls live in one panel at a
// time: adding the entry to another panel moves them there. UI thread only.
class TimePickerSettingsEntry : public SettingsEntry {
public:
    TimePickerSettingsEntry(std::string title, XAML::Group group);

    std::chrono::seconds Time{std::chrono::hours(19)};
    // Called with the new time of day whenever the user changes it.
    std::function<void(std::chrono::seconds time)> TimePickerHandler;

    virtual void AddToPanel(QQuickItem* panel);

protected:
    Runtime::Xaml::TimePicker* Picker() const;
    void AddTimePicker(QQuickItem* panel);
    // Takes a control made before out of its panel.
    static void Detach(const std::weak_ptr<QQuickItem>& element);

    // The panel owns the controls; the entry (which lives for the whole process) only
    // finds them again while they exist.
    QPointer<QQuickItem> m_currentParent;
    std::weak_ptr<QQuickItem> m_titleTextBlock;
    std::weak_ptr<QQuickItem> m_timePicker;
};

} // namespace Veltrix::XAML
