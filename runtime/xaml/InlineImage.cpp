#include "runtime/xaml/InlineImage.h"

namespace Runtime::Xaml {

void InlineImage::SetSource(const QUrl& source) { Assign(m_source, source); }

void InlineImage::SetWidth(qreal width) { Assign(m_width, width); }

void InlineImage::SetHeight(qreal height) { Assign(m_height, height); }

QString InlineImage::ToHtml(int) const
{
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"vertical-align:middle\"/>")
        .arg(m_source.toString().toHtmlEscaped())
        .arg(qRound(m_width))
        .arg(qRound(m_height));
}

} // namespace Runtime::Xaml
