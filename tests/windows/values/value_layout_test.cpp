/*
 * Tests the value window's layout: reading and writing its text form, the row and cell caps, edits
 * by row and cell index, and the rectangles and hit tests worked out from a client size. The text
 * form is a list of "row.id" tokens split by single blanks, and FromText returns how many tokens
 * it skipped. KnownCell stands in for the item list, so any other id is replaced by an empty cell.
 */
#include "windows/values/value_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/values/ValueArea_data.h"

namespace pelm {
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

// Items 5, 7 and 12 exist.
bool KnownCell(std::int32_t id) { return id == 5 || id == 7 || id == 12 || id == kEmptyCellID || id == kLogoCellID; }

// Tokens are written back in row order and then cell order, so the text survives a round trip
// unchanged.
TEST(ValueLayout, TextRoundTripKeepsRowsAndCellsInOrder) {
    ValueLayout layout;
    EXPECT_EQ(layout.FromText("0.5 0.12 1.-2 1.-1", KnownCell), 0);
    EXPECT_EQ(layout.Rows(), (Rows{{5, 12}, {-2, -1}}));
    EXPECT_EQ(layout.ToText(), "0.5 0.12 1.-2 1.-1");
}

// Rows that have no cells are not written at all, so reading "1.7" back gives an empty row 0 in
// front of row 1.
TEST(ValueLayout, RowsWithoutCellsLeaveNoTraceInTheText) {
    ValueLayout layout;
    layout.AddRow();
    layout.AddRow();
    layout.AddCell(1, 7);
    layout.AddRow();
    EXPECT_EQ(layout.ToText(), "1.7");
}

// One text to read, the rows it should give, and how many tokens FromText should report as
// skipped.
struct TextCase {
    const char* name;
    std::string text;
    Rows rows;
    int skipped;
};

Rows LastRowOnly(int rows, std::int32_t id) {
    Rows result(static_cast<std::size_t>(rows));
    result.back().push_back(id);
    return result;
}

// Makes gtest print only the case name for a failing parameter.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ValueLayoutText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueLayoutText, ReadsWhatItCanAndSkipsTheRest) {
    ValueLayout layout;
    layout.AddRow();
    // The cell set up here must be gone after FromText, which shows that reading clears the layout
    // first.
    layout.AddCell(0, 99);  // anything before is replaced
    EXPECT_EQ(layout.FromText(GetParam().text, KnownCell), GetParam().skipped);
    EXPECT_EQ(layout.Rows(), GetParam().rows);
}

