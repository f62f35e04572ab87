/*
 * Holds a value area's layout as rows of cell IDs, with checked edits that refuse to go past
 * kMaxRows or kMaxCells. FromText rebuilds the layout through AddCellToRow, so it keeps the same
 * caps. RowRects, CellRects and HitTest all take their edges from SplitEvenly, so painting and hit
 * testing agree.
 */
#include "windows/values/value_layout.h"

#include "platform/format.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {

// Zero for a row that does not exist, so the cell check in CellID, SetCellID and DeleteCell
// rejects a bad row as well.
int ValueLayout::CellCount(int row) const {
    if (row < 0 || row >= RowCount()) return 0;
    return static_cast<int>(rows_[static_cast<std::size_t>(row)].size());
}

std::int32_t ValueLayout::CellID(int row, int cell) const {
    if (cell < 0 || cell >= CellCount(row)) return kEmptyCellID;
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)];
}

bool ValueLayout::AddRow() {
    if (RowCount() >= kMaxRows) return false;
    rows_.emplace_back();
    return true;
}

bool ValueLayout::DeleteRow(int row) {
    if (row < 0 || row >= RowCount()) return false;
    rows_.erase(rows_.begin() + row);
    return true;
}

bool ValueLayout::AddCell(int row, std::int32_t id) {
    if (row < 0 || row >= RowCount() || CellCount(row) >= kMaxCells) return false;
    rows_[static_cast<std::size_t>(row)].push_back(id);
    return true;
}

bool ValueLayout::SetCellID(int row, int cell, std::int32_t id) {
    if (cell < 0 || cell >= CellCount(row)) return false;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(cell)] = id;
    return true;
}

bool ValueLayout::DeleteCell(int row, int cell) {
    if (cell < 0 || cell >= CellCount(row)) return false;
    auto& cells = rows_[static_cast<std::size_t>(row)];
    cells.erase(cells.begin() + cell);
    return true;
}

bool ValueLayout::AddCellToRow(int row, std::int32_t id) {
    // CellCount is 0 for a row not yet present, so only an existing full row fails here; row <
    // kMaxRows keeps the AddRow calls below from reaching the cap.
    if (row < 0 || row >= kMaxRows || CellCount(row) >= kMaxCells) return false;
    while (RowCount() <= row) AddRow();
    return AddCell(row, id);
}

std::string ValueLayout::ToText() const {
    std::string text;
    // Empty rows print nothing: [[5],[],[7]] gives "0.5 2.7", and FromText gets row 1 back as an
    // empty row because AddCellToRow adds every row up to 2.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        for (std::int32_t id : rows_[row]) {
            if (!text.empty()) text += ' ';
            text += Format("%d.%d", {row, id});
        }
    }
    return text;
}

namespace {

bool ParsePiece(std::string_view piece, int& row, std::int32_t& id) {
    const std::size_t dot = piece.find('.');
    if (dot == std::string_view::npos) return false;
    return TryStrToInt(piece.substr(0, dot), row) && TryStrToInt(piece.substr(dot + 1), id);
}

}  // namespace

int ValueLayout::FromText(std::string_view text, const std::function<bool(std::int32_t)>& isCellID) {
    Clear();
    int skipped = 0;
    std::size_t at = 0;
    // A piece ends at a blank (the text's end counts as one); an empty piece ends it all.
    while (at < text.size()) {
        std::size_t blank = text.find(' ', at);
        if (blank == std::string_view::npos) blank = text.size();
        // A leading blank or two blanks in a row give an empty piece; a trailing blank does not,
        // since `at` then equals the size and the loop ends.
        if (blank == at) break;
        const std::string_view piece = text.substr(at, blank - at);
        at = blank + 1;
        int row = 0;
        std::int32_t id = 0;
        if (!ParsePiece(piece, row, id)) {
            ++skipped;
            continue;
        }
        // Without a predicate every ID becomes an empty cell, and the piece is still counted as
        // read.
        if (!isCellID || !isCellID(id)) id = kEmptyCellID;
        if (!AddCellToRow(row, id)) ++skipped;
    }
    return skipped;
}

std::vector<int> SplitEvenly(int length, int count) {
    std::vector<int> edges;
    if (count <= 0) return edges;
    // Integer division: length 10 in 3 parts gives edges 0, 3, 6, 10, the last part taking 4.
    const int part = length / count;
    for (int i = 0; i < count; ++i) edges.push_back(i * part);
    edges.push_back(length);
    return edges;
}

std::vector<ValueRect> ValueLayout::RowRects(int width, int height) const {
    std::vector<ValueRect> rects;
    const std::vector<int> edges = SplitEvenly(height, RowCount());
    for (int row = 0; row < RowCount(); ++row)
        rects.push_back({0, edges[static_cast<std::size_t>(row)], width, edges[static_cast<std::size_t>(row) + 1]});
    return rects;
}

std::vector<ValueRect> ValueLayout::CellRects(int row, const ValueRect& rowRect) const {
    std::vector<ValueRect> rects;
    const int count = CellCount(row);
    const std::vector<int> edges = SplitEvenly(rowRect.width(), count);
    for (int cell = 0; cell < count; ++cell)
        rects.push_back({rowRect.left + edges[static_cast<std::size_t>(cell)], rowRect.top,
                         rowRect.left + edges[static_cast<std::size_t>(cell) + 1], rowRect.bottom});
    return rects;
}

ValueHit ValueLayout::HitTest(int width, int height, int x, int y) const {
    ValueHit hit;
    const std::vector<ValueRect> rows = RowRects(width, height);
    for (int row = 0; row < RowCount(); ++row) {
        const ValueRect& r = rows[static_cast<std::size_t>(row)];
        // Strict comparisons, so a point on an edge is in no row: with height 10 and three rows, y
        // of 0, 3 or 6 gives row -1.
        if (y > r.top && y < r.bottom) {
            hit.row = row;
            break;
        }
    }
    // A hit can still end with a row and cell -1, when x is on a cell edge or the row has no
    // cells.
    if (hit.row < 0) return hit;
    const std::vector<ValueRect> cells = CellRects(hit.row, rows[static_cast<std::size_t>(hit.row)]);
    for (int cell = 0; cell < static_cast<int>(cells.size()); ++cell) {
        const ValueRect& c = cells[static_cast<std::size_t>(cell)];
        if (x > c.left && x < c.right) {
            hit.cell = cell;
            break;
        }
    }
    return hit;
}

}  // namespace pelm
