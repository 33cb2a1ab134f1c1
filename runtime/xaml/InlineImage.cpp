#include "runtime/xaml/InlineImage.h"

namespace Runtime::Xaml {

void InlineImage::SetSource(const QUrl& source) { Assign(m_source, source); }

void InlineImage::SetWidth(qreal width) { Assign(m_width, width); }

void InlineImage::SetHeight(qreal height) { Assign(m_height, height); }

QString InlineImage::ToHtml(int, const QColor&) const
{
    // No picture, no image tag: the text engine would try to load an address without a scheme.
    if (m_source.isEmpty())
        return {};
    // One pass over the template: an address holds percent escapes ("%2F") that a chain of
    // arg() calls would take for the next placeholders.
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"vertical-align:middle\"/>")
        .arg(m_source.toString(QUrl::FullyEncoded).toHtmlEscaped(), QString::number(qRound(m_width)),
             QString::number(qRound(m_height)));
}

} // namespace Runtime::Xaml
