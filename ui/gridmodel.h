#pragma once
// The string grids of the windows (training tables, results, chart data): one table model
// over the core's TextGrid, one delegate that draws the fixed first row and column the
// way every grid of the program shows them, and the set-up that binds a QTableView to
// them. The view's own headers stay hidden: row 0 and column 0 of the grid are the
// headers, as the stored column-width lists and the clipboard texts expect.
#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "core/qdUtils.h"

class QTableView;
class QFont;

namespace pelm {

class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // data() of this role is true for the cells of the fixed rows and columns.
    static constexpr int FixedCellRole = Qt::UserRole + 1;

    explicit StringGridModel(QObject* parent = nullptr);

    const TextGrid& grid() const { return grid_; }
    // Replaces the whole grid; attached views are reset and take its column widths.
    void setGrid(TextGrid grid);
    // Lets `change` rebuild the grid in place (cells, size, widths) inside one reset: how a
    // window refills a table after every stroke without losing the widths it holds.
    void updateGrid(const std::function<void(TextGrid&)>& change);
    // The widths kept in the grid, changed without a reset (views report resized columns
    // this way); they count as stored. Out-of-range columns are ignored.
    void setColumnWidth(int column, int width);
    // The same for a width the user dragged the column to: while the grid holds it, the
    // layout leaves it alone, narrower than its header or not.
    void setColumnWidthByHand(int column, int width);
    bool widthByHand(int column) const;
    // Widens a column whose width is not stored to at least `width`, without a reset.
    void widenColumn(int column, int width);
    // The row "Copy Row" copies; clamped into the grid, -1 for an empty grid.
    void setCurrentRow(int row);
    // A text as wide as the widest a column's rows can show (made rows are never all
    // measured); views widen the column, unless its width is stored, to hold it. Kept
    // over resets; an empty text takes the wish back.
    void setWidestText(int column, const QString& text);
    QString widestText(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isFixedCell(int row, int column) const {
        return row < grid_.fixedRows || column < grid_.fixedCols;
    }

private:
    TextGrid grid_;
    std::vector<QString> widest_;
    std::vector<int> hand_;  // per column the width last dragged to, 0 for none
};

// Draws a cell's text 2 pixels right of and below its top-left corner, on the button
// colour in the button text colour for fixed cells (whatever text colour the grid has),
// else in the view's text and base colours, or the highlight colours when selected.
class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kTextMargin = 2;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Row heights of a grid in a font: every row twice the point size, the header row 2.5
// times it, rounded half to even as the rest of the program rounds; never less than the
// font's line below the delegate's margin (a desktop whose font DPI is raised draws the
// same points in more pixels).
struct GridRowHeights {
    int row = 0;
    int header = 0;
};
GridRowHeights GridRowHeightsForFont(const QFont& font);

// The width a column needs to show text in font: the text, the delegate's margin on both
// sides and the grid line.
int GridTextWidth(const QFont& font, const QString& text);

// Widens the shown columns of view to hold the texts of their header cells: every cell of
// the first fixedRows rows, and of the first fixedCols columns every cell. keep(column)
// true leaves a column as it is (a width the user chose). Returns the widths set, -1 for
// a column left alone.
std::vector<int> FitColumnsToHeaders(QTableView& view, int fixedRows, int fixedCols,
                                     const std::function<bool(int)>& keep = {});

// Binds view to model: view headers hidden, the fixed-cell delegate, no editing, the row
// heights of the view's font (again whenever its font changes) and the model's column
// widths (again after every reset; a width of 0 or less hides the column). A width that
// is not stored grows to hold its header row's text. Columns the user resizes write
// their new width back into the model's grid at once.
void SetupStringGridView(QTableView& view, StringGridModel& model);

// Row heights and column widths from the model's grid, as SetupStringGridView applies
// them; a column whose width is not stored grows to hold its header rows, its widest
// text (setWidestText) and, in a fixed column, the last row (the largest row number).
// A stored width grows to hold its header rows and fixed column's last row too (a list
// saved at a smaller font), unless the user dragged it so. Columns widened so keep the
// new width in the grid, so the stored lists carry it.
void ApplyStringGridLayout(QTableView& view, StringGridModel& model);

// The widths the view shows, into the model's grid: a shown column gives its width; a
// hidden one keeps a stored width of 0 or less as it is and otherwise stores -1.
void ReadColumnWidthsFromView(const QTableView& view, StringGridModel& model);

}  // namespace pelm
