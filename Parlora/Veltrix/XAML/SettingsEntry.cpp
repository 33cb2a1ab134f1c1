/*
 * Ties each built-in settings row to the application setting it shows and stores. The constructor
 * routes the row's property through BindBuiltInSetting. DeleteLocalSettings becomes a button that
 * asks before erasing local data. A property found in the binding table gets a Handler that writes
 * the new check-box state through the setter, and a CheckboxStateHandler that reads the getter.
 * Any other property, such as a custom row, keeps empty handlers for its owner to fill, so
 * IsChecked answers false until then.
 */
#include "Parlora/Veltrix/XAML/SettingsEntry.h"

#include "Parlora/Veltrix/XAML/LocalDataEraser.h"
#include "platform/Parlora/ParloraApplicationSettings.h"

namespace Veltrix::XAML {

using Parlora::ParloraApplicationSettings;
using Parlora::SettingsProperty;

namespace {

// A pair of plain function pointers to the static getter and setter of one application setting.
struct Binding {
    bool (*get)();
    void (*set)(bool);
};

// The application setting behind each built-in check-box row.
const Binding* BindingOf(SettingsProperty property)
{
    using S = ParloraApplicationSettings;
    // Function-local statics are built once and live for the whole program, so the pointer
    // BindingOf returns never dangles.
    static const Binding childMode{&S::IsChildMode, &S::SetIsChildMode};
    static const Binding violence{&S::IsViolenceAllowed, &S::SetIsViolenceAllowed};
    static const Binding push{&S::PushNotifications, &S::SetPushNotifications};
    static const Binding listening{&S::LongerListening, &S::SetLongerListening};
    static const Binding videos{&S::UserRecordedVideos, &S::SetUserRecordedVideos};
    static const Binding toys{&S::LuminorToys, &S::SetLuminorToys};
    static const Binding debug{&S::IsDebugMode, &S::SetIsDebugMode};
    static const Binding stackTrace{&S::IsStackTraceMode, &S::SetIsStackTraceMode};
    static const Binding popups{&S::ShowDebugPopups, &S::SetShowDebugPopups};
    static const Binding ads{&S::DebugAds, &S::SetDebugAds};
    static const Binding memory{&S::IsMemoryLabel, &S::SetIsMemoryLabel};
    switch (property) {
    case SettingsProperty::ChildMode: return &childMode;
    case SettingsProperty::Violence: return &violence;
    case SettingsProperty::PushNotifications: return &push;
    case SettingsProperty::LongerListening: return &listening;
    case SettingsProperty::UserRecordedVideos: return &videos;
    case SettingsProperty::LuminorToys: return &toys;
    case SettingsProperty::DebugMode: return &debug;
    case SettingsProperty::StackTraceMode: return &stackTrace;
    case SettingsProperty::ShowDebugPopups: return &popups;
    case SettingsProperty::DebugAds: return &ads;
    case SettingsProperty::MemoryLabel: return &memory;
    // Custom rows, DeleteLocalSettings and every property not listed above come here; a null
    // result means "not a built-in check box".
    default: return nullptr;
    }
}

} // namespace

SettingsEntry::SettingsEntry(std::string title, std::string description, SettingsProperty property, XAML::Group group)
    : Title(std::move(title)), Description(std::move(description)), Property(property), Group(group)
{
    // This runs in the constructor body, after Property has been initialised, because the binding
    // is chosen by Property.
    BindBuiltInSetting();
}

void SettingsEntry::BindBuiltInSetting()
{
    // This test comes before the table lookup because DeleteLocalSettings has no entry there and
    // would otherwise stay a check box with no handlers.
    if (Property == SettingsProperty::DeleteLocalSettings) {
        ElementType = ElementType::Button;
        Handler = [](bool) { LocalDataEraser::AskAndDeleteAll(); };
        return;
    }
    const Binding* binding = BindingOf(Property);
    if (!binding)
        return;
    // The setter's function pointer is copied into the lambda, so Handler does not depend on the
    // Binding object.
    Handler = [set = binding->set](bool isChecked) { set(isChecked); };
    CheckboxStateHandler = binding->get;
}

// An entry without a state handler reads as unchecked. This covers buttons and custom rows whose
// owner set none.
bool SettingsEntry::IsChecked() const { return CheckboxStateHandler ? CheckboxStateHandler() : false; }

} // namespace Veltrix::XAML
