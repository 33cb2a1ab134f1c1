#pragma once

#include "runtime/xaml/Inline.h"
#include "runtime/xaml/QuickControl.h"

#include <QColor>
#include <QPointer>
#include <QQmlListProperty>

#include <memory>
#include <vector>

namespace Runtime::Xaml {

class Hyperlink;

// Text of one style with pieces inside it: runs, inline pictures and links
// (Run, InlineImage, Hyperlink), or plain `text` when it has no pieces. It wraps at its
// width when `wrap` is set, keeps `lineHeight` pixels from line to line when that is
// above zero, and lets the user select and copy its text when `selectable` is set (it
// is never editable). A click or tap on a link raises the link's Click. Its look is the
// control vocabulary (`fontFamily`, a font address as FontFamily reads it, `fontSize`,
// `fontWeight`, `foreground`), 15 pixels and black unless set. In markup:
//
//     TextBlock { fontFamily: "ms-appx:///Assets/Fonts/ExpresswayCdBold.ttf#Expressway"; fontSize: 20
//                 wrap: true; Run { text: "Earn " } InlineImage { source: "image://vx/coin" }
//                 Hyperlink { objectName: "Terms"; text: "terms" } }
//
// UI thread only.
class TextBlock : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY Changed)
    Q_PROPERTY(qreal lineHeight READ LineHeight WRITE SetLineHeight NOTIFY Changed)
    Q_PROPERTY(bool wrap READ Wrap WRITE SetWrap NOTIFY Changed)
    Q_PROPERTY(bool selectable READ Selectable WRITE SetSelectable NOTIFY Changed)
    Q_PROPERTY(Runtime::Xaml::TextBlock::Alignment textAlignment READ TextAlignment WRITE SetTextAlignment NOTIFY Changed)
    Q_PROPERTY(QQmlListProperty<Runtime::Xaml::Inline> inlines READ InlinesProperty)
    Q_CLASSINFO("DefaultProperty", "inlines")

public:
    enum Alignment { Left, Center, Right };
    Q_ENUM(Alignment)

    explicit TextBlock(QQuickItem* parent = nullptr);
    ~TextBlock() override;

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    qreal LineHeight() const { return m_lineHeight; }
    void SetLineHeight(qreal height);
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool wrap);
    bool Selectable() const { return m_selectable; }
    void SetSelectable(bool selectable);
    Alignment TextAlignment() const { return m_alignment; }
    void SetTextAlignment(Alignment alignment);

    // Adds a piece made in code at the end; the block keeps it.
    template <typename T, typename... Args>
    T& Add(Args&&... args)
    {
        auto piece = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *piece;
        AddInline(std::move(piece));
        return added;
    }
    void AddInline(std::unique_ptr<Inline> piece);
    void ClearInlines();
    std::vector<Inline*> Inlines() const;
    // The text the user selected (empty when none).
    QString SelectedText() const;

signals:
    void Changed();

protected:
    void componentComplete() override;

private slots:
    void OnLinkActivated(const QString& link);

private:
    template <typename T>
    void Assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit Changed();
    }
    QQmlListProperty<Inline> InlinesProperty();
    void Append(Inline* piece);
    void ScheduleUpdate();
    void Update();
    QString Html() const;
    void ApplyLineHeight();

    QString m_text;
    qreal m_lineHeight = 0;
    bool m_wrap = false;
    bool m_selectable = false;
    Alignment m_alignment = Left;
    std::vector<QPointer<Inline>> m_inlines;
    std::vector<std::unique_ptr<Inline>> m_owned;
};

} // namespace Runtime::Xaml
