// The plain text grid: clipboard text and the stored column-width lists.
#include <algorithm>
#include <string>

#include "core/qdUtils.h"
#include "core/untHost.h"
#include "platform/format.h"

namespace pelm {

// Made rows that still fit inside the new row count become stored rows first, so after this call
// no rows are made and the maker is cleared. Example: with 5 stored and 10 made rows, a size of 8
// rows keeps clamp(8 - 5) = 3 made rows, stores them, and the rows end at 8. With a size of 3
// rows, no made row is kept and the stored rows are cut to 3.
void TextGrid::SetSize(int colCount, int rowCount, int defaultWidth) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    // Made rows cut off by the new size need no texts.
    madeRows = std::clamp(rowCount - static_cast<int>(rows.size()), 0, madeRows);
    StoreMadeRows();
    // Existing column widths stay as they are; only added columns get defaultWidth, and each added
    // column starts with no stored width.
    colWidths.resize(static_cast<std::size_t>(colCount), defaultWidth);
    storedWidths.resize(static_cast<std::size_t>(colCount), false);
    rows.resize(static_cast<std::size_t>(rowCount));
    // Every row, old or new, is padded or cut to the new column count.
    for (auto& row : rows) row.resize(static_cast<std::size_t>(colCount));
}

void TextGrid::SetStoredWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    colWidths[static_cast<std::size_t>(col)] = width;
    // storedWidths is grown first in case it is shorter than colWidths, so the flag below always
    // has a slot.
    if (storedWidths.size() < colWidths.size()) storedWidths.resize(colWidths.size(), false);
    storedWidths[static_cast<std::size_t>(col)] = true;
}

std::string TextGrid::Cell(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0) return {};
    const auto stored = static_cast<int>(rows.size());
    // Rows past the stored ones are made rows, whose text comes from the maker on every call. Such
    // a row reads as empty past the last column or when there is no maker.
    if (row >= stored) return col < ColCount() && makeCell ? makeCell(col, row) : std::string();
    const auto& cells = rows[static_cast<std::size_t>(row)];
    // A stored row may hold fewer cells than the column count; its missing cells read as empty.
    return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)]
                                                         : std::string();
}

void TextGrid::SetCell(int col, int row, std::string text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    // Writing into a made row first stores all made rows, which also drops the maker. The row then
    // exists in rows, and later reads return the written text.
    if (row >= static_cast<int>(rows.size())) StoreMadeRows();
    auto& cells = rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= cells.size())
        cells.resize(static_cast<std::size_t>(col) + 1);
    cells[static_cast<std::size_t>(col)] = std::move(text);
}

// Keeps the first stored rows and follows them with count rows made by maker. Example: with 2
// stored and 5 made rows, stored = 4 keeps min(5, 4 - 2) = 2 made rows and fills them with the old
// maker, so there are 4 rows; with only 1 made row, the fourth row would be added empty. A stored
// value at or below the current stored rows drops all made rows and cuts the rows.
void TextGrid::SetMadeRows(int stored, int count, CellMaker maker) {
    stored = std::max(stored, 0);
    // Made rows kept as stored ones take their texts before the maker changes.
    if (stored > static_cast<int>(rows.size()))
        madeRows = std::min(madeRows, stored - static_cast<int>(rows.size()));
    else
        madeRows = 0;
    StoreMadeRows();
    rows.resize(static_cast<std::size_t>(stored));
    madeRows = std::max(count, 0);
    makeCell = std::move(maker);
}

void TextGrid::StoreMadeRows() {
    if (madeRows <= 0) {
        madeRows = 0;
        makeCell = nullptr;
        return;
    }
    // Appends the made rows after the stored ones and fills each cell from the maker, or leaves it
    // empty when there is none. Afterwards nothing is made, so Cell reads these rows from rows.
    const int first = static_cast<int>(rows.size());
    rows.resize(static_cast<std::size_t>(first + madeRows));
    for (int row = first; row < first + madeRows; ++row) {
        auto& cells = rows[static_cast<std::size_t>(row)];
        cells.resize(colWidths.size());
        for (int col = 0; col < ColCount(); ++col)
            cells[static_cast<std::size_t>(col)] = makeCell ? makeCell(col, row) : std::string();
    }
    madeRows = 0;
    makeCell = nullptr;
}

