#pragma once

#include "runtime/xaml/TextBox.h"

namespace Runtime::Xaml {

// A text box of several lines that wraps its text and takes line breaks (Qt Quick
// Controls' TextArea): a TextBox with AcceptsReturn and wrapping on. `maxLength` does not
// apply. In markup: `MultiLineTextBox { objectName: "NotesBox" }`. UI thread only.
class MultiLineTextBox : public TextBox {
    Q_OBJECT

public:
    explicit MultiLineTextBox(QQuickItem* parent = nullptr);
};

} // namespace Runtime::Xaml
