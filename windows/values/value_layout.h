#pragma once
// The layout of one value area: rows of cells, each cell showing an item's ID, the logo
// (kLogoCellID) or nothing (kEmptyCellID). It is kept in the settings as the "Items" text,
// one "<row>.<ID>" piece per cell separated by blanks: "0.5 0.12 1.-2 1.-1" is a first row
// with items 5 and 12 and a second row with the logo and an empty cell.
//
// Also the area's geometry: rows share the area's height (height div rows, the last one
// takes what is left), cells share their row's width the same way; and the hit test.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// A rectangle with exclusive right and bottom edges.
struct ValueRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ValueRect&) const = default;
};

struct ValueHit {
    int row = -1;   // -1: none
    int cell = -1;  // -1: none
    bool operator==(const ValueHit&) const = default;
};

class ValueLayout {
public:
    // A settings text is not trusted to be small: beyond these a row or cell is dropped.
    // 64 x 64 cells are far more than a window can show legibly.
    static constexpr int kMaxRows = 64;
    static constexpr int kMaxCells = 64;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int CellCount(int row) const;
    // kEmptyCellID for a cell that does not exist.
    std::int32_t CellID(int row, int cell) const;
    const std::vector<std::vector<std::int32_t>>& Rows() const { return rows_; }

    void Clear() { rows_.clear(); }
    // False (nothing changed) at the caps or for a row or cell that does not exist.
    bool AddRow();
    bool DeleteRow(int row);
    bool AddCell(int row, std::int32_t id);
    bool SetCellID(int row, int cell, std::int32_t id);
    bool DeleteCell(int row, int cell);
    // Adds rows until the row exists, then the cell at its end. False for a negative row,
    // a row at or past kMaxRows, or a full row.
    bool AddCellToRow(int row, std::int32_t id);

    // "0.5 0.12 1.-2 1.-1": every cell of every row in order. Rows without cells leave
    // no trace.
    std::string ToText() const;
    // Rebuilds the layout from a text. Reading stops at the first blank that follows a
    // blank or starts the text. A piece that is not "<row>.<ID>" (decimal or $hex
    // integers), or that lies beyond the caps, is skipped; `isCellID` turns IDs it refuses
    // into empty cells. Returns the number of pieces skipped.
    int FromText(std::string_view text, const std::function<bool(std::int32_t)>& isCellID);

    // Row rectangles in an area of this size, then the cells of one row in it.
    std::vector<ValueRect> RowRects(int width, int height) const;
    std::vector<ValueRect> CellRects(int row, const ValueRect& rowRect) const;
    // The row and cell under a point of the area: the first whose inside (edges excluded)
    // holds it.
    ValueHit HitTest(int width, int height, int x, int y) const;

private:
    std::vector<std::vector<std::int32_t>> rows_;
};

// Splits a length into `count` parts of length div count, the last taking the rest;
// the start of each part and one past the end.
std::vector<int> SplitEvenly(int length, int count);

}  // namespace pelm
