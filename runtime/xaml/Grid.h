#pragma once

#include "runtime/xaml/GridLength.h"
#include "runtime/xaml/Panel.h"

#include <QStringList>

#include <string_view>
#include <vector>

namespace Runtime::Xaml {

// The XAML grid: rows and columns of fixed pixels, of their content's size (Auto) or of
// weighted shares of the rest (Star), changeable at run time. Children sit in the cell
// (or span of cells) of their Xaml.row/column/rowSpan/columnSpan; an index past the
// last definition means the last one. No definitions means one star row or column.
//
//     XGrid { rows: ["Auto", "*", "40"]; columns: ["*", "2*"] ... }
//
// Definitions may be named, by index, for code that resizes them at run time (as XAML's
// x:Name on a RowDefinition): `rowNames: ["", "Body", "BottomRow"]`, then
// `grid->SetRowDefinition("BottomRow", GridLength::Pixels(0))`.
class Grid : public Panel {
    Q_OBJECT
    Q_PROPERTY(QStringList rows READ RowTexts WRITE SetRowTexts NOTIFY DefinitionsChanged)
    Q_PROPERTY(QStringList columns READ ColumnTexts WRITE SetColumnTexts NOTIFY DefinitionsChanged)
    Q_PROPERTY(QStringList rowNames READ RowNames WRITE SetRowNames NOTIFY DefinitionsChanged)
    Q_PROPERTY(QStringList columnNames READ ColumnNames WRITE SetColumnNames NOTIFY DefinitionsChanged)

public:
    explicit Grid(QQuickItem* parent = nullptr);

    const std::vector<GridLength>& RowDefinitions() const { return m_rows; }
    const std::vector<GridLength>& ColumnDefinitions() const { return m_columns; }
    void SetRowDefinitions(std::vector<GridLength> rows);
    void SetColumnDefinitions(std::vector<GridLength> columns);
    void AddRowDefinition(GridLength row);
    void AddColumnDefinition(GridLength column);

    // The named definition; ArgumentException when no row (column) has that name.
    GridLength RowDefinition(std::string_view name) const;
    GridLength ColumnDefinition(std::string_view name) const;
    void SetRowDefinition(std::string_view name, GridLength row);
    void SetColumnDefinition(std::string_view name, GridLength column);

    QStringList RowNames() const { return m_rowNames; }
    void SetRowNames(const QStringList& names);
    QStringList ColumnNames() const { return m_columnNames; }
    void SetColumnNames(const QStringList& names);

    // Row heights and column widths of the last layout.
    const std::vector<double>& ActualRowHeights() const { return m_rowSizes; }
    const std::vector<double>& ActualColumnWidths() const { return m_columnSizes; }

    static void SetRow(QQuickItem* element, int row);
    static void SetColumn(QQuickItem* element, int column);
    static void SetRowSpan(QQuickItem* element, int span);
    static void SetColumnSpan(QQuickItem* element, int span);
    static int GetRow(const QQuickItem* element);
    static int GetColumn(const QQuickItem* element);

    // Markup form of the definitions; an invalid text is an ArgumentException.
    QStringList RowTexts() const;
    void SetRowTexts(const QStringList& rows);
    QStringList ColumnTexts() const;
    void SetColumnTexts(const QStringList& columns);

signals:
    void DefinitionsChanged();

protected:
    void Arrange() override;

private:
    void DefinitionsEdited();

    std::vector<GridLength> m_rows;
    std::vector<GridLength> m_columns;
    QStringList m_rowNames;
    QStringList m_columnNames;
    std::vector<double> m_rowSizes;
    std::vector<double> m_columnSizes;
};

} // namespace Runtime::Xaml
