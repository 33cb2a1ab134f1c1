#pragma once

#include "runtime/xaml/GridLength.h"
#include "runtime/xaml/Panel.h"

#include <QStringList>

#include <vector>

namespace Runtime::Xaml {

// The XAML grid: rows and columns of fixed pixels, of their content's size (Auto) or of
// weighted shares of the rest (Star), changeable at run time. Children sit in the cell
// (or span of cells) of their Xaml.row/column/rowSpan/columnSpan; an index past the
// last definition means the last one. No definitions means one star row or column.
//
//     XGrid { rows: ["Auto", "*", "40"]; columns: ["*", "2*"] ... }
class Grid : public Panel {
    Q_OBJECT
    Q_PROPERTY(QStringList rows READ RowTexts WRITE SetRowTexts NOTIFY DefinitionsChanged)
    Q_PROPERTY(QStringList columns READ ColumnTexts WRITE SetColumnTexts NOTIFY DefinitionsChanged)

public:
    explicit Grid(QQuickItem* parent = nullptr);

    const std::vector<GridLength>& RowDefinitions() const { return m_rows; }
    const std::vector<GridLength>& ColumnDefinitions() const { return m_columns; }
    void SetRowDefinitions(std::vector<GridLength> rows);
    void SetColumnDefinitions(std::vector<GridLength> columns);
    void AddRowDefinition(GridLength row);
    void AddColumnDefinition(GridLength column);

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
    std::vector<double> m_rowSizes;
    std::vector<double> m_columnSizes;
};

} // namespace Runtime::Xaml
