// The string-grid model, its delegate and the table-view set-up.
#include "ui/gridmodel.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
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
    // A reset makes attached views drop their cached sizes, and the modelReset connection made in
    // SetupStringGridView then reapplies the layout with the new widths.
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

void StringGridModel::updateGrid(const std::function<void(TextGrid&)>& change) {
    beginResetModel();
    // change runs inside a single reset, so views never see a half-rebuilt grid.
    change(grid_);
    endResetModel();
}

// No reset is needed here: the view that reported this width already shows it.
void StringGridModel::setColumnWidth(int column, int width) { grid_.SetStoredWidth(column, width); }

void StringGridModel::setColumnWidthByHand(int column, int width) {
    if (column < 0 || column >= grid_.ColCount()) return;
    // hand_ grows on demand; a column that was never dragged keeps 0.
    if (static_cast<std::size_t>(column) >= hand_.size()) hand_.resize(static_cast<std::size_t>(column) + 1, 0);
    hand_[static_cast<std::size_t>(column)] = width;
    grid_.SetStoredWidth(column, width);
}

bool StringGridModel::widthByHand(int column) const {
    if (column < 0 || column >= grid_.ColCount() || static_cast<std::size_t>(column) >= hand_.size()) return false;
    const int hand = hand_[static_cast<std::size_t>(column)];
    // A dragged width counts only while the grid still stores exactly that value; once a new grid
    // or a layout stores another width, the column is treated as not dragged, even though hand_
    // keeps its old entry.
    return hand > 0 && grid_.WidthStored(column) && grid_.colWidths[static_cast<std::size_t>(column)] == hand;
}

void StringGridModel::widenColumn(int column, int width) {
    // Stored widths are left alone here; an unstored width only ever rises and stays unstored.
    if (column < 0 || column >= grid_.ColCount() || grid_.WidthStored(column)) return;
    int& current = grid_.colWidths[static_cast<std::size_t>(column)];
    current = std::max(current, width);
}

void StringGridModel::setCurrentRow(int row) {
    // With 5 rows, a row of 9 becomes 4 and a row of -3 becomes 0.
    grid_.currentRow = grid_.RowCount() == 0 ? -1 : std::clamp(row, 0, grid_.RowCount() - 1);
}

void StringGridModel::setWidestText(int column, const QString& text) {
    if (column < 0) return;
    // widest_ is indexed by column and is independent of the grid's size, so it survives setGrid
    // and updateGrid.
    if (static_cast<std::size_t>(column) >= widest_.size()) widest_.resize(static_cast<std::size_t>(column) + 1);
    widest_[static_cast<std::size_t>(column)] = text;
}