// Mode 1 copies every row and column, mode 2 leaves out row 0 and column 0, and mode 3 copies only
// currentRow from column 1 on; any other mode gives an empty text. A column whose width is 0 or
// less is left out together with its TAB. Example: widths 10, 0, 20 and cells a, b, c give a TAB c
// CR LF.
std::string GridClipboardText(const TextGrid& grid, int mode) {
    int firstRow = 0, lastRow = grid.RowCount() - 1, firstCol = 0;
    switch (mode) {
        case 1: break;
        case 2: firstRow = 1, firstCol = 1; break;
        case 3: firstRow = lastRow = grid.currentRow, firstCol = 1; break;
        default: return {};
    }
    const int lastCol = grid.ColCount() - 1;
    std::string text;
    // The row bound also covers mode 3: a currentRow below 0 or past the last row copies nothing.
    for (int row = std::max(firstRow, 0); row <= lastRow && row < grid.RowCount(); ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            if (grid.colWidths[static_cast<std::size_t>(col)] > 0)
                text += FlattenLineBreaks(grid.Cell(col, row));
            // The row ends after the grid's last column even when that one is hidden, so a
            // hidden last column leaves a TAB before the CR LF.
            if (col == lastCol)
                text += "\r\n";
            else if (grid.colWidths[static_cast<std::size_t>(col)] > 0)
                text += '\t';
        }
    }
    return text;
}

void CopyGridToClipboard(const TextGrid& grid, int mode) {
    Host().setClipboardText(GridClipboardText(grid, mode));
}

// Writes the widths of column 1 onward, each followed by a blank, and never column 0. Example:
// widths 64, 100, 0 give "100 0 ".
std::string GetGridColumnWidths(const TextGrid& grid) {
    std::string text;
    for (int col = 1; col < grid.ColCount(); ++col)
        text += std::to_string(grid.colWidths[static_cast<std::size_t>(col)]) + ' ';
    return text;
}

namespace {

// Walks a width list over columns 1, 2, ...; two blanks in a row leave a column as it is.
template <typename Apply>
void ForEachColumnWidth(TextGrid& grid, std::string_view widths, Apply apply) {
    std::size_t pos = 0;
    // Stops at the end of the text or at the last column. The trailing blank that
    // GetGridColumnWidths writes ends the loop without producing an empty item.
    for (int col = 1; pos < widths.size() && col < grid.ColCount(); ++col) {
        std::size_t blank = widths.find(' ', pos);
        if (blank == std::string_view::npos) blank = widths.size();
        const std::string_view item = widths.substr(pos, blank - pos);
        pos = blank + 1;
        if (item.empty()) continue;
        // apply works on a copy of the width, so a rejected item leaves both the column's width
        // and its stored mark untouched. An accepted item goes through SetStoredWidth and is
        // marked stored.
        int width = grid.colWidths[static_cast<std::size_t>(col)];
        if (apply(width, item)) grid.SetStoredWidth(col, width);
    }
}

}  // namespace

void SetGridColumnWidths(TextGrid& grid, std::string_view widths) {
    ForEachColumnWidth(grid, widths, [](int& width, std::string_view item) {
        width = StrToInt(item);
        return true;
    });
}

// Here an item that TryStrToInt rejects leaves its column unchanged, and the items after it still
// reach their own columns.
void SetGridColumnWidthsSkippingBad(TextGrid& grid, std::string_view widths) {
    ForEachColumnWidth(grid, widths, [](int& width, std::string_view item) {
        return TryStrToInt(item, width);
    });
}

}  // namespace pelm
