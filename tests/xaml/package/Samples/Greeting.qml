// Binds a property of the derived class that loads it.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    Text { objectName: "Label"; text: control.greeting }
}
