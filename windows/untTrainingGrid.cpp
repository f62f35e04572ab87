/*
 * Wraps a TextGrid in a Qt table model and sets up the QTableView that shows it. The model keeps
 * only a pointer to the grid and reads every count and cell from it on demand. After the grid has
 * been refilled, Reset must be called so that the view queries it again. ApplyGridLayout is then
 * called to apply the grid's column widths and font-based row heights. SetUpGridView sets the
 * view's fixed behaviour once: no header views, no editing, and single-row selection.
 */
#include "windows/untTrainingGrid.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>
#include <cmath>

namespace pelm {

TrainingGridModel::TrainingGridModel(const TextGrid* grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int TrainingGridModel::rowCount(const QModelIndex& parent) const {
    // A table model has no child rows, so a valid parent gets 0 and only the invisible root
    // reports the grid's size.
    return parent.isValid() ? 0 : grid_->RowCount();
}

int TrainingGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColCount();
}

QVariant TrainingGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // A cell counts as fixed when it lies in any of the first fixedRows rows or the first
    // fixedCols columns, so a header row and a header column share one style.
    const bool fixed = index.row() < grid_->fixedRows || index.column() < grid_->fixedCols;
    switch (role) {
        case Qt::DisplayRole:
            // TextGrid::Cell takes the column first and the row second, the reverse of QModelIndex
            // order.
            return QString::fromStdString(grid_->Cell(index.column(), index.row()));
        case Qt::ForegroundRole:
            if (fixed) return QBrush(Qt::black);
            return {};
        case Qt::BackgroundRole:
            // Fixed cells take the palette's button brush, so they look like header buttons; other
            // cells return an empty variant and keep the view's default colours.
            if (fixed) return QPalette().brush(QPalette::Button);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
        default:
            return {};
    }
}

// Nothing changes between the begin and end calls because the grid has already been refilled
// outside; the pair makes attached views drop cached sizes and re-read every row, column and cell.
void TrainingGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void SetUpGridView(QTableView* view) {
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    // With ActionsContextMenu, right-clicking the view shows the actions added to it as its
    // context menu.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ApplyGridLayout(QTableView* view, const TextGrid& grid) {
    // QFont::pointSize is -1 for a font sized in pixels, so the value is raised to at least 1.
    const int points = std::max(1, view->font().pointSize());
    QHeaderView* rows = view->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(2 * points);
    // Row 0 is 2.5 points high and the other rows are 2 points high: at 9 points, lround(22.5)
    // gives 23 pixels for row 0 and 18 pixels for the rest.
    if (grid.RowCount() > 0) view->setRowHeight(0, static_cast<int>(std::lround(2.5 * points)));
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int width = grid.colWidths[static_cast<std::size_t>(col)];
        // A width of 0 or less hides the column instead of being applied as a width.
        view->setColumnHidden(col, width <= 0);
        if (width > 0) view->setColumnWidth(col, width);
    }
}

}  // namespace pelm
