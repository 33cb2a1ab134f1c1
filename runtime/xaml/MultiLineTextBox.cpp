#include "runtime/xaml/MultiLineTextBox.h"

namespace Runtime::Xaml {

MultiLineTextBox::MultiLineTextBox(QQuickItem* parent)
    // Drawn on the same field as a one-line TextBox (the Basic TextArea has none).
    : TextBox(parent, "import QtQuick\nimport QtQuick.Controls.Basic\n"
                      "TextArea { id: area; selectByMouse: true; wrapMode: TextEdit.Wrap\n"
                      "  background: Rectangle { color: area.palette.base\n"
                      "    border.color: area.activeFocus ? area.palette.highlight : area.palette.mid } }\n")
{
}

} // namespace Runtime::Xaml
