// The chart options: which colour and pen button a training opens with, what OK stores,
// that Cancel stores nothing, and that the dialog keeps its choice between showings.
#include "windows/charts/untChartOptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstring>

#include "core/qdUtils.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"

namespace pelm {
namespace {

// The title "Morning" is what the dialog caption shows later; Active is set so the header differs
// from a default one.
TTraining Training(TColor color, std::uint8_t style, std::int32_t width) {
    TTraining t;
    t.Header.Title.set("Morning");
    t.Header.Color = color;
    t.Header.PenStyle = style;
    t.Header.PenWidth = width;
    t.Header.Active = 1;
    return t;
}

// Packed header fields are copied (the unary +) before a reference binds to them.
bool SameHeader(const TTraining& a, const TTraining& b) {
    // Comparing the raw header bytes catches a change to any header field, not only the ones a
    // test names.
    return std::memcmp(&a.Header, &b.Header, sizeof a.Header) == 0;
}

// Pen buttons 0..3 are the dashed styles 1, 3, 4 and 2 at any width. Buttons 4..7 are style 0 at
// widths 1..4. Colours match the cells of the sixteen-colour grid. When a colour, style or width
// has no place, Show leaves the previous index as it was.
TEST(ChartOptionsChoice, ShowTakesTheTrainingsColourAndPenWhereTheDialogHasThem) {
    struct Case {
        TColor color;
        int style, width;
        int colorIndex, penIndex;  // expected, from a dialog left on colour 3 and "Solid (2)"
    };
    const Case cases[] = {
        {clRed, 1, 5, 9, 0},        // a dashed pen whatever its width
        {clSilver, 3, 1, 7, 1},
        {clGray, 4, 1, 8, 2},
        {clWhite, 2, 1, 15, 3},
        {clBlack, 0, 1, 0, 4},
        {clBlue, 0, 4, 12, 7},
        {clLime, 0, 0, 10, 5},      // solid widths outside 1..4 keep the button
        {clLime, 0, 5, 10, 5},
        {clLime, 0, 7, 10, 5},
        {clLime, 5, 1, 10, 5},      // no button for an invisible pen
        {0x0000FE, 0, 3, 3, 6},     // not one of the sixteen: the grid keeps its colour
        {clNone, 0, 3, 3, 6},
    };
    for (const Case& c : cases) {
        // Every case starts from colour 3 and pen 5, so an unmatched value shows up as exactly
        // those numbers.
        ChartOptionsChoice choice{3, 5};
        choice.Show(Training(c.color, static_cast<std::uint8_t>(c.style), c.width));
        EXPECT_EQ(choice.colorIndex, c.colorIndex) << std::hex << c.color;
        EXPECT_EQ(choice.penIndex, c.penIndex) << c.style << "/" << c.width;
    }
}

TEST(ChartOptionsChoice, ShowComparesSystemColoursByTheirRgbValue) {
    // System colour 8 is the Windows window-text index, so clWindowText resolves to teal, and
    // teal's cell is 6.
    SetSysColorResolver([](int index) { return index == 8 ? clTeal : clWhite; });
    ChartOptionsChoice choice;
    choice.Show(Training(clWindowText, 0, 1));
    // The resolver is restored before the check, so the replacement does not outlive this test.
    SetSysColorResolver(nullptr);
    EXPECT_EQ(choice.colorIndex, 6);
}

// Colour 13 is written as clFuchsia. Every case starts at width 3, so the dashed rows show that
// Apply overwrites the width with 1. The byte comparison shows that nothing else in the header
// moves.
TEST(ChartOptionsChoice, ApplyWritesColourStyleAndWidthOnly) {
    struct Case {
        int penIndex;
        int style, width;
    };
    const Case cases[] = {
        {0, 1, 1}, {1, 3, 1}, {2, 4, 1}, {3, 2, 1},  // a dashed pen is always 1 wide
        {4, 0, 1}, {5, 0, 2}, {6, 0, 3}, {7, 0, 4},
    };
    for (const Case& c : cases) {
        TTraining t = Training(clRed, 0, 3);
        TTraining expected = t;
        expected.Header.Color = clFuchsia;
        expected.Header.PenStyle = static_cast<std::uint8_t>(c.style);
        expected.Header.PenWidth = c.width;
        ChartOptionsChoice{13, c.penIndex}.Apply(t);
        EXPECT_TRUE(SameHeader(t, expected)) << c.penIndex;
        EXPECT_EQ(t.Header.Modified, 0);  // the callers mark it
    }
}

// ---- The dialog -------------------------------------------------------------------------

class ChartOptionsFormTest : public ::testing::Test {
protected:
    // Runs Execute; while it is shown, `act` plays the user.
    bool Run(TTraining& training, const std::function<void()>& act) {
        // The zero-time shot runs act from the event loop once Execute has opened the dialog. act
        // must press OK or Cancel, or Execute never returns.
        QTimer::singleShot(0, &form, act);
        return form.Execute(training);
    }
    void ClickColor(int index) {
        // Only a press is sent: the grid takes its selection on the press.
        const QPoint at = form.clgColor->CellRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form.clgColor->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.clgColor, &press);
    }
    TfrmChartOptions form;
};

// A fresh dialog has Dash checked. Showing red style 2 selects pen button 3 and colour cell 9.
TEST_F(ChartOptionsFormTest, StartsOnDashAndTitlesItselfByTheTraining) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chart options"));
    EXPECT_TRUE(form.rbnPens[0]->isChecked());
    EXPECT_EQ(form.rbnPens[0]->text(), QStringLiteral("&Dash"));
    EXPECT_EQ(form.gbxColor->title(), QStringLiteral("Colou&r"));
    TTraining t = Training(clRed, 2, 1);
    form.ShowTraining(t);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chart options for \"Morning\""));
    EXPECT_TRUE(form.rbnPens[3]->isChecked());
    EXPECT_EQ(form.clgColor->SelectedIndex(), 9);
}

