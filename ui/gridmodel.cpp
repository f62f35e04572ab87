// The string-grid model, its delegate and the table-view set-up.
#include "ui/gridmodel.h"

#include <QEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace pelm {

// ---- Model --------------------------------------------------------------------------

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringGridModel::setGrid(TextGrid grid) {
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

void StringGridModel::updateGrid(const std::function<void(TextGrid&)>& change) {
    beginResetModel();
    change(grid_);
    endResetModel();
}

void StringGridModel::setColumnWidth(int column, int width) {
    if (column < 0 || column >= grid_.ColCount()) return;
    grid_.colWidths[static_cast<std::size_t>(column)] = width;
}

void StringGridModel::setCurrentRow(int row) {
    grid_.currentRow = grid_.RowCount() == 0 ? -1 : std::clamp(row, 0, grid_.RowCount() - 1);
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(grid_.Cell(index.column(), index.row()));
        case FixedCellRole: return isFixedCell(index.row(), index.column());
        default: return {};
    }
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed cells are headers: they never take the selection.
    if (isFixedCell(index.row(), index.column())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- Delegate -----------------------------------------------------------------------

void StringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QColor background;
    QColor text;
    if (index.data(StringGridModel::FixedCellRole).toBool()) {
        background = opt.palette.color(QPalette::Button);
        text = Qt::black;
    } else if (opt.state & QStyle::State_Selected) {
        background = opt.palette.color(QPalette::Highlight);
        text = opt.palette.color(QPalette::HighlightedText);
    } else {
        background = opt.palette.color(QPalette::Base);
        text = opt.palette.color(QPalette::Text);
    }
    painter->save();
    painter->fillRect(opt.rect, background);
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(text);
    painter->drawText(opt.rect.adjusted(kTextMargin, kTextMargin, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, opt.text);
    painter->restore();
}

// ---- View set-up --------------------------------------------------------------------

GridRowHeights GridRowHeightsForFont(const QFont& font) {
    const int points = std::max(QFontInfo(font).pointSize(), 1);
    // nearbyint rounds an exact half to the even neighbour, as the program's Round does.
    return {2 * points, static_cast<int>(std::nearbyint(2.5 * points))};
}

void ApplyStringGridLayout(QTableView& view, const TextGrid& grid) {
    const GridRowHeights heights = GridRowHeightsForFont(view.font());
    view.verticalHeader()->setDefaultSectionSize(heights.row);
    if (view.model() != nullptr && view.model()->rowCount() > 0) view.setRowHeight(0, heights.header);
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int width = grid.colWidths[static_cast<std::size_t>(col)];
        view.setColumnHidden(col, width <= 0);
        if (width > 0) view.setColumnWidth(col, width);
    }
}

void ReadColumnWidthsFromView(const QTableView& view, StringGridModel& model) {
    const TextGrid& grid = model.grid();
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int stored = grid.colWidths[static_cast<std::size_t>(col)];
        if (!view.isColumnHidden(col))
            model.setColumnWidth(col, view.columnWidth(col));
        else if (stored > 0)
            model.setColumnWidth(col, -1);
    }
}

namespace {

// Re-applies the layout when the view's font changes (the window's appearance).
class GridFontWatcher : public QObject {
public:
    GridFontWatcher(QTableView& view, StringGridModel& model)
        : QObject(&view), view_(view), model_(model) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::FontChange)
            ApplyStringGridLayout(view_, model_.grid());
        return false;
    }

private:
    QTableView& view_;
    StringGridModel& model_;
};

}  // namespace

void SetupStringGridView(QTableView& view, StringGridModel& model) {
    view.setModel(&model);
    view.setItemDelegate(new StringGridDelegate(&view));
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    // Stored widths and small fonts may go below the style's minimum section sizes.
    view.horizontalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setMinimumSectionSize(1);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setWordWrap(false);

    // While the model resets or the layout is applied, the header reports sizes of its
    // own making; only the user's resizes reach the grid.
    auto applying = std::make_shared<bool>(false);
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &view,
                     [applying] { *applying = true; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&view, &model, applying] {
        ApplyStringGridLayout(view, model.grid());
        *applying = false;
    });
    QObject::connect(view.horizontalHeader(), &QHeaderView::sectionResized, &view,
                     [&view, &model, applying](int column, int, int newSize) {
                         if (*applying) return;
                         const int stored = column < model.grid().ColCount()
                                                ? model.grid().colWidths[static_cast<std::size_t>(column)]
                                                : 0;
                         // Hiding reports size 0 before the column counts as hidden.
                         if (newSize > 0 && !view.isColumnHidden(column))
                             model.setColumnWidth(column, newSize);
                         else if (stored > 0)
                             model.setColumnWidth(column, -1);
                     });
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &view,
                     [&model](const QModelIndex& current) {
                         if (current.isValid()) model.setCurrentRow(current.row());
                     });
    view.installEventFilter(new GridFontWatcher(view, model));

    *applying = true;
    ApplyStringGridLayout(view, model.grid());
    *applying = false;
}

}  // namespace pelm
