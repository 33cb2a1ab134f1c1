// The app's styles, looked up by key from code (UITheme::AssignApplicationStyle). Sizes
// are in scene units (the 320 x 480 scene); the Landscape styles serve wide windows.
import QtQuick
import Runtime.Xaml 1.0

Item {
    XStyle { key: "ActionButton"; setters: ({ "width": 56, "height": 56, "Xaml.margin": 6 }) }
    XStyle { key: "ActionButtonLandscape"; setters: ({ "width": 52, "height": 52, "Xaml.margin": 5 }) }
    XStyle { key: "ActionButtonNarrow"; setters: ({ "width": 48, "height": 48, "Xaml.margin": 4 }) }
    XStyle { key: "ActionButtonNarrowLandscape"; setters: ({ "width": 44, "height": 44, "Xaml.margin": 4 }) }
    XStyle { key: "MainScreenButtonNarrow"; setters: ({ "Xaml.margin": 2 }) }
    XStyle { key: "MainScreenButtonNarrowLandscape"; setters: ({ "Xaml.margin": 2 }) }
    XStyle { key: "WhiteInfoActionButton"; setters: ({ "width": 44, "height": 44 }) }
    XStyle { key: "WhiteInfoActionButtonLandscape"; setters: ({ "width": 40, "height": 40 }) }
    XStyle { key: "VideoGalleryButton"; setters: ({ "width": 44, "height": 44, "Xaml.margin": 2 }) }
    XStyle { key: "VideoGalleryButtonLandscape"; setters: ({ "width": 40, "height": 40, "Xaml.margin": 2 }) }
    XStyle { key: "WhiteRecordActionButton"; setters: ({ "width": 52, "height": 52 }) }
    XStyle { key: "WhiteRecordActionButtonLandscape"; setters: ({ "width": 48, "height": 48 }) }
    XStyle { key: "WhiteRecordActionButtonBranded"; setters: ({ "width": 60, "height": 60 }) }
    XStyle { key: "WhiteRecordActionButtonBrandedLandscape"; setters: ({ "width": 56, "height": 56 }) }
}