QString StringGridModel::widestText(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < widest_.size() ? widest_[static_cast<std::size_t>(column)]
                                                                            : QString();
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: only the invisible root has children.
    return parent.isValid() ? 0 : grid_.RowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Cell takes the column first, then the row.
            return QString::fromStdString(grid_.Cell(index.column(), index.row()));
        // The delegate reads this role to choose the button colours.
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
    // initStyleOption fills opt.text from DisplayRole and opt.state from the view.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QColor background;
    QColor text;
    if (index.data(StringGridModel::FixedCellRole).toBool()) {
        // The button's own text colour, not the grid's: black on a light desktop, and
        // still readable on the dark button face of a dark one.
        background = opt.palette.color(QPalette::Button);
        text = opt.palette.color(QPalette::ButtonText);
    } else if (opt.state & QStyle::State_Selected) {
        background = opt.palette.color(QPalette::Highlight);
        text = opt.palette.color(QPalette::HighlightedText);
    } else {
        background = opt.palette.color(QPalette::Base);
        text = opt.palette.color(QPalette::Text);
    }
    // save and restore keep this cell's clip, pen and font from leaking into the next cell.
    painter->save();
    painter->fillRect(opt.rect, background);
    // Text longer than the cell is cut off by the clip rather than drawn into its neighbour; it is
    // never elided.
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(text);
    // The margin applies only at the left and top; the text runs to the right and bottom edges of
    // the cell.
    painter->drawText(opt.rect.adjusted(kTextMargin, kTextMargin, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, opt.text);
    painter->restore();
}

// ---- View set-up --------------------------------------------------------------------

GridRowHeights GridRowHeightsForFont(const QFont& font) {
    // Kept at least 1 so that a zero or negative report still gives positive heights.
    const int points = std::max(QFontInfo(font).pointSize(), 1);
    // For 9 pt with a 15 px line, line is 17: the row is max(18, 17) = 18 and the header is
    // max(nearbyint(22.5) = 22, 17) = 22.
    const int line = QFontMetrics(font).height() + StringGridDelegate::kTextMargin;
    // nearbyint rounds an exact half to the even neighbour, as the program's Round does.
    return {std::max(2 * points, line), std::max(static_cast<int>(std::nearbyint(2.5 * points)), line)};
}

int GridTextWidth(const QFont& font, const QString& text) {
    // A text 40 px wide needs 40 + 2 + 2 + 1 = 45 px.
    return QFontMetrics(font).horizontalAdvance(text) + 2 * StringGridDelegate::kTextMargin + 1;
}

std::vector<int> FitColumnsToHeaders(QTableView& view, int fixedRows, int fixedCols,
                                     const std::function<bool(int)>& keep) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) return {};
    const int rows = model->rowCount();
    const int cols = model->columnCount();
    // -1 marks a column that was left alone; only widened columns get a positive entry.
    std::vector<int> set(static_cast<std::size_t>(std::max(cols, 0)), -1);
    for (int col = 0; col < cols; ++col) {
        if (view.isColumnHidden(col) || (keep && keep(col))) continue;
        // A fixed column measures every row, the others only their header rows; with fixedRows 1
        // and 1000 rows, a normal column measures just row 0.
        const int last = col < fixedCols ? rows : std::min(fixedRows, rows);
        int needed = 0;
        for (int row = 0; row < last; ++row) {
            const QModelIndex index = model->index(row, col);
            needed = std::max(needed, GridTextWidth(view.font(), index.data().toString()));
            // Other delegates keep the style's wider margins and elide what does not fit them.
            QAbstractItemDelegate* delegate = view.itemDelegate();
            if (delegate != nullptr && qobject_cast<StringGridDelegate*>(delegate) == nullptr) {
                QStyleOptionViewItem option;
                option.initFrom(&view);
                option.font = view.font();
                option.fontMetrics = QFontMetrics(view.font());
                option.widget = &view;
                // The +1 adds the grid line, as GridTextWidth does.
                needed = std::max(needed, delegate->sizeHint(option, index).width() + 1);
            }
        }
        // A column is never narrowed here; only a wider need is set and reported.
        if (needed <= view.columnWidth(col)) continue;
        view.setColumnWidth(col, needed);
        set[static_cast<std::size_t>(col)] = needed;
    }
    return set;
}

void ApplyStringGridLayout(QTableView& view, StringGridModel& model) {
    const TextGrid& grid = model.grid();
    const GridRowHeights heights = GridRowHeightsForFont(view.font());
    // Sets the default height for every row, then gives row 0 the taller header height.
    view.verticalHeader()->setDefaultSectionSize(heights.row);
    if (view.model() != nullptr && view.model()->rowCount() > 0) view.setRowHeight(0, heights.header);
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int width = grid.colWidths[static_cast<std::size_t>(col)];
        // A width of zero or less hides the column; the view keeps whatever width the column had
        // before.
        view.setColumnHidden(col, width <= 0);
        if (width > 0) view.setColumnWidth(col, width);
    }
    // A column grows to hold its header rows, not every row: a grid can hold thousands
    // of made rows. A fixed column names its rows by number, the widest in the last row;
    // the other columns name their widest text. A stored list carries no font: a width
    // saved at a smaller one grows to hold the captions too, but not the widest text.
    const auto keep = [&model, &grid](int col, int width) {
        // A stored width stays stored at its new size, while an unstored one grows through
        // widenColumn and stays unstored, so a later layout can still recompute it.
        if (grid.WidthStored(col))
            model.setColumnWidth(col, width);
        else
            model.widenColumn(col, width);
    };
    const std::vector<int> widened =
        FitColumnsToHeaders(view, grid.fixedRows, 0, [&model](int col) { return model.widthByHand(col); });
    for (std::size_t col = 0; col < widened.size(); ++col)
        if (widened[col] > 0) keep(static_cast<int>(col), widened[col]);
    // In a fixed column, the last row holds the largest row number; for an empty grid last is -1,
    // and the check below skips it.
    const int last = grid.RowCount() - 1;
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (view.isColumnHidden(col) || model.widthByHand(col)) continue;
        // A stored width ignores the widest text and grows only for header rows and the last row
        // number.
        const QString widest = grid.WidthStored(col) ? QString() : model.widestText(col);
        int needed = widest.isEmpty() ? 0 : GridTextWidth(view.font(), widest);
        // Applies only when the last row lies below the header rows, so a grid holding nothing but
        // header rows adds nothing.
        if (col < grid.fixedCols && last >= grid.fixedRows)
            needed = std::max(needed, GridTextWidth(view.font(), QString::fromStdString(grid.Cell(col, last))));
        // As in FitColumnsToHeaders, this step only ever widens a column.
        if (needed <= view.columnWidth(col)) continue;
        view.setColumnWidth(col, needed);
        keep(col, needed);
    }
}

