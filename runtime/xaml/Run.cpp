/*
 * Renders one run as an HTML fragment for its text block. Bold and a valid foreground become an
 * inline style; otherwise the escaped text stands alone and takes the block's colour.
 */
#include "runtime/xaml/Run.h"

namespace Runtime::Xaml {

void Run::SetText(const QString& text) { Assign(m_text, text); }

void Run::SetBold(bool bold) { Assign(m_bold, bold); }

void Run::SetForeground(const QColor& color) { Assign(m_foreground, color); }

// Escaping comes first so the inserted <br/> is not itself escaped: "a<b\nc" becomes
// "a&lt;b<br/>c".
QString Run::Escape(const QString& text) { return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>")); }

QString Run::ToHtml(int, const QColor&) const
{
    QString style;
    if (m_bold)
        style += QStringLiteral("font-weight:bold;");
    if (m_foreground.isValid())
        style += QStringLiteral("color:%1;").arg(m_foreground.name(QColor::HexRgb));
    // Neither bold nor a colour: no span is added.
    if (style.isEmpty())
        return Escape(m_text);
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, Escape(m_text));
}

} // namespace Runtime::Xaml
