#pragma once

#include "platform/Parlora/SettingsProperty.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Veltrix::XAML {

enum class ElementType : std::int32_t { Checkbox = 0, Button = 1, Combobox = 2, DateTimePicker = 3, CheckboxWithTimePicker = 4 };

enum class Group : std::int32_t { Unspecified = 0, Notifications = 1, Settings = 2 };

// One row of the settings menu: an application setting (whose check box stores it at
// once) or a custom row that another component supplies. UI thread only.
class SettingsEntry {
public:
    // Called when the row is used: the check box's new state, false for buttons and
    // drop-down lists.
    using EntryHandler = std::function<void(bool isChecked)>;

    SettingsEntry(std::string title, std::string description, Parlora::SettingsProperty property,
                  Group group = Group::Unspecified);
    virtual ~SettingsEntry() = default;

    bool Active = true;
    std::string Title;
    std::string Description;
    std::int32_t SelectedIndexComboBox = 0;
    std::vector<std::string> StringArray;
    Parlora::SettingsProperty Property;
    XAML::Group Group;
    XAML::ElementType ElementType = ElementType::Checkbox;
    std::function<bool()> CheckboxStateHandler;
    EntryHandler Handler;

    // CheckboxStateHandler's answer; false without one.
    virtual bool IsChecked() const;

private:
    void BindBuiltInSetting();
};

} // namespace Veltrix::XAML
