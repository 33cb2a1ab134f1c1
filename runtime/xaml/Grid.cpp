/*
 * Lays children out in rows and columns of GridLength tracks; an empty definition list acts as one
 * star track. Each definition edit polishes the grid and emits DefinitionsChanged, while name
 * lists only label tracks for the by-name accessors. Arrange turns each visible child's row,
 * column, spans and desired size into Claims. It sizes the tracks twice with SizeTracks: once with
 * no available size, to set the implicit size, and once with the real width and height. Each child
 * then gets the rectangle covering its tracks. Row and column values live in the child's
 * ElementAttached.
 */
#include "runtime/xaml/Grid.h"

#include "runtime/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace Runtime::Xaml {

namespace {

// One child's claim on the tracks (rows or columns) of one axis.
struct Claim {
    // ClaimOf clamps these to the track count, so indexing sizes and offsets with them stays in
    // range.
    std::size_t first = 0;
    std::size_t span = 1;
    double desired = 0;
};

std::vector<GridLength> OrDefault(const std::vector<GridLength>& defs)
{
    // A grid without definitions therefore gives every child the whole grid on that axis.
    return defs.empty() ? std::vector<GridLength>{GridLength::Star()} : defs;
}

// Sizes of the tracks of one axis. `available` < 0 means the grid has no size yet: star
// tracks then take what their content asks for, as auto tracks do.
std::vector<double> SizeTracks(const std::vector<GridLength>& defs, double available, const std::vector<Claim>& claims)
{
    std::vector<double> sizes(defs.size(), 0.0);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Absolute tracks are fixed first; content never grows them.
        if (defs[i].IsAbsolute())
            sizes[i] = defs[i].Value;
    }
    double starUnit = 0;   // the size of one star when sized by content
    // Single-track claims: an auto track grows to its largest child, and a star track records its
    // desired size per star. For example, a child of 100 in a 2* track gives a unit of 50, which
    // is used only when the grid has no size.
    for (const auto& claim : claims) {
        if (claim.span != 1)
            continue;
        const auto& def = defs[claim.first];
        if (def.IsAuto())
            sizes[claim.first] = std::max(sizes[claim.first], claim.desired);
        else if (def.IsStar() && def.Value > 0)
            starUnit = std::max(starUnit, claim.desired / def.Value);
    }
    // A child spanning several tracks grows the last auto track of its span when the
    // span is too small for it. In a sized grid a span with a star track is left to that
    // track, which takes the space the grid has left: growing an auto track instead would
    // push the other children of that track aside (a notice across the whole grid moved a
    // button in the last auto column to the middle).
    for (const auto& claim : claims) {
        // Spanning claims come after the single ones, so `have` already counts the sizes those
        // gave.
        if (claim.span == 1)
            continue;
        const auto begin = claim.first, end = claim.first + claim.span;
        const bool hasStar = std::any_of(defs.begin() + begin, defs.begin() + end, [](const GridLength& def) { return def.IsStar(); });
        if (hasStar && available >= 0)
            continue;
        const double have = std::accumulate(sizes.begin() + begin, sizes.begin() + end, 0.0);
        // Walks the span backwards to the last auto track. For tracks auto 30, auto 0 and absolute
        // 20 with a child wanting 100, `have` is 50 and the second auto track grows to 50. A span
        // without an auto track grows nothing.
        for (auto i = end; i-- > begin;) {
            if (defs[i].IsAuto()) {
                sizes[i] += std::max(0.0, claim.desired - have);
                break;
            }
        }
    }
    // `fixed` sums every non-star track and `stars` sums the star weights.
    double fixed = 0, stars = 0;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].IsStar())
            stars += defs[i].Value;
        else
            fixed += sizes[i];
    }
    // In a sized grid the space left is shared out per star, and overflow clamps to 0. With 300
    // available, 100 fixed and tracks 1* and 3*, the unit is 50, giving 50 and 150.
    if (stars > 0 && available >= 0)
        starUnit = std::max(0.0, available - fixed) / stars;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // A star of weight 0 gets 0; in an unsized grid starUnit is the content-derived value from
        // above.
        if (defs[i].IsStar())
            sizes[i] = starUnit * defs[i].Value;
    }
    return sizes;
}

std::vector<double> Offsets(const std::vector<double>& sizes)
{
    // Has one more entry than sizes: offsets[i] is where track i starts and the last entry is the
    // total, so [10, 20] gives [0, 10, 30].
    std::vector<double> offsets(sizes.size() + 1, 0.0);
    std::partial_sum(sizes.begin(), sizes.end(), offsets.begin() + 1);
    return offsets;
}

Claim ClaimOf(std::size_t trackCount, int index, int span, double desired)
{
    // trackCount is at least 1 because of OrDefault. An index past the end lands on the last
    // track, and the span is cut to the tracks left: with 3 tracks, column 2 and span 4 give span
    // 1.
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(index), trackCount - 1);
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(span), trackCount - first);
    return {first, count, desired};
}

} // namespace

Grid::Grid(QQuickItem* parent) : Panel(parent) {}

void Grid::SetRowDefinitions(std::vector<GridLength> rows)
{
    m_rows = std::move(rows);
    DefinitionsEdited();
}

void Grid::SetColumnDefinitions(std::vector<GridLength> columns)
{
    m_columns = std::move(columns);
    DefinitionsEdited();
}

void Grid::AddRowDefinition(GridLength row)
{
    m_rows.push_back(row);
    DefinitionsEdited();
}

void Grid::AddColumnDefinition(GridLength column)
{
    m_columns.push_back(column);
    DefinitionsEdited();
}

