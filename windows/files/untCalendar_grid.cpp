// The calendar's week grid: cell geometry, drawing (the overflow mark included) and the
// mouse and keys that move, open and pop up.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "windows/files/untCalendar.h"

namespace pelm {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

// Strong focus lets the grid take the arrow and Enter keys after a click or a Tab. The Mid colour
// of the palette fills the one-pixel gaps that form the grid lines.
TCalendarGrid::TCalendarGrid(TfrmCalendar& window, QWidget* parent) : QWidget(parent), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    setMinimumSize(1, 1);
    LineColor = palette().color(QPalette::Mid);
}

// Each cell is followed by a one-pixel line, so a cell's x is the sum of the earlier widths plus
// one per column. For example, with widths {40, 80, 80}, column 2 starts at 41 + 81 = 122. An
// index outside the grid gives an empty rect.
QRect TCalendarGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= static_cast<int>(ColWidths.size()) || row >= static_cast<int>(RowHeights.size()))
        return {};
    int x = 0;
    for (int c = 0; c < col; ++c) x += ColWidths[static_cast<std::size_t>(c)] + 1;
    int y = 0;
    for (int r = 0; r < row; ++r) y += RowHeights[static_cast<std::size_t>(r)] + 1;
    return {x, y, std::max(0, ColWidths[static_cast<std::size_t>(col)]),
            std::max(0, RowHeights[static_cast<std::size_t>(row)])};
}

// The scroll area moves the grid upward, so a negative y is the height scrolled out of sight.
int TCalendarGrid::HiddenTop() const { return std::max(0, -y()); }

bool TCalendarGrid::CellAt(const QPoint& point, int& col, int& row) const {
    // The day names stay at the top of what is in sight.
    for (int c = 0; HiddenTop() > 0 && c < static_cast<int>(ColWidths.size()); ++c) {
        if (CellRect(c, 0).translated(0, HiddenTop()).contains(point)) {
            col = c;
            row = 0;
            return true;
        }
    }
    for (int r = 0; r < static_cast<int>(RowHeights.size()); ++r) {
        for (int c = 0; c < static_cast<int>(ColWidths.size()); ++c) {
            if (CellRect(c, r).contains(point)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

void TCalendarGrid::SetCurrent(int col, int row) {
    // Only day cells are accepted. Arrow keys therefore stop at the grid's edges, and a click on a
    // header cell leaves the current cell and the day list unchanged.
    if (col < 1 || row < 1 || col >= static_cast<int>(ColWidths.size()) || row >= static_cast<int>(RowHeights.size()))
        return;
    Col = col;
    Row = row;
    update();
    window_.sgdDaysClick();
}

bool TCalendarGrid::Overflows(int col, int row) const {
    // This uses the same inset rectangle and text as DrawCell, so the mark agrees with what is
    // drawn.
    return TextOverflows(QFontMetrics(font()), CellRect(col, row).adjusted(1, 1, -1, -1),
                         Q(window_.Model().GridText(col, row)));
}

bool TCalendarGrid::TextOverflows(const QFontMetrics& metrics, const QRect& rect, const QString& text) {
    if (rect.isEmpty() || text.isEmpty()) return false;
    // The text's width on one line is no test: nearly every day with a session would be
    // marked. A cell is marked when part of what it lists is cut off.
    const QRect wrapped = metrics.boundingRect(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return wrapped.height() > rect.height() || wrapped.width() > rect.width();
}

void TCalendarGrid::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Filling the whole widget with the line colour first leaves the gaps between cells showing as
    // grid lines.
    painter.fillRect(rect(), LineColor);
    for (int r = 0; r < static_cast<int>(RowHeights.size()); ++r) {
        for (int c = 0; c < static_cast<int>(ColWidths.size()); ++c) DrawCell(painter, c, r);
    }
    // Scrolled down: the day names again over the top of what is in sight.
    if (HiddenTop() > 0 && !RowHeights.empty()) {
        painter.translate(0, HiddenTop());
        painter.fillRect(QRect(0, 0, width(), RowHeights[0] + 1), LineColor);
        for (int c = 0; c < static_cast<int>(ColWidths.size()); ++c) DrawCell(painter, c, 0);
    }
}

void TCalendarGrid::DrawCell(QPainter& painter, int col, int row) {
    const QRect cell = CellRect(col, row);
    if (cell.isEmpty()) return;
    const CalendarModel& model = window_.Model();
    const QString text = Q(model.GridText(col, row));
    painter.save();
    // Header cells (column 0 or row 0) use button colours with centred text and get no overflow
    // mark.
    if (col == 0 || row == 0) {
        painter.fillRect(cell, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(cell.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
        return;
    }
    const bool selected = col == Col && row == Row;
    const QColor background = selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    const QColor foreground = selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    painter.fillRect(cell, background);
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    painter.setPen(foreground);
    // Clipping keeps wrapped text from spilling into the cells around it.
    painter.setClipRect(cell);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    // The day-month date again in bold for the days of the shown month.
    if (model.DateShown() && model.InShownMonth(model.CellDate(col, row))) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // The date is the text up to the first space; without a space, indexOf gives -1 and left
        // returns the whole text.
        const QString date = text.left(text.indexOf(QLatin1Char(' ')));
        // The background is filled behind the bold date to erase the regular-weight glyphs drawn
        // underneath it.
        painter.fillRect(QRect(inner.topLeft(), QFontMetrics(bold).size(Qt::TextSingleLine, date)), background);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, date);
    }
    if (Overflows(col, row)) {
        // The mark is a red triangle with 5 px legs in the inner rect's bottom-right corner.
        const int right = inner.x() + inner.width();
        const int bottom = inner.y() + inner.height();
        QPainterPath mark;
        mark.moveTo(right - 1, bottom - 1);
        mark.lineTo(right - 6, bottom - 1);
        mark.lineTo(right - 1, bottom - 6);
        mark.closeSubpath();
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        painter.drawPath(mark);
    }
    painter.restore();
}

void TCalendarGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row)) SetCurrent(col, row);
    QWidget::mousePressEvent(event);
}

void TCalendarGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    // A double click on a header cell does nothing; on a day cell it selects the cell first, so
    // the window acts on that day.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row) && col > 0 && row > 0) {
        SetCurrent(col, row);
        window_.sgdDaysDblClick();
    }
}

void TCalendarGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        // Enter acts like a double click on the current cell. Arrows go through SetCurrent, which
        // ignores moves off the day cells.
        case Qt::Key_Enter: window_.sgdDaysDblClick(); return;
        case Qt::Key_Left: SetCurrent(Col - 1, Row); return;
        case Qt::Key_Right: SetCurrent(Col + 1, Row); return;
        case Qt::Key_Up: SetCurrent(Col, Row - 1); return;
        case Qt::Key_Down: SetCurrent(Col, Row + 1); return;
        default: QWidget::keyPressEvent(event);
    }
}

void TCalendarGrid::contextMenuEvent(QContextMenuEvent* event) {
    int col = -1;
    int row = -1;
    // Outside every cell the position becomes (-1, -1). The popup handler then removes the last
    // day's items and adds none, so only the fixed items show; the same happens for a header cell.
    if (!CellAt(event->pos(), col, row)) col = row = -1;
    window_.pmnCopyDataPopup(col, row);
    window_.pmnCopyData->popup(event->globalPos());
}

}  // namespace pelm
