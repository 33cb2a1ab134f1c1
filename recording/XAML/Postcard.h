#pragma once

#include <QRectF>

#include <string>

namespace Veltrix::XAML {

// One postcard: its picture, the greeting it starts with and the rectangle the greeting
// is written into, as fractions of the shown picture (X and Width of its width, Y and
// Height of its height).
struct Postcard {
    std::string ImageUri;
    std::string Text;
    // The name of a text style carried with the postcard; the postcard pages do not apply it.
    std::string TextBoxStyle;
    QRectF TextboxPosition{0, 0, 1, 1};

    bool operator==(const Postcard&) const = default;
};

} // namespace Veltrix::XAML
