// The info menu: a full-screen sheet with the child-mode and settings rows, three big
// buttons (store, website, how to play) and a footer with the maker's links (each text
// holds a hyperlink; the code makes one without an address plain text). The body is
// laid out at 480 x 760 and scaled to the window by the view box. The buttons are as tall
// as their pictures (65 px inside the nine-patch border): taller, the big buttons' icons
// would stretch.
import QtQuick
import Runtime.Xaml 1.0

XGrid {
    id: page
    objectName: "Background"
    background: "#99000000"
    // A window under 600 px tall closes the gaps between the buttons, so that the footer
    // keeps clear of them down to 500 px.
    readonly property bool compact: height < 600

    StateGroup {
        objectName: "DeviceType"
        states: [
            State { name: "phone" },
            State { name: "desktop" }
        ]
    }

    XGrid {
        objectName: "LayoutRoot"
        opacity: 0

        XGrid {
            objectName: "modalPopupGrid"
            background: "#fff8ec"

            NinePatchImage { objectName: "BackgroundImage"; Xaml.hitTestVisible: false }

            // The body keeps its design size where the window is larger and shrinks with
            // a smaller one; it is never scaled, so its texts keep their size.
            XGrid {
                objectName: "popupViewbox"
                Xaml.margin: 8

                XGrid {
                    objectName: "Root"
                    width: Math.min(480, page.width - 16)
                    height: Math.min(760, page.height - 16)
                    Xaml.horizontalAlignment: Xaml.Center
                    Xaml.verticalAlignment: Xaml.Center
                    rows: ["Auto", "*", "Auto"]

                    StackPanel {
                        objectName: "smallButtonGrid"
                        Xaml.topMargin: 64
                        Xaml.leftMargin: 24
                        Xaml.rightMargin: 24

                        XGrid {
                            objectName: "row1"
                            XGrid {
                                objectName: "childModeElement"
                                columns: ["*", "Auto"]
                                Xaml.bottomMargin: 10
                                NinePatchButton {
                                    objectName: "buttonChildMode"
                                    height: 65
                                    foreground: "#283c5a"
                                    // Beside the switch or the arrow the button is narrow in a small window.
                                    fontSize: page.width < 400 ? 20 : 26
                                    fontWeight: 800
                                }
                                SwitchButton {
                                    objectName: "childModeSwitch"
                                    Xaml.column: 1
                                    width: 96
                                    height: 44
                                    Xaml.leftMargin: 12
                                    Xaml.verticalAlignment: Xaml.Center
                                }
                            }
                        }
                        XGrid {
                            objectName: "row2"
                            XGrid {
                                objectName: "settingsElement"
                                columns: ["*", "Auto"]
                                NinePatchButton {
                                    objectName: "buttonSettings"
                                    height: 65
                                    foreground: "#283c5a"
                                    // Beside the switch or the arrow the button is narrow in a small window.
                                    fontSize: page.width < 400 ? 20 : 26
                                    fontWeight: 800
                                }
                                // Opens the settings like the button beside it.
                                Image {
                                    objectName: "SettingsArrow"
                                    Xaml.column: 1
                                    width: 28
                                    height: 28
                                    Xaml.leftMargin: 12
                                    Xaml.verticalAlignment: Xaml.Center
                                }
                            }
                        }
                    }

                    StackPanel {
                        objectName: "bigButtonGrid"
                        Xaml.row: 1
                        Xaml.verticalAlignment: Xaml.Start
                        Xaml.topMargin: page.compact ? 10 : 28
                        Xaml.leftMargin: 24
                        Xaml.rightMargin: 24

                        XGrid {
                            objectName: "row3"
                            NinePatchButton {
                                objectName: "buttonStore"
                                height: 65
                                fontSize: 30
                                fontWeight: 800
                                foreground: "#ffffff"
                                Xaml.bottomMargin: page.compact ? 6 : 12
                            }
                        }
                        XGrid {
                            objectName: "row4"
                            NinePatchButton {
                                objectName: "buttonWebsite"
                                height: 65
                                fontSize: 30
                                fontWeight: 800
                                foreground: "#ffffff"
                                Xaml.bottomMargin: page.compact ? 6 : 12
                            }
                        }
                        XGrid {
                            objectName: "row5"
                            NinePatchButton {
                                objectName: "buttonHowToPlay"
                                height: 65
                                fontSize: 30
                                fontWeight: 800
                                foreground: "#ffffff"
                            }
                        }
                    }

                    XGrid {
                        objectName: "FooterGrid"
                        Xaml.row: 2

                        Image { objectName: "FooterBackground"; Xaml.hitTestVisible: false }

                        StackPanel {
                            objectName: "FooterElement"
                            orientation: StackPanel.Vertical
                            Xaml.horizontalAlignment: Xaml.Center
                            Xaml.margin: page.compact ? 6 : 12

                            StackPanel {
                                objectName: "PolicyLinks"
                                orientation: StackPanel.Horizontal
                                Xaml.horizontalAlignment: Xaml.Center
                                TextBlock { objectName: "PrivacyPolicyButtonElement"; fontSize: 15; foreground: "#3a78c2"; Hyperlink {} }
                                TextBlock { objectName: "Dot1Element"; text: "\u00B7"; fontSize: 15; foreground: "#5d6673"; Xaml.leftMargin: 6; Xaml.rightMargin: 6 }
                                TextBlock { objectName: "EULAButtonElement"; fontSize: 15; foreground: "#3a78c2"; Hyperlink {} }
                                TextBlock { objectName: "Dot2Element"; text: "\u00B7"; fontSize: 15; foreground: "#5d6673"; Xaml.leftMargin: 6; Xaml.rightMargin: 6 }
                                TextBlock { objectName: "ContactButtonElement"; fontSize: 15; foreground: "#3a78c2"; Hyperlink {} }
                            }
                            StackPanel {
                                objectName: "CompanyLine"
                                orientation: StackPanel.Horizontal
                                Xaml.horizontalAlignment: Xaml.Center
                                Xaml.leftMargin: 8
                                TextBlock { objectName: "CopyrightElement"; fontSize: 15; foreground: "#5d6673" }
                                TextBlock { objectName: "VeltrixLimitedButtonElement"; fontSize: 15; foreground: "#3a78c2"; Xaml.leftMargin: 6; Hyperlink {} }
                                TextBlock { objectName: "AmpElement"; text: "&"; fontSize: 15; foreground: "#5d6673"; Xaml.leftMargin: 5; Xaml.rightMargin: 5 }
                                TextBlock { objectName: "OthersButtonElement"; fontSize: 15; foreground: "#3a78c2"; Hyperlink {} }
                            }
                        }
                    }

                }
            }

            // The host keeps the close button clear of the window's edge (the button's own
            // margin is 0).
            XGrid {
                objectName: "CloseButtonHost"
                width: 56
                height: 56
                Xaml.margin: 14
                Xaml.horizontalAlignment: Xaml.End
                Xaml.verticalAlignment: Xaml.Start

                ImageButton {
                    objectName: "CloseButton"
                    width: 56
                    height: 56
                }
            }
        }
    }
}
