/*
 * Wraps a hosted Qt Quick Controls CheckBox, reading and writing its text and checked properties.
 * Each inner checkedChanged emits CheckedChanged, then raises Checked or Unchecked by the new
 * state.
 */
#include "runtime/xaml/CheckBox.h"

namespace Runtime::Xaml {

CheckBox::CheckBox(QQuickItem* parent) : QuickControl(parent)
{
    Host("import QtQuick.Controls.Basic\nCheckBox {}\n");
    FollowVocabularyFont();
    connect(Inner(), SIGNAL(checkedChanged()), this, SLOT(OnCheckedChanged()));
}

QString CheckBox::ContentText() const { return InnerValue("text").toString(); }

void CheckBox::SetContentText(const QString& text)
{
    SetInner("text", text);
    emit ContentChanged();
}

bool CheckBox::IsChecked() const { return InnerValue("checked").toBool(); }
// Emits nothing here: CheckedChanged follows from the inner control's own change notification.
void CheckBox::SetChecked(bool checked) { SetInner("checked", checked); }

void CheckBox::OnCheckedChanged()
{
    emit CheckedChanged();
    if (IsChecked())
        Raise([this] { Checked(*this); });
    else
        Raise([this] { Unchecked(*this); });
}

} // namespace Runtime::Xaml
