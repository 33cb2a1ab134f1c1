// The framework's common styles, shared by its screens whatever the app's look: a
// screen applies one by key through UITheme::AssignCommonStyle.
import QtQuick
import Runtime.Xaml 1.0

Item {
    XStyle { key: "CommonTitleTextStyle"; setters: ({ "fontSize": 28, "fontWeight": 700 }) }
    XStyle { key: "CommonBodyTextStyle"; setters: ({ "fontSize": 18 }) }
    XStyle { key: "CommonButtonTextStyle"; setters: ({ "fontSize": 22, "fontWeight": 600 }) }
}
