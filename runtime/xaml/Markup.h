#pragma once

#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>

class QObject;
class QQmlEngine;
class QQuickItem;

namespace Runtime::Xaml {

// The one QML engine of the process and the markup it loads. Markup files live in the
// package folder (StorageRoots::PackageFolder) under the folders the code names; each is
// compiled once and instantiated as often as asked. UI thread only.
class Markup {
public:
    // Created on first use with the layer's types registered and the image provider
    // installed; destroyed with the application object.
    static QQmlEngine& Engine();

    // The package path of a markup file, from either the XAML address the code was
    // written with ("ms-appx:///Parlora/Veltrix/XAML/X.xaml") or the path of the .qml
    // itself ("Parlora/Veltrix/XAML/X.qml"); ".xaml" becomes ".qml".
    static std::string PathOf(std::string_view markup);

    // Instantiates the markup's root item as a child of `owner` (visual parent and
    // owner), with `control` (the owner) in the markup's scope for bindings.
    // XamlParseException when the file is missing or does not load, or when its root
    // is not an item.
    static QQuickItem* CreateContent(std::string_view markup, QQuickItem& owner);

    // Instantiates markup whose root is any object (a resource dictionary of styles).
    static std::unique_ptr<QObject> CreateObject(std::string_view markup);

    // Instantiates QML given as text (small helper objects of Qt Quick whose C++ classes
    // are not public); compiled once per text. InvalidOperationException when it fails.
    static std::unique_ptr<QObject> CreateInline(const std::string& qml);

    // Lets go of the compiled markup and of what the engine keeps of markup no object
    // uses any more (a page or pop-up that has closed); markup asked for again compiles
    // again. Objects alive keep what they were made from.
    static void ReleaseCompiled();
};

} // namespace Runtime::Xaml
