#pragma once

#include "runtime/xaml/Inline.h"

#include <QUrl>

namespace Runtime::Xaml {

// A picture inside a line of text (an icon), centred on the line, at the given size in
// pixels. The source is any image address of the markup ("image://vx/<key>", a package
// file); with none it adds nothing to the text. In markup: `InlineImage { source: "image://vx/coin"; width: 20; height: 20 }`.
class InlineImage : public Inline {
    Q_OBJECT
    Q_PROPERTY(QUrl source READ Source WRITE SetSource NOTIFY Changed)
    Q_PROPERTY(qreal width READ Width WRITE SetWidth NOTIFY Changed)
    Q_PROPERTY(qreal height READ Height WRITE SetHeight NOTIFY Changed)

public:
    explicit InlineImage(QObject* parent = nullptr) : Inline(parent) {}
    InlineImage(QUrl source, qreal width, qreal height, QObject* parent = nullptr)
        : Inline(parent), m_source(std::move(source)), m_width(width), m_height(height) {}

    QUrl Source() const { return m_source; }
    void SetSource(const QUrl& source);
    qreal Width() const { return m_width; }
    void SetWidth(qreal width);
    qreal Height() const { return m_height; }
    void SetHeight(qreal height);

    QString ToHtml(int index, const QColor& blockForeground) const override;

private:
    QUrl m_source;
    qreal m_width = 16;
    qreal m_height = 16;
};

} // namespace Runtime::Xaml
