/*
 * Builds a settings row that adds a check box in front of the inherited time picker. m_isChecked
 * holds the state: the box writes it when toggled, SetIsChecked writes it from code, and
 * ShowChecked pushes it to whichever of the box and picker currently exist, with the picker
 * enabled only while the box is ticked.
 */
#include "Parlora/Veltrix/XAML/CheckboxWithTimePickerSettingsEntry.h"

#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TimePicker.h"

namespace Veltrix::XAML {

using Runtime::Xaml::Element;

// The base is always built before the members, so it gets its copy of timePickerTitle before
// m_timePickerTitle takes the string by move.
CheckboxWithTimePickerSettingsEntry::CheckboxWithTimePickerSettingsEntry(std::string checkBoxTitle, std::string timePickerTitle,
                                                                         XAML::Group group)
    : TimePickerSettingsEntry(timePickerTitle, group),
      m_checkBoxTitle(std::move(checkBoxTitle)),
      m_timePickerTitle(std::move(timePickerTitle))
{
    ElementType = ElementType::CheckboxWithTimePicker;
    // Lets the base read the tick state from this entry's field.
    CheckboxStateHandler = [this] { return m_isChecked; };
}

void CheckboxWithTimePickerSettingsEntry::SetStyles(std::string checkBoxStyle, std::string descriptionStyle)
{
    m_checkBoxStyle = std::move(checkBoxStyle);
    m_descriptionStyle = std::move(descriptionStyle);
}

void CheckboxWithTimePickerSettingsEntry::SetIsChecked(bool checked)
{
    m_isChecked = checked;
    ShowChecked();
}

void CheckboxWithTimePickerSettingsEntry::ShowChecked()
{
    // Before AddToPanel, or after the box is gone, neither part exists, so the state is only
    // stored and is applied when the row is next added.
    if (const auto box = m_checkBox.lock())
        static_cast<Runtime::Xaml::CheckBox*>(box.get())->SetChecked(m_isChecked);
    if (auto* picker = Picker())
        picker->setEnabled(m_isChecked);
}

void CheckboxWithTimePickerSettingsEntry::AddToPanel(QQuickItem* panel)
{
    // The row can be added again, so the old box is handed to Detach before a new one is built.
    Detach(m_checkBox);
    auto box = std::make_shared<Runtime::Xaml::CheckBox>();
    box->setObjectName(QStringLiteral("ReminderCheckBox"));
    box->SetContentText(QString::fromStdString(m_checkBoxTitle));
    box->SetChecked(m_isChecked);
    if (!m_checkBoxStyle.empty())
        Runtime::Xaml::Style::Apply(box.get(), Runtime::Xaml::Style::Find(panel, m_checkBoxStyle));
    // One handler serves both signals and reads the new state from the box, so ticking and
    // unticking take the same path.
    const auto changed = [this](Runtime::Xaml::CheckBox& sender) {
        m_isChecked = sender.IsChecked();
        if (auto* picker = Picker())
            picker->setEnabled(m_isChecked);
        if (CheckboxHandler)
            CheckboxHandler(m_isChecked);
    };
    box->Checked.connect(changed);
    box->Unchecked.connect(changed);
    // Held weakly, so the panel alone keeps the box alive.
    m_checkBox = box;
    Element::AppendChild(panel, box);
    // The picker is added after the box, and ShowChecked runs only once it exists, so its enabled
    // state matches the tick from the start.
    AddTimePicker(panel);
    ShowChecked();
}

} // namespace Veltrix::XAML
