// The long tables of the training window make their data rows when asked. Every cell,
// every clipboard text and what the table model hands its view must still be what a
// cell-by-cell fill stores: the reference fills below build those stored grids directly.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "platform/format.h"
#include "ui/gridmodel.h"
#include "windows/training/training_logic.h"

namespace pelm {
namespace {

// ---- Reference fills: every text stored ------------------------------------------------

std::string RowNumber(int n) { return Format("%4.0f", {static_cast<double>(n)}); }

void StoreRows(TextGrid& grid, int dataRows) {
    grid.SetMadeRows(1, 0, nullptr);
    grid.SetSize(grid.ColCount(), std::max(dataRows, 1) + 1);
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.rows[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(grid.ColCount()), {});
    grid.fixedRows = grid.fixedCols = 1;
    grid.colWidths[0] = kGridFirstColumnWidth;
}

TextGrid StoredStrokeGrid(const TTraining& t) {
    TextGrid grid;
    SetupStrokeDataGrid(grid);
    const int strokes = t.Strokes.empty() ? 0 : static_cast<int>(t.Strokes.size()) - 1;
    StoreRows(grid, strokes);
    for (int r = 1; r <= strokes; ++r) {
        grid.SetCell(0, r, RowNumber(r));
        for (std::size_t k = 0; k < StrokeParameterOrder.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, r,
                         FormatStrokeParam(t.Strokes[static_cast<std::size_t>(r)], StrokeParameterOrder[k], t.Ini));
    }
    return grid;
}

TextGrid StoredCurveGrid(const TTraining& t) {
    TextGrid grid;
    SetupForceCurveGrid(grid);
    const int strokes = t.Strokes.empty() ? 0 : static_cast<int>(t.Strokes.size()) - 1;
    StoreRows(grid, strokes);
    for (int c = 1; c <= CurveSampleCount; ++c)
        grid.SetCell(c + 1, 0, Format("%3.1f", {c * GetCurveSampleSpacing(t.Ini)}));
    for (int r = 1; r <= strokes; ++r) {
        grid.SetCell(0, r, RowNumber(r));
        if (static_cast<std::size_t>(r) >= t.Curves.size()) continue;
        const TVtgForceCurve& curve = t.Curves[static_cast<std::size_t>(r)];
        grid.SetCell(1, r, curve.HasData != 0 ? "+" : "");
        for (int s = 0; s < CurveSampleCount; ++s)
            grid.SetCell(s + 2, r, Format("%3.0f", {static_cast<double>(curve.Samples[s])}));
    }
    return grid;
}

// Splits by strokes of `size`: each split from the stroke ending the previous one.
TextGrid StoredStrokeSplitGrid(const TTraining& t, int size) {
    TextGrid grid;
    SetupSplitGrid(grid);
    const int rows = (static_cast<int>(t.Strokes.size()) - 1) / size;
    StoreRows(grid, rows);
    for (int r = 1; r <= rows; ++r) {
        grid.SetCell(0, r, RowNumber(r));
        const int start = (r - 1) * size;
        for (std::size_t j = 0; j < SplitParameterOrder.size(); ++j)
            grid.SetCell(static_cast<int>(j) + 1, r,
                         FormatSplitParam(t.Strokes, SplitParameterOrder[j], start, 0.0f, start + size, 0.0f));
    }
    return grid;
}

// ---- The fixture -------------------------------------------------------------------------

// 203 strokes with values that differ in every parameter, curves for all but the last
// three strokes (a short curve array shows no samples), the session average on top.
TTraining FixtureTraining() {
    TTraining t;
    EmptyTraining(t);
    InitTrainingSettings(t.Ini);
    t.Ini.Sprocket = 1;
    constexpr int kStrokes = 203;
    for (int i = 1; i <= kStrokes; ++i) {
        const auto f = static_cast<float>(i);
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 140.0f + static_cast<float>((i * 37) % 91) + 0.25f;
        s.AveragePower = 180.5f + f / 7.0f;
        s.StrokeRate = 22.0f + static_cast<float>(i % 9) * 0.5f;
        s.Time = 2.45f * f;
        s.Distance = 9.75f * f;
        s.Energy = 410.0f + static_cast<float>(i % 13) * 3.5f;
        s.StrokeLength = 148.0f + static_cast<float>(i % 11);
        s.DriveRecoveryRatio = 0.4f + static_cast<float>(i % 5) * 0.05f;
        s.Pulse = 120.0f + static_cast<float>(i % 30);
        t.Strokes.push_back(s);
        if (i > kStrokes - 3) continue;
        TVtgForceCurve c{};
        c.StrokeNumber = s.StrokeNumber;
        c.HasData = i % 7 != 0 ? 1 : 0;
        for (int k = 0; k < CurveSampleCount; ++k)
            c.Samples[k] = static_cast<std::uint16_t>(k < 60 ? (k * (60 - k) * (i % 17 + 3)) / 10 : 0);
        t.Curves.push_back(c);
    }
    ComputeAverageStroke(t.Strokes, t.Curves, true, t.Strokes[0], t.Curves[0]);
    return t;
}

class MadeTables : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        BuildSplitParameters();
    }

