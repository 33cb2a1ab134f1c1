#pragma once

#include "Parlora/Veltrix/XAML/TimePickerSettingsEntry.h"

#include <functional>
#include <string>

namespace Veltrix::XAML {

// A check box that switches a time of day on and off (the daily reminder's row): the
// picker is enabled only while the box is ticked. UI thread only.
class CheckboxWithTimePickerSettingsEntry : public TimePickerSettingsEntry {
public:
    CheckboxWithTimePickerSettingsEntry(std::string checkBoxTitle, std::string timePickerTitle, XAML::Group group);

    bool IsChecked() const override { return m_isChecked; }
    // Also ticks the box on screen and enables or disables the picker.
    void SetIsChecked(bool checked);
    std::function<void(bool checked)> CheckboxHandler;

    void SetStyles(std::string checkBoxStyle, std::string descriptionStyle);
    void AddToPanel(QQuickItem* panel) override;

    const std::string& CheckBoxTitle() const { return m_checkBoxTitle; }

private:
    void ShowChecked();

    std::string m_checkBoxTitle;
    std::string m_timePickerTitle;
    std::string m_checkBoxStyle;
    std::string m_descriptionStyle;
    std::weak_ptr<QQuickItem> m_checkBox;
    bool m_isChecked = false;
};

} // namespace Veltrix::XAML
