// Application resources for the style tests.
import QtQuick
import Runtime.Xaml 1.0

Item {
    XStyle { key: "BigText"; setters: ({ "font.pixelSize": 40, "color": "#ffffff" }) }
    XStyle { key: "BigRedText"; basedOn: "BigText"; setters: ({ "color": "#ff0000" }) }
}
