// The child lock: a tinted layer (a tap on it closes the lock) and a body with the title,
// the instruction, the two digits to enter in words, the two entry fields with a clear
// button, and a keypad of six number buttons in two rows.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupBackground"
    opacity: 0
    columns: ["*", "10*", "*"]
    columnNames: ["Col1", "Col2", "Col3"]

    // The tint; it takes the taps beside the body.
    Rectangle { objectName: "Background"; color: "#99000000"; Xaml.columnSpan: 3 }

    Viewbox {
        Xaml.column: 1
        Xaml.margin: 12
        stretchDirection: Viewbox.DownOnly

        // A fixed-size box: the view box scales the dialog as a whole.
        Item {
            width: 420
            height: 560

            XGrid {
                objectName: "PopupMain"
                width: 420
                height: 560

                NinePatchImage { objectName: "BackgroundImage"; Xaml.hitTestVisible: false }

                XGrid {
                    rows: ["Auto", "Auto", "Auto", "Auto", "*"]
                    Xaml.margin: 24

                    TextBlock {
                        objectName: "title"
                        foreground: "#283c5a"
                        fontSize: 30
                        fontWeight: 800
                        textAlignment: TextBlock.Center
                        Xaml.horizontalAlignment: Xaml.Center
                        Xaml.margin: 6
                    }
                    TextBlock {
                        objectName: "instructions"
                        Xaml.row: 1
                        foreground: "#283c5a"
                        fontSize: 20
                        fontWeight: 600
                        wrap: true
                        textAlignment: TextBlock.Center
                        Xaml.margin: 6
                    }
                    XGrid {
                        Xaml.row: 2
                        columns: ["*", "*"]
                        Xaml.margin: 4
                        TextBlock {
                            objectName: "number1text"
                            foreground: "#283c5a"
                            fontSize: 26
                            fontWeight: 700
                            Xaml.horizontalAlignment: Xaml.Center
                        }
                        TextBlock {
                            objectName: "number2text"
                            Xaml.column: 1
                            foreground: "#283c5a"
                            fontSize: 26
                            fontWeight: 700
                            Xaml.horizontalAlignment: Xaml.Center
                        }
                    }
                    XGrid {
                        Xaml.row: 3
                        height: 76
                        columns: ["*", "*"]
                        background: "#e9e2d2"
                        Xaml.margin: 6

                        NinePatchImage { objectName: "InputNumbersBackground"; Xaml.columnSpan: 2; Xaml.hitTestVisible: false }
                        TextBlock {
                            objectName: "field1"
                            foreground: "#323232"
                            fontSize: 44
                            fontWeight: 800
                            Xaml.horizontalAlignment: Xaml.Center
                            Xaml.verticalAlignment: Xaml.Center
                        }
                        TextBlock {
                            objectName: "field2"
                            Xaml.column: 1
                            foreground: "#323232"
                            fontSize: 44
                            fontWeight: 800
                            Xaml.horizontalAlignment: Xaml.Center
                            Xaml.verticalAlignment: Xaml.Center
                        }
                        ImageButton {
                            objectName: "clearButton"
                            Xaml.column: 1
                            width: 40
                            height: 40
                            Xaml.horizontalAlignment: Xaml.End
                            Xaml.verticalAlignment: Xaml.Center
                            Xaml.margin: 8
                        }
                    }
                    XGrid {
                        objectName: "buttonsGrid"
                        Xaml.row: 4
                        rows: ["*", "*"]
                        columns: ["*", "*", "*"]
                        Xaml.topMargin: 8

                        NinePatchButton { objectName: "numberButton0"; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                        NinePatchButton { objectName: "numberButton1"; Xaml.column: 1; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                        NinePatchButton { objectName: "numberButton2"; Xaml.column: 2; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                        NinePatchButton { objectName: "numberButton3"; Xaml.row: 1; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                        NinePatchButton { objectName: "numberButton4"; Xaml.row: 1; Xaml.column: 1; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                        NinePatchButton { objectName: "numberButton5"; Xaml.row: 1; Xaml.column: 2; fontSize: 40; background: "#e6dcc8"; foreground: "#283c5a"; Xaml.margin: 6 }
                    }
                }
                ImageButton {
                    objectName: "CloseButton"
                    width: 44
                    height: 44
                    Xaml.horizontalAlignment: Xaml.End
                    Xaml.verticalAlignment: Xaml.Start
                }
            }
        }
    }
}
