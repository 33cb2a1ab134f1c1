#pragma once

#include "runtime/xaml/Control.h"

#include <functional>
#include <string>

namespace Runtime::Xaml {

// Base of the standard controls, each a control whose content is one Qt Quick item (a
// Qt Quick Controls control in the Basic style, a text edit) made from a line of QML.
// The inner item fills the control and gives it its size; the control passes its
// properties down and raises its events from the inner item's signals. UI thread only.
class QuickControl : public Control {
    Q_OBJECT

public:
    explicit QuickControl(QQuickItem* parent = nullptr);

protected:
    // Creates the inner item from QML text ("import QtQuick.Controls.Basic\nButton {}").
    // InvalidOperationException when it does not load.
    QQuickItem* Host(const std::string& qml);
    QQuickItem* Inner() const { return Content(); }
    // The inner Qt Quick control draws its text in the font the control's vocabulary
    // gives (family, size, weight), now and after each change of it.
    void FollowVocabularyFont();
    void SetInner(const char* property, const QVariant& value);
    QVariant InnerValue(const char* property) const;
    // Runs an event handler; what it throws goes to the unhandled-exception handler and
    // never into Qt's event loop.
    static void Raise(const std::function<void()>& raise);
};

} // namespace Runtime::Xaml