// A single blank ends a token. A second blank, or one at the start, ends the whole text without
// counting as skipped. With the cap checked here, row 63 is still read while row 64 is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueLayoutText,
    ::testing::Values(
        TextCase{"MissingRowsAreAdded", "2.7", {{}, {}, {7}}, 0},
        TextCase{"Empty", "", {}, 0},
        TextCase{"UnknownItemBecomesEmptyCell", "0.8 0.5", {{-1, 5}}, 0},
        TextCase{"TrailingBlank", "0.5 ", {{5}}, 0},
        TextCase{"DoubleBlankEndsTheText", "0.5  0.7", {{5}}, 0},
        TextCase{"LeadingBlankEndsTheText", " 0.5", {}, 0},
        TextCase{"HexNumbers", "$1.$C", {{}, {12}}, 0},
        TextCase{"NoDotSkipped", "0.5 1 0.7", {{5, 7}}, 1},
        TextCase{"LettersSkipped", "0.x a.5 0.7", {{7}}, 2},
        TextCase{"TwoDotsSkipped", "0.5.1 0.7", {{7}}, 1},
        TextCase{"BeyondIntSkipped", "0.4294967296 0.5", {{5}}, 1},
        TextCase{"NegativeRowSkipped", "-1.5 0.7", {{7}}, 1},
        TextCase{"RowBeyondCapSkipped", "64.5 63.7", LastRowOnly(ValueLayout::kMaxRows, 7), 1},
        TextCase{"HugeRowSkipped", "2000000000.5", {}, 1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// 20000 cells in row 0 and 4999 more rows give 5000 rows in all; every token beyond either cap is
// counted as skipped.
TEST(ValueLayoutText, AHugeTextIsCappedAtTheRowAndCellLimits) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "0.5 ";                  // one very long row
    for (int row = 1; row < 5000; ++row) text += std::to_string(row) + ".7 ";  // very many rows
    ValueLayout layout;
    const int skipped = layout.FromText(text, KnownCell);
    EXPECT_EQ(layout.RowCount(), ValueLayout::kMaxRows);
    EXPECT_EQ(layout.CellCount(0), ValueLayout::kMaxCells);
    EXPECT_EQ(layout.CellCount(ValueLayout::kMaxRows - 1), 1);
    EXPECT_EQ(skipped, (20000 - ValueLayout::kMaxCells) + (5000 - ValueLayout::kMaxRows));
}

// Every edit returns false and changes nothing when its row or cell does not exist or a cap is
// already reached.
TEST(ValueLayout, EditsStopAtTheCapsAndIgnoreMissingRowsAndCells) {
    ValueLayout layout;
    for (int i = 0; i < ValueLayout::kMaxRows; ++i) ASSERT_TRUE(layout.AddRow());
    EXPECT_FALSE(layout.AddRow());
    EXPECT_FALSE(layout.AddCellToRow(ValueLayout::kMaxRows, 5));
    for (int i = 0; i < ValueLayout::kMaxCells; ++i) ASSERT_TRUE(layout.AddCell(3, i));
    EXPECT_FALSE(layout.AddCell(3, 5));
    EXPECT_FALSE(layout.AddCell(-1, 5));
    EXPECT_FALSE(layout.DeleteRow(ValueLayout::kMaxRows));
    EXPECT_FALSE(layout.DeleteCell(3, ValueLayout::kMaxCells));
    EXPECT_FALSE(layout.SetCellID(2, 0, 5));

    // Deleting cell 0 moves the later cells down one, so the cell added with id 1 becomes cell 0;
    // deleting row 0 moves row 3 to row 2 in the same way.
    EXPECT_TRUE(layout.DeleteCell(3, 0));
    EXPECT_EQ(layout.CellID(3, 0), 1);
    EXPECT_TRUE(layout.SetCellID(3, 0, kLogoCellID));
    EXPECT_EQ(layout.CellID(3, 0), kLogoCellID);
    EXPECT_TRUE(layout.DeleteRow(0));
    EXPECT_EQ(layout.CellCount(2), ValueLayout::kMaxCells - 1);
    // Reading a cell that does not exist gives kEmptyCellID.
    EXPECT_EQ(layout.CellID(2, 999), kEmptyCellID);
}

// ---- Geometry -----------------------------------------------------------------------

TEST(ValueLayout, RowsShareTheHeightAndTheLastTakesTheRest) {
    // Rows share the height by integer division: 101 / 3 = 33, so the rows start at 0, 33 and 66,
    // and the last one takes the spare pixels up to 101. Cells share a row's width in the same
    // way.
    ValueLayout layout;
    layout.FromText("0.5 1.5 1.7 1.12 2.-1", KnownCell);
    const std::vector<ValueRect> rows = layout.RowRects(100, 101);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (ValueRect{0, 0, 100, 33}));
    EXPECT_EQ(rows[1], (ValueRect{0, 33, 100, 66}));
    EXPECT_EQ(rows[2], (ValueRect{0, 66, 100, 101}));
    const std::vector<ValueRect> cells = layout.CellRects(1, rows[1]);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (ValueRect{0, 33, 33, 66}));
    EXPECT_EQ(cells[2], (ValueRect{66, 33, 100, 66}));
}

// A point in the client area and the row and cell it should hit, with -1 where none is hit.
struct HitCase {
    int x, y;
    ValueHit hit;
};

// A point on the first line of a row or a cell, or on the outer edge, hits nothing on that axis.
// The border at y = 50 hits no row, and x = 50 keeps row 0 but hits no cell. y = 99 is still
// inside row 1, while y = 100 lies outside. Row 1 has a single cell, so x = 60 there hits cell 0.
TEST(ValueLayout, HitTestExcludesTheEdgesOfRowsAndCells) {
    ValueLayout layout;
    layout.FromText("0.5 0.7 1.12", KnownCell);  // two rows of 50 in 100 x 100; cells of 50
    const HitCase cases[] = {
        {10, 10, {0, 0}},   {60, 10, {0, 1}},   {10, 60, {1, 0}},   {60, 60, {1, 0}},
        {10, 50, {-1, -1}},  // the border between the rows
        {50, 10, {0, -1}},   // the border between the cells
        {10, 0, {-1, -1}},  {0, 10, {0, -1}},   {10, 99, {1, 0}},   {10, 100, {-1, -1}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        const ValueHit hit = layout.HitTest(100, 100, c.x, c.y);
        EXPECT_EQ(hit.row, c.hit.row);
        EXPECT_EQ(hit.cell, c.hit.cell);
    }
    // A layout with no rows gives the default ValueHit for any point.
    EXPECT_EQ(ValueLayout().HitTest(100, 100, 10, 10), ValueHit{});
}

}  // namespace
}  // namespace pelm
