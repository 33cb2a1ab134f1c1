/*
 * Settings row that shows a title and a time picker, built afresh each time AddToPanel is called.
 * The stored Time seeds the picker, and user edits flow back into Time and then to
 * TimePickerHandler. Only weak references to the controls are kept, so rebuilding first takes any
 * surviving earlier controls out of their panel.
 */
#include "Parlora/Veltrix/XAML/TimePickerSettingsEntry.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TimePicker.h"

namespace Veltrix::XAML {

using Runtime::Xaml::Element;

TimePickerSettingsEntry::TimePickerSettingsEntry(std::string title, XAML::Group group)
    : SettingsEntry(std::move(title), "", Parlora::SettingsProperty::Custom, group)
{
    ElementType = ElementType::DateTimePicker;
}

Runtime::Xaml::TimePicker* TimePickerSettingsEntry::Picker() const
{
    // Returns null once the panel has released the picker, and the pointer is valid only while the
    // picker still exists.
    return static_cast<Runtime::Xaml::TimePicker*>(m_timePicker.lock().get());
}

void TimePickerSettingsEntry::Detach(const std::weak_ptr<QQuickItem>& weak)
{
    const auto element = weak.lock();
    // Controls that are already gone, or no longer in any panel, are skipped.
    if (element && element->parentItem())
        Element::RemoveFromParent(element.get());
}

void TimePickerSettingsEntry::AddToPanel(QQuickItem* panel) { AddTimePicker(panel); }

void TimePickerSettingsEntry::AddTimePicker(QQuickItem* panel)
{
    // A picker made before is taken out of its panel and let go with its handler.
    Detach(m_titleTextBlock);
    Detach(m_timePicker);
    auto title = std::make_shared<Runtime::Xaml::TextBlock>();
    title->setObjectName(QStringLiteral("TimePickerTitle"));
    title->SetText(QString::fromStdString(Title));
    auto picker = std::make_shared<Runtime::Xaml::TimePicker>();
    // Seconds are truncated to whole minutes; the default 19 hours becomes 1140 minutes.
    picker->SetTime(std::chrono::duration_cast<std::chrono::minutes>(Time));
    picker->TimeChanged.connect([this](Runtime::Xaml::TimePicker&, const Runtime::Xaml::TimePickerValueChangedEventArgs& e) {
        // Time is updated before the handler runs, so the handler and any later reader agree.
        Time = e.NewTime;
        if (TimePickerHandler)
            TimePickerHandler(Time);
    });
    m_titleTextBlock = title;
    m_timePicker = picker;
    Element::AppendChild(panel, title);
    Element::AppendChild(panel, picker);
    m_currentParent = panel;
}

} // namespace Veltrix::XAML
