/*
 * Wraps a hosted Qt Quick Controls Button: text and enabled state are read from and written to the
 * inner control's properties, and its clicked signal is relayed as Click through Raise.
 */
#include "runtime/xaml/Button.h"

namespace Runtime::Xaml {

Button::Button(QQuickItem* parent) : QuickControl(parent)
{
    Host("import QtQuick.Controls.Basic\nButton {}\n");
    FollowVocabularyFont();
    connect(Inner(), SIGNAL(clicked()), this, SLOT(OnClicked()));
}

QString Button::ContentText() const { return InnerValue("text").toString(); }

void Button::SetContentText(const QString& text)
{
    SetInner("text", text);
    emit ContentChanged();
}

bool Button::IsEnabled() const { return InnerValue("enabled").toBool(); }

void Button::SetEnabled(bool enabled)
{
    SetInner("enabled", enabled);
    emit ContentChanged();
}

void Button::OnClicked()
{
    Raise([this] { Click(*this); });
}

} // namespace Runtime::Xaml
