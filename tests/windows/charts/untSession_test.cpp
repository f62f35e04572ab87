// The session window over the tests' small registry: the browsing controls and what they
// allow, the force curve and the stroke chart, both value displays, the stroke chart's
// menu, the normalisation panel's entries, following a training while it is rowed, and
// the one-stroke export.
#include "windows/charts/untSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <qcustomplot.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untVtr.h"
#include "support/chart_fake_host.h"
#include "support/chart_points.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "support/window_input.h"
#include "ui/chartrenderer.h"
#include "ui/untFileDialog.h"
#include "ui/untIcons.h"
#include "windows/values/ValueArea.h"
#include "windows/values/ValueArea_data.h"
#include "windows/values/value_cell_geometry.h"
#include "windows/values/value_cell_paint.h"

namespace pelm {
namespace {

using test::FakeRegistry;

// A training of `strokes` strokes, each with a curve with data: stroke i has power 100 + i,
// pulse 120 + i, 10 i metres after 4 i seconds, length 140 cm and a curve peaking at 400 N.
TTraining Rowed(const char* title, int strokes, TColor color = clRed) {
    // The loop below fills only strokes 1 through `strokes`, so stroke numbers and array indices
    // start at 1 here; whatever sits at index 0 is left as the emptying step made it.
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 3;
    // The stroke count is set before any `Strokes[i]` or `Curves[i]` is written, because the loop
    // indexes both arrays up to `strokes`.
    SetStrokeCount(t, strokes);
    for (int i = 1; i <= strokes; ++i) {
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 100.0f + static_cast<float>(i);
        s.Pulse = 120.0f + static_cast<float>(i);
        s.Distance = 10.0f * static_cast<float>(i);
        s.Time = 4.0f * static_cast<float>(i);
        s.StrokeLength = 140.0f;
        s.PeakForce = 400.0f;
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        // A triangle of 70 samples. It rises by 11 per sample from 0 at sample 0 to 374 at sample
        // 34, tops out at 385 at sample 35, and falls back to 11 at sample 69. The peak test later
        // reads point 35 for that reason.
        for (int k = 0; k < 70; ++k) c.Samples[k] = static_cast<std::uint16_t>(k < 35 ? k * 11 : (70 - k) * 11);
    }
    // Stroke 1 is made current whenever there is a stroke. 0 stands for "no stroke current", which
    // the browsing-controls table uses as a case of its own.
    t.Header.CurrentStroke = strokes >= 1 ? 1 : 0;
    return t;
}

// Each test fills `registry` first and then calls `Open`. Tests that loop over cases call `Open`
// again for each case, so every case gets a new window over the refilled registry.
class SessionWindow : public testing::Test {
protected:
    // The parameter tables are built before each test, ahead of any window that reads captions or
    // values from them.
    void SetUp() override { BuildAllParameters(); }

    // The steps run in a fixed order: size, settings under an empty name, appearance, the training
    // list, and then `show`. `processEvents` lets the shown window lay out before the assertions.
    // Assigning to `window_` destroys the window from any earlier `Open`.
    TfrmSession& Open() {
        window_ = std::make_unique<TfrmSession>(nullptr, registry);
        window_->resize(900, 640);
        window_->LoadSettings("", TWindowSizeMode{});
        window_->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window_->FillTrainings(true);
        window_->show();
        QApplication::processEvents();
        return *window_;
    }
    // This is the registry training at the window's selected index. The cast to `size_t` assumes a
    // selection exists, so only tests that have at least one training call it.
    TTraining& Selected() { return registry.trainings[static_cast<std::size_t>(window_->SelectedIndex())]; }
    // Header fields are packed: read them as values.
    int Current() { return Selected().Header.CurrentStroke; }
    int Mode() { return Selected().Header.DisplayMode; }
    // Reads the stroke display's value for a parameter id. The tests use 1 for power, 12 for pulse
    // and 7 for distance.
    double StrokeValue(int param) const { return window_->StrokeValues->GetItem(param).Value; }
    // Reads the session display's value for a parameter id, such as 0 for the workout distance and
    // 4 for the stroke count.
    double SessionValue(int param) const { return window_->SessionValues->GetItem(param).Value; }