    // Every cell, the clipboard texts of every mode (each row once the current one) and
    // the model's display texts.
    static void ExpectSameTexts(const TextGrid& made, const TextGrid& stored) {
        ASSERT_EQ(made.RowCount(), stored.RowCount());
        ASSERT_EQ(made.ColCount(), stored.ColCount());
        EXPECT_EQ(made.colWidths, stored.colWidths);
        for (int row = 0; row < stored.RowCount(); ++row)
            for (int col = 0; col <= stored.ColCount(); ++col)
                ASSERT_EQ(made.Cell(col, row), stored.Cell(col, row)) << col << "," << row;
        TextGrid madeCopy = made;
        TextGrid storedCopy = stored;
        EXPECT_EQ(GridClipboardText(madeCopy, 1), GridClipboardText(storedCopy, 1));
        EXPECT_EQ(GridClipboardText(madeCopy, 2), GridClipboardText(storedCopy, 2));
        for (int row = 0; row < stored.RowCount(); ++row) {
            madeCopy.currentRow = storedCopy.currentRow = row;
            ASSERT_EQ(GridClipboardText(madeCopy, 3), GridClipboardText(storedCopy, 3)) << row;
        }
        StringGridModel model;
        model.setGrid(made);
        for (int row = 0; row < stored.RowCount(); ++row)
            for (int col = 0; col < stored.ColCount(); ++col)
                ASSERT_EQ(model.data(model.index(row, col)), QString::fromStdString(stored.Cell(col, row)))
                    << col << "," << row;
    }
};

TEST_F(MadeTables, StrokeAndCurveTablesShowWhatAStoredFillShows) {
    const TTraining t = FixtureTraining();
    TextGrid strokes;
    SetupStrokeDataGrid(strokes);
    FillStrokeDataGrid(strokes, t);
    ExpectSameTexts(strokes, StoredStrokeGrid(t));

    TextGrid curves;
    SetupForceCurveGrid(curves);
    FillForceCurveGrid(curves, t);
    ExpectSameTexts(curves, StoredCurveGrid(t));
}

TEST_F(MadeTables, SplitTableShowsWhatAStoredFillShows) {
    const TTraining t = FixtureTraining();
    // 5 strokes a split (203 strokes: 40 splits, 3 strokes left over) and 100 (2 splits).
    for (const int choice : {0, 5}) {
        SplitSettings settings;
        settings.type = 0;
        settings.strokes = static_cast<std::uint8_t>(choice);
        TextGrid splits;
        SetupSplitGrid(splits);
        ASSERT_TRUE(FillSplitGridFor(splits, t, settings));
        ExpectSameTexts(splits, StoredStrokeSplitGrid(t, static_cast<int>(SplitStrokeSizes[static_cast<std::size_t>(choice)])));
    }
}

TEST_F(MadeTables, TheTextsAreThoseOfTheFillWhateverHappensToTheTrainingLater) {
    TTraining t = FixtureTraining();
    TextGrid strokes;
    SetupStrokeDataGrid(strokes);
    FillStrokeDataGrid(strokes, t);
    TextGrid curves;
    SetupForceCurveGrid(curves);
    FillForceCurveGrid(curves, t);
    SplitSettings settings;
    TextGrid splits;
    SetupSplitGrid(splits);
    ASSERT_TRUE(FillSplitGridFor(splits, t, settings));
    const TextGrid storedStrokes = StoredStrokeGrid(t);
    const TextGrid storedCurves = StoredCurveGrid(t);
    const TextGrid storedSplits = StoredStrokeSplitGrid(t, 5);
    // A new session empties the record before the tables are filled again.
    EmptyTraining(t);
    ExpectSameTexts(strokes, storedStrokes);
    ExpectSameTexts(curves, storedCurves);
    ExpectSameTexts(splits, storedSplits);
}