// The same clicks are made under Cancel and then under OK. Cell 12 is blue and button 6 is solid
// width 3, which is what OK stores.
TEST_F(ChartOptionsFormTest, CancelStoresNothingAndOkStoresTheChosenColourAndPen) {
    TTraining t = Training(clRed, 1, 1);
    const TTraining before = t;
    EXPECT_FALSE(Run(t, [this] {
        ClickColor(12);
        form.rbnPens[6]->setChecked(true);
        form.btbCancel->click();
    }));
    EXPECT_TRUE(SameHeader(t, before));

    EXPECT_TRUE(Run(t, [this] {
        ClickColor(12);
        // The samples preview the chosen colour.
        EXPECT_EQ(form.shpPens[0]->PenColor(), PaintColor(clBlue));
        form.rbnPens[6]->setChecked(true);
        form.btbOk->click();
    }));
    TTraining expected = before;
    expected.Header.Color = clBlue;
    expected.Header.PenStyle = 0;
    expected.Header.PenWidth = 3;
    EXPECT_TRUE(SameHeader(t, expected));
}

// The first run stores olive, solid width 3. The second training's colour and width 7 match
// nothing, so the dialog still holds cell 3 and button 6 and OK writes those. Button 2 then stores
// style 4 with width 1.
TEST_F(ChartOptionsFormTest, ValuesWithoutAPlaceKeepThePreviousShowingsChoice) {
    TTraining first = Training(clOlive, 0, 3);
    EXPECT_TRUE(Run(first, [this] { form.btbOk->click(); }));
    // Width 7 has no button, the colour is not in the grid: OK stores what the dialog held.
    TTraining odd = Training(0x123456, 0, 7);
    EXPECT_TRUE(Run(odd, [this] {
        EXPECT_TRUE(form.rbnPens[6]->isChecked());
        EXPECT_EQ(form.clgColor->SelectedIndex(), 3);
        form.btbOk->click();
    }));
    EXPECT_EQ(+odd.Header.Color, clOlive);
    EXPECT_EQ(odd.Header.PenStyle, 0);
    EXPECT_EQ(+odd.Header.PenWidth, 3);
    // "Dash dot dot" is one pixel wide whatever the width before.
    EXPECT_TRUE(Run(odd, [this] {
        form.rbnPens[2]->setChecked(true);
        form.btbOk->click();
    }));
    EXPECT_EQ(odd.Header.PenStyle, 4);
    EXPECT_EQ(+odd.Header.PenWidth, 1);
}

// Red, navy and yellow are passed in, yet the window background and every pen sample are filled
// with the form's own DesignColor.
TEST_F(ChartOptionsFormTest, AppearanceKeepsTheDialogsOwnColourForFormAndSamples) {
    form.UpdateAppearance(QApplication::font(), clRed, clNavy, clYellow);
    const QColor design = ColorToQColor(form.DesignColor);
    EXPECT_EQ(form.palette().color(QPalette::Window), design);
    for (const ChartPenSample* sample : form.shpPens) EXPECT_EQ(sample->FillColor(), design);
}

// The grid is four 30-px cells across and down, with index = x / 30 + 4 × (y / 30). So (119, 119)
// gives 3 + 12 = 15, and anything at 120 or below 0 gives −1.
TEST(ChartColorGrid, CellsMapToTheirIndexUpToTheGridsEdge) {
    ChartColorGrid grid;
    struct Case {
        int x, y, index;
    };
    const Case cases[] = {{0, 0, 0}, {29, 29, 0}, {30, 0, 1}, {119, 0, 3}, {0, 30, 4},
                          {119, 119, 15}, {120, 0, -1}, {0, 120, -1}, {-1, 5, -1}};
    for (const Case& c : cases) EXPECT_EQ(grid.IndexAt({c.x, c.y}), c.index) << c.x << "," << c.y;
}

// ---- The seam ---------------------------------------------------------------------------

class AnsweringOptions : public IChartOptionsDialog {
public:
    // The fake records which training it was asked about and, on OK, applies cell 11 and button 7,
    // which are yellow and width 4.
    bool Execute(QWidget*, TTraining& training) override {
        asked = &training;
        if (ok) ChartOptionsChoice{11, 7}.Apply(training);
        return ok;
    }
    bool ok = true;
    TTraining* asked = nullptr;
};

// The dialog is uninstalled before the checks. The pointer check shows that the second call
// reached the dialog with the training passed in, and that a false answer left it untouched.
TEST(ExecuteChartOptions, GoesThroughTheInstalledDialog) {
    AnsweringOptions dialog;
    SetChartOptionsDialog(&dialog);
    TTraining t = Training(clRed, 1, 1);
    EXPECT_TRUE(ExecuteChartOptions(t));
    dialog.ok = false;
    TTraining untouched = Training(clRed, 1, 1);
    EXPECT_FALSE(ExecuteChartOptions(untouched));
    SetChartOptionsDialog(nullptr);
    EXPECT_EQ(dialog.asked, &untouched);
    EXPECT_EQ(+t.Header.Color, clYellow);
    EXPECT_EQ(+t.Header.PenWidth, 4);
    EXPECT_EQ(+untouched.Header.Color, clRed);
}

}  // namespace
}  // namespace pelm
