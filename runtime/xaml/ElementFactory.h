#pragma once

#include <QQuickItem>

#include <memory>
#include <string_view>

namespace Runtime::Xaml {

// Creates Qt Quick's own elements in code, whose C++ classes are not public (Rectangle,
// Image, Text, Item, ...), as shared pointers that a panel keeps (Element::AppendChild):
//
//     auto box = ElementFactory::Create("Rectangle");
//     box->setProperty("color", QColor("#204080"));
//     Element::AppendChild(grid, box);
//
// Our own elements are made with std::make_shared. InvalidOperationException for a name
// that is no Qt Quick element type. UI thread only.
class ElementFactory {
public:
    static std::shared_ptr<QQuickItem> Create(std::string_view qtQuickType);
};

} // namespace Runtime::Xaml
