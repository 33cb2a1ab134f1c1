/*
 * Wires an EventLog to one control so a test can later check which pointer, tap and manipulation
 * events fired, and in what order. Each handler appends "name.event" to Entries. Pointer handlers
 * also overwrite the last original source, and manipulation handlers the last cumulative
 * translation.
 */
#include "tests/xaml/XamlTestSupport.h"

namespace XamlTests {

using namespace Runtime::Xaml;

void EventLog::Track(Control& control, const std::string& name)
{
    // Builds one handler per event name. The name is copied into each lambda, so handlers stay
    // valid after the caller's string is gone, but this log must outlive the control's
    // connections.
    const auto pointer = [this, name](const char* event) {
        return [this, name, event](Control*, PointerRoutedEventArgs& e) {
            Entries.push_back(name + "." + event);
            LastOriginalSource = e.OriginalSource();
        };
    };
    const auto manipulation = [this, name](const char* event) {
        return [this, name, event](Control*, ManipulationRoutedEventArgs& e) {
            Entries.push_back(name + "." + event);
            LastCumulative = e.Cumulative.Translation;
        };
    };
    control.PointerPressed.connect(pointer("Pressed"));
    control.PointerReleased.connect(pointer("Released"));
    control.PointerExited.connect(pointer("Exited"));
    control.PointerCanceled.connect(pointer("Canceled"));
    control.PointerCaptureLost.connect(pointer("CaptureLost"));
    control.Tapped.connect([this, name](Control*, TappedRoutedEventArgs&) { Entries.push_back(name + ".Tapped"); });
    control.ManipulationStarting.connect(manipulation("Starting"));
    control.ManipulationStarted.connect(manipulation("Started"));
    control.ManipulationDelta.connect(manipulation("Delta"));
    control.ManipulationCompleted.connect(manipulation("Completed"));
}

} // namespace XamlTests