// A live session stores one stroke at a time, growing the record ahead now and then: the
// table takes only what changed, and shows what a full fill of the record shows.
TEST_F(MadeTables, AStoredStrokeIsTakenAloneAndTheTableShowsWhatAFullFillShows) {
    struct Case {
        const char* name;
        int n;             // the stroke stored
        int grownTo;       // the record's stroke count after the store; 0 unchanged
        bool room;         // the strokes grown beyond the one stored are kept as room
        std::size_t copies;
    };
    // The fixture holds 203 strokes.
    const Case cases[] = {
        {"first", 1, 0, false, 1},
        {"middle", 100, 0, false, 1},
        {"last row", 203, 0, false, 1},
        {"one past, grown by one", 204, 204, false, 1},
        {"one past, grown ahead", 204, 304, false, 101},
        {"one past, grown ahead as room", 204, 304, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTraining t = FixtureTraining();
        TextGrid grid;
        SetupStrokeDataGrid(grid);
        StrokeDataTable table;
        table.Fill(grid, t);
        const std::size_t filled = table.CopiedStrokes();
        ASSERT_EQ(filled, t.Strokes.size());
        if (c.grownTo > 0) t.Strokes.resize(static_cast<std::size_t>(c.grownTo) + 1);
        TVtgStrokeData s = t.Strokes[1];
        s.StrokeNumber = static_cast<std::uint16_t>(c.n);
        s.Power = 333.5f;
        s.Distance = 4321.25f;
        t.Strokes[static_cast<std::size_t>(c.n)] = s;
        t.Strokes[0].Power = 201.75f;  // the session average changes with every stroke
        if (c.room) SetHeldStrokes(t, c.n);
        table.StrokeStored(grid, t, c.n);
        EXPECT_EQ(table.CopiedStrokes() - filled, c.copies);
        TTraining shown = t;
        if (c.room) SetStrokeCount(shown, c.n);
        ExpectSameTexts(grid, StoredStrokeGrid(shown));
    }
}

// Whatever the table cannot know it keeps up with is filled anew.
TEST_F(MadeTables, AStoredStrokeOnAChangedRecordOrAnotherGridFillsTheTableAnew) {
    enum class Change { Settings, Shrunk, OtherGrid, StoredRows };
    for (const Change change : {Change::Settings, Change::Shrunk, Change::OtherGrid, Change::StoredRows}) {
        SCOPED_TRACE(static_cast<int>(change));
        TTraining t = FixtureTraining();
        TextGrid grid;
        SetupStrokeDataGrid(grid);
        TextGrid other = grid;
        StrokeDataTable table;
        table.Fill(grid, t);
        TextGrid* target = &grid;
        switch (change) {
            case Change::Settings: t.Ini.Sprocket = 2; break;
            case Change::Shrunk: t.Strokes.resize(51); break;
            case Change::OtherGrid: target = &other; break;
            case Change::StoredRows: grid.StoreMadeRows(); break;
        }
        t.Strokes[50].Power = 99.5f;
        const std::size_t before = table.CopiedStrokes();
        table.StrokeStored(*target, t, 50);
        EXPECT_EQ(table.CopiedStrokes() - before, t.Strokes.size());
        ExpectSameTexts(*target, StoredStrokeGrid(t));
    }
}

TEST_F(MadeTables, TrainingFixtureFilesShowWhatAStoredFillShows) {
    for (const char* name : {"stroke_numbers.vtg", "stroke_size100.vtg", "missing_curves.vtg"}) {
        SCOPED_TRACE(name);
        TTraining t;
        EmptyTraining(t);
        ASSERT_TRUE(ReadTrainingFile(std::string(PELM_TEST_DATA) + "/vtg/" + name, t, false));
        EXPECT_GE(t.Strokes.size(), 3u);
        TextGrid strokes;
        SetupStrokeDataGrid(strokes);
        FillStrokeDataGrid(strokes, t);
        ExpectSameTexts(strokes, StoredStrokeGrid(t));
        TextGrid curves;
        SetupForceCurveGrid(curves);
        FillForceCurveGrid(curves, t);
        ExpectSameTexts(curves, StoredCurveGrid(t));
    }
}

}  // namespace
}  // namespace pelm