    FakeRegistry registry;
    std::unique_ptr<TfrmSession> window_;
};

// One flag per browsing control, in the order `EnabledOf` reads them. The defaulted `==` compares
// a whole state in one expectation, and `Enabled{}` has every flag false.
struct Enabled {
    bool first, previous, next, last, remove, curve, scroll, play;
    bool operator==(const Enabled&) const = default;
};

// The braces fill the fields by position, so this order has to match the field order of `Enabled`.
Enabled EnabledOf(const TfrmSession& w) {
    return {w.btbFirst->isEnabled(), w.btbPrevious->isEnabled(), w.btbNext->isEnabled(), w.btbLast->isEnabled(),
            w.btbDelete->isEnabled(), w.metCurve->isEnabled(),  w.sbrCurves->isEnabled(), w.btbPlay->isEnabled()};
}

// Each row gives one header state and the controls it must produce. The scroll bar starts at 1 in
// every row except "no stroke current", where it starts at 0. Its value always equals Current, and
// the curve edit shows Current even when every control is off.
TEST_F(SessionWindow, BrowsingControlsFollowTheSelectedTrainingsState) {
    const struct {
        const char* name;
        int strokes;
        int current;
        int mode;
        bool active;
        Enabled enabled;
        const char* curve;
        int scrollMin, scrollMax;
    } cases[] = {
        {"middle", 10, 5, 0, true, {true, true, true, true, true, true, true, true}, "5", 1, 10},
        {"first", 10, 1, 0, true, {false, false, true, true, true, true, true, true}, "1", 1, 10},
        {"last", 10, 10, 0, true, {true, true, false, false, true, true, true, true}, "10", 1, 10},
        // One stroke: nothing to step to, nothing to delete; the scroll bar runs 1..1.
        {"one stroke", 1, 1, 0, true, {false, false, false, false, false, false, false, false}, "1", 1, 1},
        // The session average: everything off, the curve edit still shows Current.
        {"average", 10, 4, 1, true, {false, false, false, false, false, false, false, false}, "4", 1, 10},
        {"inactive", 10, 4, 0, false, {false, false, false, false, false, false, false, false}, "4", 1, 10},
        {"no stroke current", 10, 0, 0, true, {false, false, false, false, false, false, false, false}, "0", 0, 10},
    };
    // The registry is refilled with a single training for each case, and that training's header is
    // then overridden before the window opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry.trainings = {Rowed("Monday", c.strokes)};
        registry.trainings[0].Header.CurrentStroke = c.current;
        registry.trainings[0].Header.DisplayMode = static_cast<std::uint8_t>(c.mode);
        registry.trainings[0].Header.Active = c.active ? 1 : 0;
        TfrmSession& w = Open();
        EXPECT_EQ(EnabledOf(w), c.enabled);
        EXPECT_EQ(w.metCurve->text().toStdString(), c.curve);
        EXPECT_EQ(w.sbrCurves->minimum(), c.scrollMin);
        EXPECT_EQ(w.sbrCurves->maximum(), c.scrollMax);
        EXPECT_EQ(w.sbrCurves->value(), c.current);
    }
}

// No training is added, so the window opens over an empty registry.
TEST_F(SessionWindow, NoTrainingLeavesEverythingOffAndEmpty) {
    TfrmSession& w = Open();
    EXPECT_EQ(EnabledOf(w), (Enabled{}));
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.CurveChartData().series.empty());
    EXPECT_TRUE(w.StrokeChartData().series.empty());
    EXPECT_FALSE(w.btbAverage->isEnabled());
    // The commands do nothing without a training.
    w.btbNextClick();
    w.btbDeleteClick();
    w.btbAverageClick();
    // `changes` counts the change notifications the window sends, so 0 shows that none of the
    // three commands reached a training.
    EXPECT_EQ(registry.changes, 0);
}

