#include "runtime/xaml/TextBox.h"

#include "runtime/xaml/FontFamily.h"

#include <limits>

namespace Runtime::Xaml {

TextBox::TextBox(QQuickItem* parent) : QuickControl(parent)
{
    Host("import QtQuick.Controls.Basic\nTextField { selectByMouse: true }\n");
    connect(Inner(), SIGNAL(textChanged()), this, SLOT(OnInnerTextChanged()));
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
    SetInner("maximumLength", m_maxLength > 0 ? m_maxLength : 32767);
    emit PropertiesChanged();
}

void TextBox::SetFontFamilySource(const QString& source)
{
    m_fontFamily = source;
    ApplyFont();
    emit PropertiesChanged();
}

void TextBox::SetFontSize(qreal size)
{
    if (size <= 0)
        return;
    m_fontSize = size;
    ApplyFont();
    emit PropertiesChanged();
}

void TextBox::ApplyFont()
{
    QFont font = m_fontFamily.isEmpty() ? QFont() : FontFamily::Resolve(m_fontFamily.toStdString());
    font.setPixelSize(qRound(m_fontSize));
    SetInner("font", font);
}

void TextBox::OnInnerTextChanged()
{
    emit TextChangedSignal();
    Raise([this] { TextChanged(*this); });
}

} // namespace Runtime::Xaml
