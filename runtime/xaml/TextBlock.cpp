/*
 * Hosts a read-only rich-text TextEdit made from inline QML and copies the block's properties onto
 * it. Every change rebuilds HTML from the inline pieces, or from the plain text, and sets font,
 * colour, wrap, selection and alignment on the TextEdit, then sets the line height on its
 * document. Pieces come from markup through the inlines list or from code through AddInline, which
 * also owns them. They are held as guarded pointers, so a deleted piece is skipped. A link click
 * comes back as an anchor string, which is matched to the Hyperlink at the same index.
 */
#include "runtime/xaml/TextBlock.h"

#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/Hyperlink.h"
#include "runtime/xaml/Run.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace Runtime::Xaml {

namespace {

constexpr const char* TextBlockQml = R"(import QtQuick
TextEdit {
    readOnly: true
    textFormat: TextEdit.RichText
    selectByMouse: false
    activeFocusOnPress: false
    persistentSelection: false
}
)";

// TextEdit's wrap modes.
constexpr int NoWrap = 0;
constexpr int WrapAtWordOrAnywhere = 4;   // breaks long words too, as XAML does

} // namespace

TextBlock::TextBlock(QQuickItem* parent) : QuickControl(parent)
{
    Host(TextBlockQml);
    connect(Inner(), SIGNAL(linkActivated(QString)), this, SLOT(OnLinkActivated(QString)));
    // The defaults are set before the update connections exist, and the Update call below pushes
    // them all at once.
    SetFontSize(15);
    SetForeground(Qt::black);
    connect(this, &TextBlock::Changed, this, &TextBlock::ScheduleUpdate);
    connect(this, &Control::AppearanceChanged, this, &TextBlock::ScheduleUpdate);
    Update();
}

TextBlock::~TextBlock() = default;

void TextBlock::SetText(const QString& text) { Assign(m_text, text); }

void TextBlock::SetLineHeight(qreal height)
{
    if (qFuzzyCompare(height, m_lineHeight))
        return;
    // A negative height is stored as 0, which means normal single spacing.
    m_lineHeight = std::max<qreal>(0, height);
    emit Changed();
}

void TextBlock::SetWrap(bool wrap) { Assign(m_wrap, wrap); }

void TextBlock::SetSelectable(bool selectable) { Assign(m_selectable, selectable); }

void TextBlock::SetTextAlignment(Alignment alignment) { Assign(m_alignment, alignment); }

void TextBlock::AddInline(std::unique_ptr<Inline> piece)
{
    // The block parents the piece and keeps it in m_owned, while m_inlines holds only a guarded
    // pointer to it.
    piece->setParent(this);
    Append(piece.get());
    m_owned.push_back(std::move(piece));
}

void TextBlock::Append(Inline* piece)
{
    m_inlines.emplace_back(piece);
    // Any change in the piece rebuilds the whole HTML.
    connect(piece, &Inline::Changed, this, &TextBlock::ScheduleUpdate);
    ScheduleUpdate();
}

void TextBlock::ClearInlines()
{
    // Only this block's connections from each piece are cut. Pieces made in markup are not
    // deleted; clearing m_owned deletes only the pieces added from code.
    for (const auto& piece : m_inlines)
        if (piece)
            disconnect(piece, nullptr, this, nullptr);
    m_inlines.clear();
    m_owned.clear();
    ScheduleUpdate();
}

std::vector<Inline*> TextBlock::Inlines() const
{
    std::vector<Inline*> pieces;
    // Pieces deleted elsewhere have a null QPointer and are left out.
    for (const auto& piece : m_inlines)
        if (piece)
            pieces.push_back(piece);
    return pieces;
}

QString TextBlock::SelectedText() const { return InnerValue("selectedText").toString(); }

QQmlListProperty<Inline> TextBlock::InlinesProperty()
{
    // The list markup fills: append skips null, while count and at include null slots so their
    // indexes match m_inlines. No replace or remove-last is given.
    return QQmlListProperty<Inline>(
        this, nullptr, [](QQmlListProperty<Inline>* list, Inline* piece) {
            if (piece)
                static_cast<TextBlock*>(list->object)->Append(piece);
        },
        [](QQmlListProperty<Inline>* list) {
            return static_cast<qsizetype>(static_cast<TextBlock*>(list->object)->m_inlines.size());
        },
        [](QQmlListProperty<Inline>* list, qsizetype index) -> Inline* {
            return static_cast<TextBlock*>(list->object)->m_inlines.at(static_cast<std::size_t>(index));
        },
        [](QQmlListProperty<Inline>* list) { static_cast<TextBlock*>(list->object)->ClearInlines(); });
}

// Changes apply at once, so the block's size is right for the next layout pass; the
// properties that markup sets while creating the block apply together when it completes.
void TextBlock::ScheduleUpdate()
{
    if (isComponentComplete())
        Update();
}

void TextBlock::componentComplete()
{
    QuickControl::componentComplete();
    Update();
}

void TextBlock::Update()
{
    SetInner("font", FontFamily::ForControl(*this));
    SetInner("color", Foreground());
    SetInner("wrapMode", m_wrap ? WrapAtWordOrAnywhere : NoWrap);
    SetInner("selectByMouse", m_selectable);
    SetInner("activeFocusOnPress", m_selectable);   // a selection needs the focus
    SetInner("horizontalAlignment", m_alignment == Center  ? int(Qt::AlignHCenter)
                                    : m_alignment == Right ? int(Qt::AlignRight)
                                                           : int(Qt::AlignLeft));
    SetInner("text", Html());
    ApplyLineHeight();
}

QString TextBlock::Html() const
{
    QString html;
    // index counts every slot, null ones too, so it matches the count in OnLinkActivated. For a
    // Run, a deleted piece and a Hyperlink, the Hyperlink gets index 2.
    int index = 0;
    bool any = false;
    for (const auto& piece : m_inlines) {
        if (piece) {
            html += piece->ToHtml(index, Foreground());
            any = true;
        }
        ++index;
    }
    // The plain text is used, passed through Run::Escape, only when no live piece remains.
    if (!any)
        html = Run::Escape(m_text);
    return html;
}

void TextBlock::ApplyLineHeight()
{
    // The hosted TextEdit's document; without one there is nothing to format.
    auto* document = qvariant_cast<QQuickTextDocument*>(InnerValue("textDocument"));
    if (!document || !document->textDocument())
        return;
    QTextCursor cursor(document->textDocument());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // FixedHeight makes every line exactly m_lineHeight pixels high. A height of 0 sets single
    // spacing back, which also undoes an earlier fixed height.
    if (m_lineHeight > 0)
        format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    else
        format.setLineHeight(0, QTextBlockFormat::SingleHeight);
    cursor.mergeBlockFormat(format);
}

void TextBlock::OnLinkActivated(const QString& link)
{
    int index = 0;
    // This counts the same way as Html, null slots included, so the anchor's index lines up. Only
    // the first matching Hyperlink is clicked.
    for (const auto& piece : m_inlines) {
        auto* hyperlink = qobject_cast<Hyperlink*>(piece.data());
        if (hyperlink && Hyperlink::Anchor(index) == link) {
            Raise([hyperlink] { hyperlink->Click(*hyperlink); });
            return;
        }
        ++index;
    }
}

} // namespace Runtime::Xaml