// The combo lists the titles in registry order. The test sets the index and then calls the change
// handler itself, so the caption is checked after exactly one handler run.
TEST_F(SessionWindow, CaptionFollowsTheChosenTraining) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5, clBlue)};
    TfrmSession& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Session Monday"));
    ASSERT_EQ(w.cmbTraining->count(), 2);
    EXPECT_EQ(w.cmbTraining->itemText(1), QStringLiteral("Tuesday"));
    w.cmbTraining->setCurrentIndex(1);
    w.cmbTrainingChange(1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Session Tuesday"));
    EXPECT_EQ(w.SelectedIndex(), 1);
    // The window never changes which trainings are active.
    EXPECT_EQ(int{registry.trainings[0].Header.Active}, 1);
    // A refill keeps the choice while it exists.
    w.FillTrainings(false);
    EXPECT_EQ(w.cmbTraining->currentIndex(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Session Tuesday"));
}

// Stroke 4 is current, so power reads 100 + 4 = 104 and pulse reads 120 + 4 = 124. The workout
// distance is set by hand for the session display.
TEST_F(SessionWindow, ValueCellsShowTheCurrentStrokeAndTheTraining) {
    registry.trainings = {Rowed("Monday", 10)};
    registry.trainings[0].Header.CurrentStroke = 4;
    registry.trainings[0].Workout.Distance = 1234.0f;
    TfrmSession& w = Open();
    EXPECT_DOUBLE_EQ(StrokeValue(1), 104.0);  // power
    EXPECT_DOUBLE_EQ(StrokeValue(12), 124.0);  // pulse
    // The expected value is worked out by the same parameter function over stroke 4 and the
    // training's settings, so the test does not depend on that formula.
    EXPECT_DOUBLE_EQ(StrokeValue(7), GetStrokeParamValue(registry.trainings[0].Strokes[4], 7, registry.trainings[0].Ini));
    EXPECT_DOUBLE_EQ(SessionValue(0), 1234.0);
    // The session display's parameter 4 is the stroke count, which is 10 here.
    EXPECT_DOUBLE_EQ(SessionValue(4), 10.0);  // strokes
    // Logo cells of either display show the program's logo, scaled with its proportions kept.
    for (const TValueData* values : {w.StrokeValues.get(), w.SessionValues.get()}) {
        EXPECT_EQ(values->Logo().pixels, LogoFromImage(ProgramLogo()).pixels);
        EXPECT_EQ(values->LogoPosition(), TLogoPosition::lpProportional);
        EXPECT_EQ(values->LogoMode(), TLogoMode::lmFill);
    }
    // A 2000 m target: the distance shows what remains.
    registry.trainings[0].Ini.LimitKind = 2;
    registry.trainings[0].Ini.LimitDistance = 2000;
    w.clbTrainingsClick();
    EXPECT_DOUBLE_EQ(StrokeValue(7), 2000.0 - GetStrokeParamValue(registry.trainings[0].Strokes[4], 7, registry.trainings[0].Ini));
    // The average curve on the chart: the values still show the current stroke.
    w.btbAverageClick();
    EXPECT_DOUBLE_EQ(StrokeValue(1), 104.0);
}

// A stored index of 40 over 3 strokes names no stroke. Every checked stroke parameter reads 0 and
// the curve chart draws nothing.
TEST_F(SessionWindow, ACurrentIndexPastTheStrokesShowsZeros) {
    registry.trainings = {Rowed("From a file", 3)};
    registry.trainings[0].Header.CurrentStroke = 40;
    TfrmSession& w = Open();
    for (int p : {0, 1, 7, 12}) EXPECT_EQ(StrokeValue(p), 0.0) << p;
    EXPECT_TRUE(w.CurveChartData().series.empty());
}

TEST_F(SessionWindow, TheCurveAndTheMarkerStandAtACurrentStrokeFromTheFirstToTheLast) {
    // A stored index past the strokes names no stroke: neither chart shows one there,
    // while the stroke chart still shows the strokes.
    struct Case {
        const char* name;
        int current;
        bool shown;
    };
    // With 3 strokes the cases are 0, 1, 3 and 4. Only 1 through 3 may show a marker and a curve.
    const Case cases[] = {{"none", 0, false}, {"the first", 1, true}, {"the last", 3, true}, {"one past the last", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.trainings = {Rowed("From a file", 3)};
        registry.trainings[0].Header.CurrentStroke = c.current;
        TfrmSession& w = Open();
        const std::vector<ChartSeries>& series = w.StrokeChartData().series;
        // The marker is found by its role rather than by its position, so this check holds
        // wherever it sits among the series.
        const auto marker = std::find_if(series.begin(), series.end(),
                                         [](const ChartSeries& s) { return s.role == ChartSeriesRole::Marker; });
        ASSERT_EQ(marker != series.end(), c.shown);
        EXPECT_FALSE(series.empty());
        if (c.shown) {
            // The marker's x is the stroke number, so it equals Current.
            EXPECT_DOUBLE_EQ(marker->points.front().x, c.current);
        }
        // When a stroke is shown, the curve chart holds exactly one series, which is that stroke's
        // curve.
        EXPECT_EQ(w.CurveChartData().series.size(), c.shown ? 1u : 0u);
    }
}

// The button switches mode 0 to 1 and any other mode back to 0. Its hint names the mode the next
// click goes to.
TEST_F(SessionWindow, AverageButtonTogglesTheDisplayModeAndLeavesIntervalsForStrokes) {
    registry.trainings = {Rowed("Monday", 6)};
    TfrmSession& w = Open();
    const QString strokeHint = w.btbAverage->toolTip();
    EXPECT_EQ(strokeHint, QStringLiteral("Average"));
    w.btbAverageClick();
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(w.btbAverage->toolTip(), QStringLiteral("Strokes"));
    EXPECT_FALSE(w.btbNext->isEnabled());
    w.btbAverageClick();
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(w.btbAverage->toolTip(), QStringLiteral("Average"));
    // Mode 2 is set straight in the header, with no notification, and the next click then takes it
    // to 0.
    Selected().Header.DisplayMode = 2;
    w.btbAverageClick();
    EXPECT_EQ(Mode(), 0);
    // One change notification per click, so the three clicks above give 3.
    EXPECT_EQ(registry.changes, 3);  // every window showing the training follows
}

// `Rowed` makes stroke 1 current, so Next moves to 2 and power reads 102.
TEST_F(SessionWindow, SteppingMovesTheCurveTheMarkerAndTheValues) {
    registry.trainings = {Rowed("Monday", 8)};
    TfrmSession& w = Open();
    w.btbNextClick();
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(StrokeValue(1), 102.0);
    w.btbLastClick();
    EXPECT_EQ(Current(), 8);
    EXPECT_EQ(w.sbrCurves->value(), 8);
    // Moving the scroll bar sets Current directly, without any button.
    w.sbrCurves->setValue(3);
    EXPECT_EQ(Current(), 3);
    // A typed number; text that is none changes nothing and Current is written back.
    for (const char* text : {"6", "", "x", "99"}) {
        w.metCurve->setText(QString::fromUtf8(text));
        w.metCurveExit();
    }
    EXPECT_EQ(Current(), 6);
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("6"));
    // The stroke chart's last series is the marker at the current stroke.
    const ChartModel& strokes = w.StrokeChartData();
    ASSERT_FALSE(strokes.series.empty());
    ASSERT_FALSE(strokes.series.back().points.empty());
    EXPECT_DOUBLE_EQ(strokes.series.back().points.front().x, 6.0);
    w.btbFirstClick();
    EXPECT_EQ(Current(), 1);
}

// Stroke 5 is current. Deleting it clears only curve 5's data, steps back to 4 and marks the
// training modified.
TEST_F(SessionWindow, DeletingACurveMarksTheTrainingModifiedAndStepsBack) {
    registry.trainings = {Rowed("Monday", 10)};
    registry.trainings[0].Header.CurrentStroke = 5;
    TfrmSession& w = Open();
    w.btbDeleteClick();
    EXPECT_EQ(int{Selected().Curves[5].HasData}, 0);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(int{Selected().Header.Modified}, 1);
    // `modified` lists the registry indices reported as modified, and only training 0 is reported
    // here.
    EXPECT_EQ(registry.modified, std::vector<int>{0});
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("4"));
}

// A file may store a current stroke past the last one: Delete then steps back to the
// last stroke and deletes that, as it does when the last stroke is current.
TEST_F(SessionWindow, DeleteFromACurrentStrokePastTheLastDeletesTheLast) {
    // The registry is a fixture member kept between cases, so its record of modified trainings is
    // cleared for each stored index.
    for (const int stored : {10, 11, 999}) {
        SCOPED_TRACE(stored);
        registry.trainings = {Rowed("Monday", 10)};
        registry.trainings[0].Header.CurrentStroke = stored;
        registry.modified.clear();
        TfrmSession& w = Open();
        // The edit shows the stored index as it stands, even past the last stroke.
        EXPECT_EQ(w.metCurve->text(), QString::number(stored));
        ASSERT_TRUE(w.btbDelete->isEnabled());
        // A real mouse click on the button, so the signal connection is exercised as well as the
        // handler.
        test::WindowClick(w.btbDelete, Qt::LeftButton, w.btbDelete->rect().center());
        EXPECT_EQ(int{Selected().Curves[10].HasData}, 0);
        EXPECT_EQ(int{Selected().Curves[9].HasData}, 1);
        EXPECT_EQ(Current(), 9);
        EXPECT_EQ(registry.modified, std::vector<int>{0});
        EXPECT_EQ(w.metCurve->text(), QStringLiteral("9"));
    }
}

// Four strokes with 1 current: three ticks reach stroke 4 while still playing. The fourth tick, at
// the last stroke, ends playback.
TEST_F(SessionWindow, PlaybackRunsToTheLastStrokeAndStops) {
    registry.trainings = {Rowed("Monday", 4)};
    TfrmSession& w = Open();
    // The interval set here is handed to the play timer unchanged.
    w.SetPlayInterval(500);
    EXPECT_EQ(w.tmrPlay->interval(), 500);
    w.btbPlayClick();
    ASSERT_TRUE(w.Playing());
    EXPECT_EQ(w.btbPlay->toolTip(), QStringLiteral("Stop"));
    for (int tick = 0; tick < 3; ++tick) w.tmrPlayTimer();
    EXPECT_EQ(Current(), 4);
    EXPECT_TRUE(w.Playing());
    w.tmrPlayTimer();
    EXPECT_FALSE(w.Playing());
    EXPECT_EQ(w.btbPlay->toolTip(), QStringLiteral("Play"));
    // Any browsing command stops playback first.
    w.btbFirstClick();
    w.btbPlayClick();
    w.btbNextClick();
    EXPECT_FALSE(w.Playing());
}

// Axis 1 is the left axis. Its title is "Y", two spaces and the parameter caption, and emptying it
// leaves only "Y" and drops that axis's series.
TEST_F(SessionWindow, EmptyYAxisRemovesItsSeriesAndTitleAverageTwiceRestores) {
    registry.trainings = {Rowed("Monday", 20)};
    TfrmSession& w = Open();
    const ChartModel before = w.StrokeChartData();
    EXPECT_EQ(before.left.title, "Y  " + GetStrokeParamLongCaption(1));
    EXPECT_EQ(before.right.title, "Z  " + GetStrokeParamLongCaption(12));
    w.DataPopupClick(1, kMenuEmpty);
    const ChartModel empty = w.StrokeChartData();
    EXPECT_EQ(empty.left.title, "Y");
    EXPECT_LT(empty.series.size(), before.series.size());
    // Choosing power again refills the axis. Each Average click then toggles an extra series on or
    // off, so two clicks give back the original count and title.
    w.DataPopupClick(1, 1);
    w.DataPopupClick(1, kMenuAverage);
    EXPECT_GT(w.StrokeChartData().series.size(), before.series.size());
    w.DataPopupClick(1, kMenuAverage);
    EXPECT_EQ(w.StrokeChartData().series.size(), before.series.size());
    EXPECT_EQ(w.StrokeChartData().left.title, before.left.title);
    // The menu shows the choice.
    w.popDataPopup();
    for (QAction* a : w.YAxis1->actions()) {
        if (a->data().toInt() == 1 && !a->isSeparator()) {
            EXPECT_TRUE(a->isChecked());
        }
        if (a->data().toInt() == kMenuAverage) {
            EXPECT_FALSE(a->isChecked());
        }
    }
}

// Both check boxes are ticked first so that both spin boxes take entries.
TEST_F(SessionWindow, BadForceAndLengthEntriesKeepTheValueAndShowItAgain) {
    registry.trainings = {Rowed("Monday", 3)};
    TfrmSession& w = Open();
    w.cbxForce->setChecked(true);
    w.cbxLength->setChecked(true);
    // Each bad text ends the edit with the value unchanged and the old number written back into
    // the line edit.
    for (QSpinBox* box : {w.udnForce, w.udnLength}) {
        const int before = box->value();
        for (const char* text : {"", "abc", "-"}) {
            SCOPED_TRACE(text);
            box->findChild<QLineEdit*>()->setText(QString::fromUtf8(text));
            emit box->editingFinished();
            EXPECT_EQ(box->value(), before);
            EXPECT_EQ(box->findChild<QLineEdit*>()->text(), QString::number(before));
        }
    }
    // A valid entry reaches both the spin box and the window's normalisation setting. The info
    // label lists force and length, with the length still at its 150 cm.
    w.udnForce->findChild<QLineEdit*>()->setText(QStringLiteral("600"));
    emit w.udnForce->editingFinished();
    EXPECT_EQ(w.udnForce->value(), 600);
    EXPECT_EQ(w.Normalisation().force, 600);
    EXPECT_EQ(w.lblInfo->text(), QStringLiteral("Fixed force : 600 N\nFixed length : 150 cm"));
}

// The training is grown in place rather than replaced, as a recorder adds strokes to the training
// already open.
TEST_F(SessionWindow, FollowsATrainingBeingRowedWhenTheHostRefreshesIt) {
    registry.trainings = {Rowed("Rowing", 3)};
    TfrmSession& w = Open();
    TTraining& t = Selected();
    const std::size_t pointsBefore = w.StrokeChartData().series.front().points.size();
    // Two more strokes are recorded; the recorder makes the newest one current.
    TTraining grown = Rowed("Rowing", 5);
    t.Strokes = grown.Strokes;
    t.Curves = grown.Curves;
    t.Header.CurrentStroke = 5;
    // The refresh has to pick up two more points on the first stroke series, stroke 5's power of
    // 105, and a scroll bar reaching 5.
    w.clbTrainingsClick();  // what the main window's refresh of chart windows runs
    EXPECT_EQ(w.StrokeChartData().series.front().points.size(), pointsBefore + 2);
    EXPECT_DOUBLE_EQ(StrokeValue(1), 105.0);
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("5"));
    EXPECT_EQ(w.sbrCurves->maximum(), 5);
    w.FillTrainings(false);  // the refill after a training list change
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Session Rowing"));
}

