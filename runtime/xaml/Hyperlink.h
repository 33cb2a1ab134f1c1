#pragma once

#include "runtime/xaml/Inline.h"

#include <QColor>
#include <QUrl>
#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

// A link inside a text block: underlined text that raises Click when it is clicked or
// tapped (the handler opens NavigateUri when it wants to; the block opens nothing).
// An invalid foreground uses the block's. In markup:
// `Hyperlink { text: "terms"; navigateUri: "https://example.org/terms" }`.
class Hyperlink : public Inline {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY Changed)
    Q_PROPERTY(QUrl navigateUri READ NavigateUri WRITE SetNavigateUri NOTIFY Changed)
    Q_PROPERTY(QColor foreground READ Foreground WRITE SetForeground NOTIFY Changed)

public:
    explicit Hyperlink(QObject* parent = nullptr) : Inline(parent) {}
    Hyperlink(QString text, QUrl uri, QObject* parent = nullptr)
        : Inline(parent), m_text(std::move(text)), m_uri(std::move(uri)) {}

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    QUrl NavigateUri() const { return m_uri; }
    void SetNavigateUri(const QUrl& uri);
    QColor Foreground() const { return m_foreground; }
    void SetForeground(const QColor& color);

    QString ToHtml(int index, const QColor& blockForeground) const override;
    // The link target that ToHtml gives the piece at `index`.
    static QString Anchor(int index);

    boost::signals2::signal<void(Hyperlink& sender)> Click;

private:
    QString m_text;
    QUrl m_uri;
    QColor m_foreground;
};

} // namespace Runtime::Xaml
