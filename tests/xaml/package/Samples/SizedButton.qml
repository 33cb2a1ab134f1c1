// A template that declares its size and has no implicit size of its own.
import QtQuick

Item {
    objectName: "RootItem"
    width: 40
    height: 30
}