// The force curve chart is kept square. The axis maxima checked here are the values this window
// sets.
TEST_F(SessionWindow, ForceCurveChartIsSquareAndDrawsTheCurveInTheTrainingsColour) {
    registry.trainings = {Rowed("Monday", 3, clRed)};
    TfrmSession& w = Open();
    EXPECT_EQ(w.Chart->width(), w.Chart->height());
    const ChartModel& model = w.CurveChartData();
    EXPECT_DOUBLE_EQ(model.bottom.maximum, 176.0);
    EXPECT_DOUBLE_EQ(model.left.maximum, 780.0);
    EXPECT_EQ(model.bottom.title, "Strokelength (cm)");
    ASSERT_EQ(model.series.size(), 1u);
    const ChartSeries& curve = model.series[0];
    ASSERT_GT(curve.points.size(), 40u);
    // The curve's peak, sample 35: where the plot draws it the pixels are red.
    const ChartPoint peak = curve.points[35];
    const QPointF at = w.Renderer()->PixelOf(peak.x, peak.y);
    const QImage image = w.Chart->grab().toImage();
    // The renderer's pixel for the peak is checked in a 5 by 5 square around it, so rounding and
    // pen width do not matter. Any strongly red pixel there counts.
    int red = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = image.pixelColor(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    EXPECT_GT(red, 0) << at.x() << "," << at.y();
    // Well above the curve's peak the plot is empty.
    const QPointF above = w.Renderer()->PixelOf(peak.x, 700.0);
    EXPECT_NE(image.pixelColor(above.toPoint()), QColor(Qt::red));
}

// With the average on axis 1, two steps from stroke 1 land on stroke 3. Each step updates the
// existing chart in place instead of building it again.
TEST_F(SessionWindow, AStepUpdatesTheStrokeChartInPlaceAsAFreshWindowDrawsIt) {
    registry.trainings = {Rowed("Monday", 30)};
    TfrmSession& w = Open();
    w.DataPopupClick(1, kMenuAverage);
    w.btbNextClick();
    w.btbNextClick();
    EXPECT_TRUE(w.LastStrokeChartExtended());
    const ChartModel shown = w.StrokeChartData();
    // A second window with the same choice builds its chart from scratch. Its axes and every
    // series must match the chart that was updated in place, point by point.
    TfrmSession fresh(nullptr, registry);
    fresh.resize(900, 640);
    fresh.LoadSettings("", TWindowSizeMode{});
    fresh.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    fresh.FillTrainings(true);
    fresh.Choice = w.Choice;
    fresh.UpdateDataArea();
    EXPECT_FALSE(fresh.LastStrokeChartExtended());
    const ChartModel& built = fresh.StrokeChartData();
    EXPECT_EQ(shown.bottom, built.bottom);
    EXPECT_EQ(shown.left, built.left);
    EXPECT_EQ(shown.right, built.right);
    ASSERT_EQ(shown.series.size(), built.series.size());
    for (std::size_t k = 0; k < shown.series.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(test::Xs(shown.series[k]), test::Xs(built.series[k]));
        EXPECT_EQ(test::Ys(shown.series[k]), test::Ys(built.series[k]));
    }
    EXPECT_DOUBLE_EQ(shown.series.back().points.front().x, 3.0);
    // Another parameter builds the chart again.
    w.DataPopupClick(1, 5);
    EXPECT_FALSE(w.LastStrokeChartExtended());
}

// The splitter is dragged to a 120-pixel data area before each resize, so the resize itself has to
// set the share again.
TEST_F(SessionWindow, ResizingGivesTheDataAreaAThirdOfTheHeightAgainOrWhatItsTitlesNeed) {
    registry.trainings = {Rowed("Monday", 5)};
    TfrmSession& w = Open();
    // A third is room enough for "Y  Power per stroke (W)" from about 640 pixels on;
    // lower, the data area takes what the title needs and the top keeps 225.
    struct Case {
        int height;
        bool third;
    };
    const Case cases[] = {{700, true}, {900, true}, {480, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // The user drags the splitter first.
        w.splData->setSizes({w.splData->height() - 120, 120});
        w.resize(900, c.height);
        QApplication::processEvents();
        if (c.third) {
            // At 700 and 900 pixels the data area is within 8 pixels of a third, for example about
            // 233 at 700.
            EXPECT_NEAR(w.pnlData->height(), c.height / 3, 8);
        } else {
            // At 480 pixels the data area takes more than a third plus 8, yet leaves the top at
            // least 225.
            EXPECT_GT(w.pnlData->height(), c.height / 3 + 8);
            EXPECT_LE(w.pnlData->height(), c.height - 225);
        }
        // No vertical title reaches past the chart's top or bottom edge.
        w.StrokeChart->replot(QCustomPlot::rpImmediateRefresh);
        // A vertical title is centred on the axis rect, so half its width either side of the
        // middle must stay inside the plot's height.
        const int middle = w.StrokeChart->axisRect()->center().y();
        for (const QCPAxis* axis : {w.StrokeChart->yAxis, w.StrokeChart->yAxis2}) {
            const int half = QFontMetrics(axis->labelFont()).horizontalAdvance(axis->label()) / 2;
            EXPECT_GE(middle - half, 0) << axis->label().toStdString();
            EXPECT_LE(middle + half, w.StrokeChart->height()) << axis->label().toStdString();
        }
    }
}

TEST_F(SessionWindow, EveryCaptionOfTheStrokeValuesFitsItsCellAtTheDefaultWidth) {
    registry.trainings = {Rowed("Monday", 5)};
    TfrmSession& w = Open();
    // The stroke display is laid out in 4 rows, and every cell in each row is checked.
    ASSERT_EQ(w.StrokeArea->RowCount(), 4);
    for (int row = 0; row < w.StrokeArea->RowCount(); ++row) {
        for (int cell = 0; cell < w.StrokeArea->Row(row)->CellCount(); ++cell) {
            const TValueCell* shown = w.StrokeArea->Cell(row, cell);
            const QString name = QString::fromStdString(w.StrokeValues->GetItem(shown->ID()).Name);
            SCOPED_TRACE(name.toStdString());
            // The caption starts 8 pixels in and keeps 8 clear of the frame's corner.
            EXPECT_LE(QFontMetrics(w.StrokeArea->CellStyle().font).horizontalAdvance(name) + 16,
                      shown->width() - 2 * kValueCellBorder);
        }
    }
}

// Stands in for the program's file dialogs. The open dialog always answers nothing, and the save
// dialog records every request it gets.
class AnsweringDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    // Adds the default extension to a bare name, as the program's save dialog does.
    QString getSaveFileName(QWidget*, const QString& title, const QString&, const QString& filter, QString*,
                            const QString& defaultSuffix) override {
        titles << title;
        filters << filter;
        suffixes << defaultSuffix;
        // "/tmp/x/stroke" has no suffix, so it comes back as "/tmp/x/stroke.vtr". A name that
        // already has a suffix is returned unchanged.
        return QFileInfo(answer).suffix().isEmpty() ? answer + QLatin1Char('.') + defaultSuffix : answer;
    }
    QString answer;
    QStringList titles, filters, suffixes;
};

// `RecordingHost` collects the messages the window shows. The dialogs are set back to none
// straight after each export, so no other test sees them.
TEST_F(SessionWindow, SaveAsExportsTheCurrentStrokeOrSaysWhyNot) {
    test::TempFolder folder;
    test::RecordingHost messages;
    AnsweringDialogs dialogs;
    SetFileDialogs(&dialogs);
    registry.trainings = {Rowed("Monday", 6)};
    registry.trainings[0].Header.CurrentStroke = 3;
    TfrmSession& w = Open();
    dialogs.answer = QString::fromStdString(folder.file("stroke"));
    w.ExportStroke();
    SetFileDialogs(nullptr);
    ASSERT_EQ(dialogs.titles, QStringList{QStringLiteral("Export stroke file")});
    EXPECT_TRUE(dialogs.filters[0].startsWith(QStringLiteral("Stroke files (*.vtr)")));
    EXPECT_EQ(dialogs.suffixes, QStringList{QStringLiteral("vtr")});
    const std::string written = folder.file("stroke.vtr");
    TTraining back;
    // The exported file holds the one current stroke as its stroke 1, which is why its power is
    // 103 (stroke 3's power).
    ASSERT_TRUE(ReadVtrFile(written, back));
    ASSERT_GE(back.Strokes.size(), 2u);
    EXPECT_FLOAT_EQ(back.Strokes[1].Power, 103.0f);
    // An inactive training is refused with a message, no dialog.
    registry.trainings[0].Header.Active = 0;
    w.clbTrainingsClick();
    SetFileDialogs(&dialogs);
    w.ExportStroke();
    SetFileDialogs(nullptr);
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(messages.infos, std::vector<std::string>{"Please select an active curve to export"});
}

TEST_F(SessionWindow, SaveAsLeavesTheFolderOfTrainingsAsItWas) {
    test::TempFolder folder;
    test::RecordingHost messages;
    AnsweringDialogs dialogs;
    SetFileDialogs(&dialogs);
    registry.trainings = {Rowed("Monday", 6)};
    registry.lastDir = "/start";
    TfrmSession& w = Open();
    // The answer points into a folder that does not exist, so nothing is written. Neither that
    // failed export nor the successful one after it may change `lastDir`.
    dialogs.answer = QString::fromStdString(folder.file("missing/stroke"));
    w.ExportStroke();  // no such folder: nothing written
    EXPECT_EQ(registry.lastDir, "/start");
    dialogs.answer = QString::fromStdString(folder.file("stroke"));
    w.ExportStroke();
    SetFileDialogs(nullptr);
    ASSERT_TRUE(std::filesystem::exists(folder.file("stroke.vtr")));
    EXPECT_EQ(registry.lastDir, "/start");
}

// The bottom labels of both charts, as drawn: each pair of neighbours leaves a gap at a
// small and a large font (at 12 pt the small force curve chart ran "306090120150" together).
TEST_F(SessionWindow, NeighbouringBottomLabelsOfBothChartsLeaveAGapAtAnyFont) {
    struct Case {
        int points;
    };
    // The same checks run at 9 and at 12 points. Each case sets the application font and reopens
    // over 120 strokes so that the stroke chart gets many ticks.
    for (const Case c : {Case{9}, Case{12}}) {
        SCOPED_TRACE(c.points);
        const test::ApplicationFont font(c.points);
        registry.trainings = {Rowed("Monday", 120, clRed)};
        TfrmSession& w = Open();
        // The size the README's picture shows it in: a small force curve chart.
        w.resize(790, 500);
        QApplication::processEvents();
        for (QCustomPlot* plot : {w.Chart, w.StrokeChart}) {
            SCOPED_TRACE(plot == w.Chart ? "force curve chart" : "stroke chart");
            plot->replot(QCustomPlot::rpImmediateRefresh);
            const QCPAxis* axis = plot->xAxis;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            ASSERT_GE(ticks.size(), 2);
            const QFontMetrics metrics(axis->tickLabelFont());
            // Labels are taken as centred on their ticks. The right edge of each label must end
            // before the left edge of its neighbour starts.
            for (qsizetype k = 0; k + 1 < ticks.size(); ++k) {
                const double leftEnd = axis->coordToPixel(ticks[k]) + metrics.horizontalAdvance(labels[k]) / 2.0;
                const double rightStart =
                    axis->coordToPixel(ticks[k + 1]) - metrics.horizontalAdvance(labels[k + 1]) / 2.0;
                EXPECT_GT(rightStart - leftEnd, 0.0) << labels[k].toStdString() << " | " << labels[k + 1].toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace pelm