void ReadColumnWidthsFromView(const QTableView& view, StringGridModel& model) {
    const TextGrid& grid = model.grid();
    // A shown column stores its view width; a hidden one with a positive stored width stores -1,
    // so it stays hidden after the next layout.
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
    // The watcher is parented to the view, so it is destroyed together with the view.
    GridFontWatcher(QTableView& view, StringGridModel& model, std::shared_ptr<bool> applying)
        : QObject(&view), view_(view), model_(model), applying_(std::move(applying)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Reacts only to the view's own font change; returning false passes the event on, so the
        // view still handles it.
        if (watched == &view_ && event->type() == QEvent::FontChange) {
            *applying_ = true;
            // applying is raised first so the sectionResized signals from this layout are not
            // taken as the user's drags.
            ApplyStringGridLayout(view_, model_);
            *applying_ = false;
        }
        return false;
    }

private:
    QTableView& view_;
    StringGridModel& model_;
    std::shared_ptr<bool> applying_;
};

}  // namespace

void SetupStringGridView(QTableView& view, StringGridModel& model) {
    // The connections below hold model by reference, so it has to live as long as view does.
    view.setModel(&model);
    // The delegate is parented to the view, which owns and deletes it.
    view.setItemDelegate(new StringGridDelegate(&view));
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    // Stored widths and small fonts may go below the style's minimum section sizes.
    view.horizontalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setMinimumSectionSize(1);
    // The grid is read-only; cell texts change only through the model.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setWordWrap(false);

    // While the model resets or the layout is applied, the header reports sizes of its
    // own making; only the user's resizes reach the grid.
    auto applying = std::make_shared<bool>(false);
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &view,
                     [applying] { *applying = true; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&view, &model, applying] {
        ApplyStringGridLayout(view, model);
        *applying = false;
    });
    QObject::connect(view.horizontalHeader(), &QHeaderView::sectionResized, &view,
                     [&view, &model, applying](int column, int, int newSize) {
                         // Layout and reset resizes are ignored, so only the user's drags are
                         // recorded as chosen by hand.
                         if (*applying) return;
                         // A column beyond the grid counts as having no stored width.
                         const int stored = column < model.grid().ColCount()
                                                ? model.grid().colWidths[static_cast<std::size_t>(column)]
                                                : 0;
                         // Hiding reports size 0 before the column counts as hidden.
                         if (newSize > 0 && !view.isColumnHidden(column))
                             model.setColumnWidthByHand(column, newSize);
                         else if (stored > 0)
                             model.setColumnWidth(column, -1);
                     });
    // selectionModel exists only once setModel has run above, so this connection has to come after
    // it.
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &view,
                     [&model](const QModelIndex& current) {
                         // An invalid index, from a cleared selection, leaves the current row
                         // unchanged.
                         if (current.isValid()) model.setCurrentRow(current.row());
                     });
    view.installEventFilter(new GridFontWatcher(view, model, applying));

    *applying = true;
    // The first layout is flagged as applying, like the layouts that follow resets and font
    // changes.
    ApplyStringGridLayout(view, model);
    *applying = false;
}

}  // namespace pelm
