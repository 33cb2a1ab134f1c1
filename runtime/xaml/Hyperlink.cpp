/*
 * Gives a link in a text block its rich-text markup; each setter raises Changed only when the
 * value differs.
 */
#include "runtime/xaml/Hyperlink.h"

#include "runtime/xaml/Run.h"

namespace Runtime::Xaml {

void Hyperlink::SetText(const QString& text) { Assign(m_text, text); }

void Hyperlink::SetNavigateUri(const QUrl& uri) { Assign(m_uri, uri); }

void Hyperlink::SetForeground(const QColor& color) { Assign(m_foreground, color); }

QString Hyperlink::Anchor(int index) { return QStringLiteral("#inline-%1").arg(index); }

QString Hyperlink::ToHtml(int index, const QColor& blockForeground) const
{
    // Rich text draws an anchor in the palette's link colour unless it names its own.
    const QColor& foreground = m_foreground.isValid() ? m_foreground : blockForeground;
    const QString color = foreground.isValid() ? QStringLiteral("color:%1;").arg(foreground.name(QColor::HexRgb)) : QString();
    // The href is the piece's anchor, not NavigateUri, so a click names the piece by its index;
    // all three values go in with one arg() call, and the text is escaped.
    return QStringLiteral("<a href=\"%1\" style=\"%2text-decoration:underline\">%3</a>")
        .arg(Anchor(index), color, Run::Escape(m_text));
}

} // namespace Runtime::Xaml
