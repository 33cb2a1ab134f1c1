#pragma once

#include "runtime/xaml/Inline.h"

#include <QColor>

namespace Runtime::Xaml {

// Text in a text block; "\n" breaks the line. An invalid foreground uses the block's.
// In markup: `Run { text: "Hello"; bold: true }`.
class Run : public Inline {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY Changed)
    Q_PROPERTY(bool bold READ Bold WRITE SetBold NOTIFY Changed)
    Q_PROPERTY(QColor foreground READ Foreground WRITE SetForeground NOTIFY Changed)

public:
    explicit Run(QObject* parent = nullptr) : Inline(parent) {}
    explicit Run(QString text, QObject* parent = nullptr) : Inline(parent), m_text(std::move(text)) {}

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    bool Bold() const { return m_bold; }
    void SetBold(bool bold);
    QColor Foreground() const { return m_foreground; }
    void SetForeground(const QColor& color);

    QString ToHtml(int index, const QColor& blockForeground) const override;
    // The text escaped for rich text, line breaks kept.
    static QString Escape(const QString& text);

private:
    QString m_text;
    bool m_bold = false;
    QColor m_foreground;
};

} // namespace Runtime::Xaml
