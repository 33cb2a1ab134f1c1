/*
 * Registers the runtime's text pieces, controls, declared storyboard types and the `Fonts`
 * singleton under one URI at version 1.0, so markup can create them by name.
 */
#include "runtime/xaml/ControlTypes.h"

#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ComboBox.h"
#include "runtime/xaml/DeclaredStoryboard.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Hyperlink.h"
#include "runtime/xaml/InlineImage.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/Run.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"
#include "runtime/xaml/TimePicker.h"

#include <QtQml/qqml.h>

namespace Runtime::Xaml {

void ControlTypes::Register(const char* uri)
{
    // Markup reading `Fonts` gets the existing FontFamily::Instance() object itself, so markup and
    // code see the same object and the same state.
    qmlRegisterSingletonInstance(uri, 1, 0, "Fonts", &FontFamily::Instance());
    // Inline gets no markup name: markup cannot create one, but the engine still knows the type,
    // so values of it can pass through properties.
    qmlRegisterAnonymousType<Inline>(uri, 1);
    qmlRegisterType<Run>(uri, 1, 0, "Run");
    qmlRegisterType<InlineImage>(uri, 1, 0, "InlineImage");
    qmlRegisterType<Hyperlink>(uri, 1, 0, "Hyperlink");
    qmlRegisterType<TextBlock>(uri, 1, 0, "TextBlock");
    qmlRegisterType<TextBox>(uri, 1, 0, "TextBox");
    // These four markup names differ from the C++ class names: markup writes XButton, XCheckBox,
    // XComboBox and XDoubleAnimation.
    qmlRegisterType<Button>(uri, 1, 0, "XButton");
    qmlRegisterType<CheckBox>(uri, 1, 0, "XCheckBox");
    qmlRegisterType<ComboBox>(uri, 1, 0, "XComboBox");
    qmlRegisterType<TimePicker>(uri, 1, 0, "TimePicker");
    qmlRegisterType<ProgressRing>(uri, 1, 0, "ProgressRing");
    qmlRegisterType<DeclaredDoubleAnimation>(uri, 1, 0, "XDoubleAnimation");
    qmlRegisterType<DeclaredStoryboard>(uri, 1, 0, "XStoryboard");
}

} // namespace Runtime::Xaml
