// The column chooser: which columns it offers and how the answer sets their widths, the
// dialog's OK and Cancel, and the seam callers go through.
#include "ui/untSelectColumns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "support/answering_columns.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"

namespace pelm {
namespace {

// Column 0 and four data columns with the given widths.
TextGrid Grid(std::vector<int> widths) {
    // Sizes the grid with one column per given width and 3 as the second size, then puts captions
    // in row 0 of at most the first five columns, leaving column 0 blank.
    TextGrid grid;
    grid.SetSize(static_cast<int>(widths.size()), 3);
    grid.colWidths = std::move(widths);
    const char* captions[] = {"", "Power", "Rate", "Split", "Pulse"};
    // The `col < 5` bound keeps the caption table in range when more widths are passed.
    for (int col = 0; col < grid.ColCount() && col < 5; ++col) grid.SetCell(col, 0, captions[col]);
    return grid;
}

// Power (50), Split (0) and Pulse (80) come back checked and Rate (-1) unchecked, so only a
// negative width reads as hidden. A grid with column 0 alone offers nothing.
TEST(ColumnChoices, OfferEveryColumnButTheFirstCheckedWhileItsWidthIsZeroOrMore) {
    const TextGrid grid = Grid({120, 50, -1, 0, 80});
    const std::vector<ColumnChoice> expected = {
        {"Power", true}, {"Rate", false}, {"Split", true}, {"Pulse", true}};
    EXPECT_EQ(ColumnChoices(grid), expected);
    EXPECT_TRUE(ColumnChoices(Grid({120})).empty());
}

TEST(ApplyColumnChoices, HidesUncheckedAndShowsCheckedHiddenColumnsAtTheDefaultWidth) {
    struct Case {
        int before;
        bool checked;
        int after;
    };
    // Each case puts `before` in column 1 and keeps Rate checked, so column 2 must stay 33; -7
    // shows that any negative width, not just -1, is treated as hidden and reopens at the default
    // width.
    const Case cases[] = {
        {50, true, 50},   // shown and kept: its width stays
        {50, false, -1},
        {-1, true, kDefaultGridColumnWidth},
        {-1, false, -1},
        {0, true, 0},     // width 0 counts as shown
        {0, false, -1},
        {-7, true, kDefaultGridColumnWidth},
    };
    for (const Case& c : cases) {
        TextGrid grid = Grid({120, c.before, 33});
        // One choice for each of the two data columns: Power for column 1, Rate for column 2.
        ApplyColumnChoices(grid, {{"Power", c.checked}, {"Rate", true}});
        EXPECT_EQ(grid.colWidths, (std::vector<int>{120, c.after, 33})) << c.before << " " << c.checked;
    }
}

// Unchecking both hides them as -1 while column 0 keeps 120, and the third choice, with no column
// behind it, changes nothing.
TEST(ApplyColumnChoices, NoneCheckedHidesAllButColumnZeroAndExtraChoicesAreIgnored) {
    TextGrid grid = Grid({120, 50, 60});
    ApplyColumnChoices(grid, {{"Power", false}, {"Rate", false}, {"none", false}});
    EXPECT_EQ(grid.colWidths, (std::vector<int>{120, -1, -1}));
    // With a single choice Power goes from -1 to the given 75 instead of the default, and Rate,
    // with no choice, stays hidden.
    ApplyColumnChoices(grid, {{"Power", true}}, 75);
    EXPECT_EQ(grid.colWidths, (std::vector<int>{120, 75, -1}));
}

// ---- The dialog -------------------------------------------------------------------------

TEST(TfrmSelectColumns, OkTakesTheListsChecksAndCancelLeavesTheChoices) {
    TfrmSelectColumns form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select column(s)"));
    const std::vector<ColumnChoice> before = {{"Power", true}, {"Rate", false}, {"Split", true}};
    struct Case {
        bool ok;
        std::vector<ColumnChoice> after;
    };
    const Case cases[] = {
        {true, {{"Power", false}, {"Rate", true}, {"Split", true}}},
        {false, before},
    };
    for (const Case& c : cases) {
        std::vector<ColumnChoice> choices = before;
        // Execute runs modally, so the checks and clicks go into a zero-delay timer that fires
        // inside the dialog's loop; they confirm the list was filled from `choices`, flip the
        // first two items, then end the loop through OK or Cancel.
        QTimer::singleShot(0, &form, [&form, &c] {
            ASSERT_EQ(form.clbColumns->count(), 3);
            EXPECT_EQ(form.clbColumns->item(1)->text(), QStringLiteral("Rate"));
            EXPECT_EQ(form.clbColumns->item(1)->checkState(), Qt::Unchecked);
            form.clbColumns->item(0)->setCheckState(Qt::Unchecked);
            form.clbColumns->item(1)->setCheckState(Qt::Checked);
            (c.ok ? form.btbOk : form.btbCancel)->click();
        });
        // OK copies the list's ticks into `choices` (Power off, Rate on, Split still on); Cancel
        // returns false and leaves `before`.
        EXPECT_EQ(form.Execute(choices), c.ok);
        EXPECT_EQ(choices, c.after) << c.ok;
    }
}

// The list takes the text and base colours passed in, while the form keeps its own DesignColor
// whatever is passed.
TEST(TfrmSelectColumns, AppearanceGivesTheListTheListColoursAndTheFormItsOwn) {
    TfrmSelectColumns form;
    // A picked text that reads on the picked list colour where the desktop's would not.
    form.UpdateAppearance(QApplication::font(), clYellow, clRed, clNavy);
    EXPECT_EQ(form.palette().color(QPalette::Window), ColorToQColor(form.DesignColor));
    EXPECT_EQ(form.clbColumns->palette().color(QPalette::Base), ColorToQColor(clNavy));
    EXPECT_EQ(form.clbColumns->palette().color(QPalette::Text), ColorToQColor(clYellow));
}

using test::AnsweringColumns;

TEST(ExecuteSelectColumns, AppliesTheAnswerToTheModelOnlyOnOk) {
    StringGridModel model;
    model.setGrid(Grid({120, 50, -1, 70}));
    // `dialog` answers every call: `ok` decides the result and `checks` gives the ticks returned
    // for the offered columns in order.
    AnsweringColumns dialog;
    dialog.checks = {false, true, true};
    SetSelectColumnsDialog(&dialog);
    dialog.ok = false;
    // A refused dialog must leave every width as it was.
    EXPECT_FALSE(ExecuteSelectColumns(nullptr, model));
    EXPECT_EQ(model.grid().colWidths, (std::vector<int>{120, 50, -1, 70}));
    dialog.ok = true;
    EXPECT_TRUE(ExecuteSelectColumns(nullptr, model));
    // Clears the installed dialog so later tests do not reach this local object after it is
    // destroyed.
    SetSelectColumnsDialog(nullptr);
    // The dialog was offered Power 50 checked, Rate -1 unchecked and Split 70 checked.
    EXPECT_EQ(dialog.offered, (std::vector<ColumnChoice>{{"Power", true}, {"Rate", false}, {"Split", true}}));
    // With checks false, true, true: Power goes from 50 to -1, Rate from -1 to the default width,
    // and Split keeps 70.
    EXPECT_EQ(model.grid().colWidths, (std::vector<int>{120, -1, kDefaultGridColumnWidth, 70}));
}

}  // namespace
}  // namespace pelm
