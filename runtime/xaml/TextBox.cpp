/*
 * Wraps a hosted Qt Quick text item and reads and writes its properties by name. The inner item's
 * textChanged is passed on both as a Qt signal and as TextChanged, and the font and colour follow
 * the control's appearance.
 */
#include "runtime/xaml/TextBox.h"

#include "runtime/xaml/FontFamily.h"

#include <limits>

namespace Runtime::Xaml {

TextBox::TextBox(QQuickItem* parent) : TextBox(parent, "import QtQuick.Controls.Basic\nTextField { selectByMouse: true }\n") {}

TextBox::TextBox(QQuickItem* parent, const std::string& innerMarkup) : QuickControl(parent)
{
    // Host must run first, because Inner() and every getter and setter read the hosted item.
    Host(innerMarkup);
    connect(Inner(), SIGNAL(textChanged()), this, SLOT(OnInnerTextChanged()));
    SetFontSize(15);
    connect(this, &Control::AppearanceChanged, this, &TextBox::ApplyFont);
    // The size above is set before this connection exists, so the font is applied once here by
    // hand.
    ApplyFont();
}

QString TextBox::Text() const { return InnerValue("text").toString(); }
void TextBox::SetText(const QString& text) { SetInner("text", text); }
QString TextBox::PlaceholderText() const { return InnerValue("placeholderText").toString(); }

void TextBox::SetPlaceholderText(const QString& text)
{
    SetInner("placeholderText", text);
    emit PropertiesChanged();
}

bool TextBox::IsReadOnly() const { return InnerValue("readOnly").toBool(); }

void TextBox::SetReadOnly(bool readOnly)
{
    SetInner("readOnly", readOnly);
    emit PropertiesChanged();
}

void TextBox::SetMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // 0 (no limit) goes to the inner item as 32767, while MaxLength keeps reporting 0; a negative
    // length counts as 0.
    SetInner("maximumLength", m_maxLength > 0 ? m_maxLength : 32767);
    emit PropertiesChanged();
}

void TextBox::ApplyFont()
{
    SetInner("font", FontFamily::ForControl(*this));
    if (Foreground().isValid())
        SetInner("color", Foreground());
}

void TextBox::OnInnerTextChanged()
{
    emit TextChangedSignal();
    Raise([this] { TextChanged(*this); });
}

} // namespace Runtime::Xaml