void Grid::DefinitionsEdited()
{
    // Name changes skip this polish because names do not affect layout.
    polish();
    emit DefinitionsChanged();
}

namespace {

std::size_t IndexOf(const QStringList& names, std::string_view name, std::size_t count, const char* what)
{
    const qsizetype index = names.indexOf(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // An empty name, an unknown name, or a name whose index has no definition all throw; the name
    // list may be longer than the definitions.
    if (name.empty() || index < 0 || static_cast<std::size_t>(index) >= count)
        throw ArgumentException(std::string("The grid has no ") + what + " named '" + std::string(name) + "'.");
    return static_cast<std::size_t>(index);
}

} // namespace

GridLength Grid::RowDefinition(std::string_view name) const
{
    return m_rows[IndexOf(m_rowNames, name, m_rows.size(), "row")];
}

GridLength Grid::ColumnDefinition(std::string_view name) const
{
    return m_columns[IndexOf(m_columnNames, name, m_columns.size(), "column")];
}

void Grid::SetRowDefinition(std::string_view name, GridLength row)
{
    m_rows[IndexOf(m_rowNames, name, m_rows.size(), "row")] = row;
    DefinitionsEdited();
}

void Grid::SetColumnDefinition(std::string_view name, GridLength column)
{
    m_columns[IndexOf(m_columnNames, name, m_columns.size(), "column")] = column;
    DefinitionsEdited();
}

void Grid::SetRowNames(const QStringList& names)
{
    m_rowNames = names;
    emit DefinitionsChanged();
}

void Grid::SetColumnNames(const QStringList& names)
{
    m_columnNames = names;
    emit DefinitionsChanged();
}

// These setters create the element's attached properties, while GetRow and GetColumn return 0
// without creating any.
void Grid::SetRow(QQuickItem* element, int row) { Element::Properties(element).SetRow(row); }
void Grid::SetColumn(QQuickItem* element, int column) { Element::Properties(element).SetColumn(column); }
void Grid::SetRowSpan(QQuickItem* element, int span) { Element::Properties(element).SetRowSpan(span); }
void Grid::SetColumnSpan(QQuickItem* element, int span) { Element::Properties(element).SetColumnSpan(span); }

int Grid::GetRow(const QQuickItem* element)
{
    const auto* props = Element::FindProperties(element);
    return props ? props->Row() : 0;
}

int Grid::GetColumn(const QQuickItem* element)
{
    const auto* props = Element::FindProperties(element);
    return props ? props->Column() : 0;
}

namespace {

QStringList ToTexts(const std::vector<GridLength>& defs)
{
    QStringList texts;
    for (const auto& def : defs) {
        // Weight 1 is written "*" and weight 2.5 "2.5*"; absolute tracks are written as bare
        // numbers.
        if (def.IsAuto())
            texts << QStringLiteral("Auto");
        else if (def.IsStar())
            texts << (def.Value == 1 ? QStringLiteral("*") : QString::number(def.Value) + '*');
        else
            texts << QString::number(def.Value);
    }
    return texts;
}

std::vector<GridLength> FromTexts(const QStringList& texts)
{
    std::vector<GridLength> defs;
    for (const auto& text : texts)
        defs.push_back(GridLength::Parse(text.toStdString()));
    return defs;
}

} // namespace

QStringList Grid::RowTexts() const { return ToTexts(m_rows); }
void Grid::SetRowTexts(const QStringList& rows) { SetRowDefinitions(FromTexts(rows)); }
QStringList Grid::ColumnTexts() const { return ToTexts(m_columns); }
void Grid::SetColumnTexts(const QStringList& columns) { SetColumnDefinitions(FromTexts(columns)); }

void Grid::Arrange()
{
    const auto rows = OrDefault(m_rows);
    const auto columns = OrDefault(m_columns);
    const auto children = VisibleChildren();

    std::vector<Claim> rowClaims, columnClaims;
    for (auto* child : children) {
        // Properties creates the attached values for a child that has none yet.
        auto& props = Element::Properties(child);
        // DesiredSize is told per axis whether the child stretches on it.
        const QSizeF desired = DesiredSize(child, props.HorizontalAlignment() == Element::Stretch,
                                           props.VerticalAlignment() == Element::Stretch);
        rowClaims.push_back(ClaimOf(rows.size(), props.Row(), props.RowSpan(), desired.height()));
        columnClaims.push_back(ClaimOf(columns.size(), props.Column(), props.ColumnSpan(), desired.width()));
    }

    // The grid's own wish: every track at its content size.
    const auto wishRows = SizeTracks(rows, -1, rowClaims);
    const auto wishColumns = SizeTracks(columns, -1, columnClaims);
    setImplicitSize(std::accumulate(wishColumns.begin(), wishColumns.end(), 0.0),
                    std::accumulate(wishRows.begin(), wishRows.end(), 0.0));

    // The real pass uses the current height and width, so star tracks share what the content-sized
    // tracks leave.
    m_rowSizes = SizeTracks(rows, height(), rowClaims);
    m_columnSizes = SizeTracks(columns, width(), columnClaims);
    const auto rowOffsets = Offsets(m_rowSizes);
    const auto columnOffsets = Offsets(m_columnSizes);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& r = rowClaims[i];
        const auto& c = columnClaims[i];
        // The rectangle runs from the offset of the first track to the end of the last track in
        // the span.
        Place(children[i], QRectF(QPointF(columnOffsets[c.first], rowOffsets[r.first]),
                                  QPointF(columnOffsets[c.first + c.span], rowOffsets[r.first + r.span])));
    }
}

} // namespace Runtime::Xaml
