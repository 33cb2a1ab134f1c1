// The age gate: a tinted layer and a body with the question, a column of years between
// two arrows (three rows shown; the middle one, between two lines, is the answer), the
// OK button and the privacy-policy link. The close button sits in the corner.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    objectName: "PopupBackground"
    background: "#99000000"
    opacity: 0

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone"; PropertyChanges { target: viewbox; stretchDirection: Viewbox.Both } },
            // A desktop window is larger than the dialog: it keeps its size there.
            State { name: "desktop"; PropertyChanges { target: viewbox; stretchDirection: Viewbox.DownOnly } }
        ]
    }

    Viewbox {
        id: viewbox
        Xaml.margin: 12

        // A fixed-size box: the view box scales the dialog as a whole.
        Item {
            width: 400
            height: 540

            XGrid {
                objectName: "PopupMain"
                width: 400
                height: 540

                NinePatchImage { objectName: "BackgroundImage"; Xaml.hitTestVisible: false }

                XGrid {
                    objectName: "Background"
                    rows: ["Auto", "Auto", "*", "Auto"]
                    Xaml.margin: 24

                    TextBlock {
                        objectName: "InstructionsText"
                        foreground: "#283c5a"
                        fontSize: 22
                        fontWeight: 700
                        wrap: true
                        textAlignment: TextBlock.Center
                        Xaml.topMargin: 6
                        Xaml.bottomMargin: 6
                        Xaml.rightMargin: 40
                        Xaml.leftMargin: 40
                    }

                    XGrid {
                        Xaml.row: 1
                        rows: ["Auto", "150", "Auto"]
                        width: 220
                        Xaml.horizontalAlignment: Xaml.Center
                        Xaml.topMargin: 8

                        Image {
                            objectName: "ArrowUp"
                            width: 48
                            height: 48
                            fillMode: Image.PreserveAspectFit
                            Xaml.horizontalAlignment: Xaml.Center
                        }
                        XGrid {
                            Xaml.row: 1
                            background: "#f1ead9"
                            // Lines above and below the middle row: the answer.
                            Rectangle { height: 2; color: "#9aa8c0"; Xaml.verticalAlignment: Xaml.Start; Xaml.topMargin: 49; Xaml.hitTestVisible: false }
                            Rectangle { height: 2; color: "#9aa8c0"; Xaml.verticalAlignment: Xaml.Start; Xaml.topMargin: 99; Xaml.hitTestVisible: false }
                            Flickable {
                                id: scroller
                                objectName: "scrollViewer"
                                clip: true
                                contentWidth: width
                                contentHeight: years.height
                                boundsBehavior: Flickable.StopAtBounds
                                StackPanel {
                                    id: years
                                    objectName: "YearStackPanel"
                                    width: scroller.width
                                }
                            }
                            Rectangle {
                                objectName: "GradientTop"
                                height: 50
                                Xaml.verticalAlignment: Xaml.Start
                                Xaml.hitTestVisible: false
                                gradient: Gradient {
                                    GradientStop { position: 0; color: "#f0f1ead9" }
                                    GradientStop { position: 1; color: "#00f1ead9" }
                                }
                            }
                            Rectangle {
                                objectName: "GradientBottom"
                                height: 50
                                Xaml.verticalAlignment: Xaml.End
                                Xaml.hitTestVisible: false
                                gradient: Gradient {
                                    GradientStop { position: 0; color: "#00f1ead9" }
                                    GradientStop { position: 1; color: "#f0f1ead9" }
                                }
                            }
                        }
                        Image {
                            objectName: "ArrowDown"
                            Xaml.row: 2
                            width: 48
                            height: 48
                            fillMode: Image.PreserveAspectFit
                            Xaml.horizontalAlignment: Xaml.Center
                        }
                    }

                    NinePatchButton {
                        objectName: "OkButton"
                        Xaml.row: 2
                        width: 200
                        height: 64
                        fontSize: 30
                        background: "#60ba6e"
                        foreground: "white"
                        Xaml.horizontalAlignment: Xaml.Center
                        Xaml.verticalAlignment: Xaml.Center
                    }

                    TextBlock {
                        objectName: "PrivacyPolicyButtonElement"
                        Xaml.row: 3
                        foreground: "#4678be"
                        fontSize: 16
                        Xaml.horizontalAlignment: Xaml.Center
                        Run { objectName: "PrivacyPolicyRunElement" }
                    }
                }
                ImageButton {
                    objectName: "CloseButton"
                    width: 44
                    height: 44
                    Xaml.horizontalAlignment: Xaml.End
                    Xaml.verticalAlignment: Xaml.Start
                    Xaml.margin: 8
                }
            }
        }
    }
}
