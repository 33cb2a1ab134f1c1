#pragma once

namespace Runtime::Xaml {

// Registers the standard controls, text pieces, declared storyboards and the `Fonts`
// singleton as QML types: TextBlock, Run, InlineImage, Hyperlink, TextBox, XButton,
// XCheckBox, XComboBox, TimePicker, ProgressRing, XStoryboard, XDoubleAnimation.
// QmlTypes::Register calls it, once. UI thread.
class ControlTypes {
public:
    static void Register(const char* uri);
};

} // namespace Runtime::Xaml
