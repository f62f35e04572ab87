// The intervals window over the tests' small registry: the bar rows it builds by interval
// and by training, their marks, the empty chart of single-interval trainings, the data
// grid, the settings with their clamped view keys, the 2D form, and the 3D bars as
// painted: each bar's colour where its faces are computed to be, moving as the view
// turns and tilts.
#include "windows/charts/untIntervals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <memory>
#include <qcustomplot.h>
#include <set>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "support/chart_fake_host.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "windows/charts/interval_bars.h"
#include "windows/charts/interval_bars_view.h"

namespace pelm {
namespace {

// Registry holding trainings with intervals of the given average powers.
class FakeRegistry : public test::FakeRegistry {
public:
    // Both title and name make up the legend; the expectations below rely on it, with bar labels
    // such as "Monday\rAnna" and grid rows such as "Monday; Anna".
    FakeRegistry() { legend = DescribeTitle | DescribeName; }
    // Each entry of powers becomes one interval of 240 s and 1000 m, numbered from 1. The workout
    // totals scale with the count, so five powers give 5000 m and 1200 s. The 1200 s is the
    // "20:00.0" the grid shows for Friday.
    void AddIntervals(const std::string& title, const std::string& name, TColor color, bool active,
                      const std::vector<int>& powers) {
        TTraining t;
        t.Header.Title.set(title);
        t.Header.Name.set(name);
        // Active is stored as 1 or 0. Only active trainings get bars or grid rows, which is why
        // the inactive Tuesday never appears below.
        t.Header.Active = active ? 1 : 0;
        t.Header.CurrentStroke = 1;
        t.Header.Color = color;
        t.Header.PenWidth = 1;
        t.Workout.Distance = 1000.0f * static_cast<float>(powers.size());
        t.Workout.Time = 240.0f * static_cast<float>(powers.size());
        // The two stroke slots are left empty; they only give CurrentStroke (1) an entry to point
        // at.
        t.Strokes.resize(2);
        for (std::size_t k = 0; k < powers.size(); ++k) {
            TVtgInterval interval{};
            interval.Number = static_cast<std::uint16_t>(k + 1);
            interval.AveragePower = static_cast<std::uint16_t>(powers[k]);
            interval.Time = 240;
            interval.Distance = 1000;
            t.Intervals.push_back(interval);
        }
        // Trainings are appended, so a training's registry index is its order of addition: Monday
        // 0, Tuesday 1, Friday 2.
        trainings.push_back(std::move(t));
    }
};

// These are the exact pixel colours expected where the clRed and clBlue trainings paint a front
// face or a 2D bar.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

class IntervalsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAllParameters();
        // Monday has three intervals and Friday five, and both are active. Tuesday is inactive, so
        // every chart holds two trainings over five interval slots.
        registry.AddIntervals("Monday", "Anna", clRed, true, {200, 250, 300});
        registry.AddIntervals("Tuesday", "Ben", clLime, false, {100, 100});
        registry.AddIntervals("Friday", "Cleo", clBlue, true, {150, 200, 250, 300, 350});
        // The window keeps a pointer to the registry and reads it on every fill.
        window = std::make_unique<TfrmIntervals>(nullptr, &registry);
        window->resize(800, 600);
        window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        // The chart model is filled once here. Tests that change the registry afterwards call
        // clbTrainingsClick to rebuild it.
        window->FillTrainings(true);
    }
    const ChartModel& Model() const { return window->ChartData(); }
    // Processing events lets layout and painting settle before geometry is read or a widget is
    // grabbed.
    void Show() {
        window->show();
        QApplication::processEvents();
    }
    // Only the 3D widget is grabbed, so image coordinates match the projections its Geometry
    // returns.
    QImage Painted() const { return window->Bars3D()->grab().toImage(); }
    // The conversion truncates toward zero, so 12.9 becomes pixel 12.
    static QPoint Pixel(const Point2& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

    FakeRegistry registry;
    // Declared after registry, so it is destroyed first, while the registry it points at still
    // exists.
    std::unique_ptr<TfrmIntervals> window;
};

TEST_F(IntervalsWindowTest, ByIntervalEachActiveTrainingIsARowOfBarsOverTheLongestTraining) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Intervals"));
    EXPECT_EQ(window->SelectedParam(), 1);  // average power
    ASSERT_EQ(Model().series.size(), 2u);
    // Tag 1 is missing because Tuesday is inactive; the tags still name registry positions, not
    // row positions.
    EXPECT_EQ(window->SeriesTags(), (std::vector<int>{0, 2}));  // registry indexes
    struct Expected {
        TColor color;
        double values[5];
        const char* marks[5];
    };
    // Monday has only three intervals, so its points 4 and 5 are zero with empty marks. Every row
    // runs to five points, the count of the longest training.
    const Expected expected[] = {
        {clRed, {200, 250, 300, 0, 0}, {"200.0", "250.0", "300.0", "", ""}},
        {clBlue, {150, 200, 250, 300, 350}, {"150.0", "200.0", "250.0", "300.0", "350.0"}},
    };
    for (std::size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const ChartSeries& series = Model().series[s];
        EXPECT_EQ(series.kind, ChartSeriesKind::Bar);
        EXPECT_FALSE(series.barsSideBySide);  // behind each other in 3D
        EXPECT_EQ(series.barWidthPercent, 70);
        ASSERT_EQ(series.points.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) {
            // The x of each bar is its interval number, from 1 to 5.
            EXPECT_EQ(series.points[k].x, static_cast<double>(k + 1));
            EXPECT_EQ(series.points[k].y, expected[s].values[k]);
            EXPECT_EQ(series.points[k].color, expected[s].color);
            EXPECT_EQ(series.points[k].markText, expected[s].marks[k]);
            EXPECT_EQ(window->GetMarkText(static_cast<int>(s), static_cast<int>(k)), expected[s].marks[k]);
        }
    }
    // Asking for a third series, which does not exist, yields an empty mark.
    EXPECT_EQ(window->GetMarkText(2, 0), "");
    EXPECT_EQ(Model().bottom.title, "Intervals");
    EXPECT_EQ(Model().left.title, "Power");
}

TEST_F(IntervalsWindowTest, ByTrainingEachIntervalIsARowWithOneBarPerActiveTraining) {
    // Checking this radio button transposes the model: one series per interval and one point per
    // active training, placed at x 1 and 2.
    window->rbtTraining->setChecked(true);
    EXPECT_FALSE(window->rbtInterval->isChecked());
    ASSERT_EQ(Model().series.size(), 5u);
    EXPECT_EQ(window->SeriesTags(), (std::vector<int>{0, 1, 2, 3, 4}));  // interval indexes
    const double monday[5] = {200, 250, 300, 0, 0};
    const double friday[5] = {150, 200, 250, 300, 350};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const std::vector<ChartPoint>& bars = Model().series[k].points;
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].x, 1.0);
        EXPECT_EQ(bars[1].x, 2.0);
        EXPECT_EQ(bars[0].y, monday[k]);
        EXPECT_EQ(bars[1].y, friday[k]);
        EXPECT_EQ(bars[0].color, clRed);
        EXPECT_EQ(bars[1].color, clBlue);
        // A carriage return separates the title from the name in each bar's label.
        EXPECT_EQ(bars[0].label, "Monday\rAnna");
        EXPECT_EQ(bars[1].label, "Friday\rCleo");
    }
    // Monday has no fourth interval: its mark there is empty.
    EXPECT_EQ(window->GetMarkText(3, 0), "");
    EXPECT_EQ(window->GetMarkText(3, 1), "300.0");
    EXPECT_EQ(window->GetMarkText(0, 2), "");  // no third active training
    EXPECT_EQ(Model().bottom.title, "Trainings");
}

TEST_F(IntervalsWindowTest, SingleIntervalTrainingsLeaveTheChartEmptyAndItsTitlesAsTheyWere) {
    // Neither training here reaches two intervals: one has a single interval, the other none.
    FakeRegistry single;
    single.AddIntervals("One", "A", clRed, true, {200});
    single.AddIntervals("None", "B", clBlue, true, {});
    TfrmIntervals fresh(nullptr, &single);
    fresh.FillTrainings(true);
    EXPECT_TRUE(fresh.ChartData().series.empty());
    EXPECT_EQ(fresh.ChartData().bottom.title, "Interval");  // as made
    EXPECT_EQ(fresh.ChartData().left.title, "");

    // Titles of an earlier chart stay when the trainings no longer give one.
    window->rbtTraining->setChecked(true);
    // Cutting both active trainings to one interval leaves no training that can give a chart.
    registry.trainings[0].Intervals.resize(1);
    registry.trainings[2].Intervals.resize(1);
    window->clbTrainingsClick();
    EXPECT_TRUE(Model().series.empty());
    EXPECT_EQ(Model().bottom.title, "Trainings");
    EXPECT_EQ(Model().left.title, "Power");
    // Two intervals are enough.
    registry.trainings[2].Intervals.resize(2);
    // Friday with two intervals is enough even though Monday still has one. By training, this
    // gives one series per interval of the longest training, hence two.
    window->clbTrainingsClick();
    EXPECT_EQ(Model().series.size(), 2u);
}

TEST_F(IntervalsWindowTest, TheChosenParameterGivesTheValuesMarksAndTitle) {
    window->SelectParam(3);  // interval time
    EXPECT_EQ(Model().left.title, "Time");
    EXPECT_TRUE(Model().left.dateTime);
    // Time values are plotted as fractions of a day: 240 / 86400 ≈ 0.002778. That is why the axis
    // is dateTime and the mark reads "04:00.0".
    EXPECT_NEAR(Model().series.at(0).points.at(0).y, 240.0 / 86400.0, 1e-9);
    EXPECT_EQ(window->GetMarkText(0, 0), "04:00.0");
    // Selecting -1 clears the combo and the axis title, yet both rows of bars are still built.
    window->SelectParam(-1);
    EXPECT_EQ(window->cmbValues->currentIndex(), -1);
    EXPECT_EQ(Model().left.title, "");
    EXPECT_EQ(Model().series.size(), 2u);
}

TEST_F(IntervalsWindowTest, MarksFollowTheirCheckBox) {
    // Marks start hidden. The checkbox reaches every series of the 2D model and of the 3D widget's
    // own model, and the setting survives regrouping.
    EXPECT_FALSE(Model().series.at(0).marksVisible);
    window->cbxMarks->setChecked(true);
    for (const ChartSeries& s : Model().series) EXPECT_TRUE(s.marksVisible);
    EXPECT_TRUE(window->Bars3D()->Model().series.at(0).marksVisible);
    window->rbtTraining->setChecked(true);
    for (const ChartSeries& s : Model().series) EXPECT_TRUE(s.marksVisible);
}

TEST_F(IntervalsWindowTest, TheGridListsTheTrainingParametersOfTheActiveTrainings) {
    // Holding a reference means the same grid object is read again after clbTrainingsClick
    // rebuilds it.
    const TextGrid& grid = window->DataGrid();
    // There is one caption column plus one column per visible training parameter.
    ASSERT_EQ(grid.ColCount(), static_cast<int>(VisibleTrainingParams().size()) + 1);
    // The grid has a header row plus one row for each of the two active trainings.
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 0), "Distance (m)");
    EXPECT_EQ(grid.Cell(0, 1), "Monday; Anna");
    EXPECT_EQ(grid.Cell(0, 2), "Friday; Cleo");
    EXPECT_EQ(grid.Cell(2, 2), "20:00.0");  // five intervals of four minutes
    // With no training active, the grid keeps one blank data row rather than dropping to the
    // header alone.
    for (TTraining& t : registry.trainings) t.Header.Active = 0;
    window->clbTrainingsClick();
    EXPECT_EQ(grid.RowCount(), 2);
    for (int c = 0; c < grid.ColCount(); ++c) EXPECT_EQ(grid.Cell(c, 1), "") << c;
}

TEST_F(IntervalsWindowTest, TheInfoLineNamesTheGroupingForTheChartImage) {
    window->UpdateInfo();
    EXPECT_EQ(window->lblInfo->text(), QStringLiteral("Grouped by : Interval"));
    window->rbtTraining->setChecked(true);
    Show();
    // ChartImage refreshes the info line to name the current grouping and gives pnlTraining1 a
    // real height.
    window->ChartImage();
    EXPECT_EQ(window->lblInfo->text(), QStringLiteral("Grouped by : Training"));
    EXPECT_GT(window->pnlTraining1->height(), 1);
}

// ---- View controls ----------------------------------------------------------------------

TEST_F(IntervalsWindowTest, TheScrollBarsSetTheViewAndShowTheirPositions) {
    // Rotation and elevation share the range 260 to 370; zoom runs from 10 to 150.
    EXPECT_EQ(window->sbrZoom->minimum(), 10);
    EXPECT_EQ(window->sbrZoom->maximum(), 150);
    EXPECT_EQ(window->sbrRotation->minimum(), 260);
    EXPECT_EQ(window->sbrRotation->maximum(), 370);
    EXPECT_EQ(window->sbrElevation->minimum(), 260);
    EXPECT_EQ(window->sbrElevation->maximum(), 370);
    // As the chart was made: zoom 90, rotation and elevation 325, perspective, depth 50 %.
    Show();
    EXPECT_EQ(window->sbrZoom->value(), 90);
    EXPECT_EQ(window->lblRotation->text(), QStringLiteral("325"));
    EXPECT_TRUE(Model().view3D.perspective);
    EXPECT_EQ(Model().view3D.depthPercent, 50);
    EXPECT_EQ(Model().view3D.backWallColor, clSilver);
    // Each bar writes straight into view3D, both in the window's model and in the 3D widget's
    // copy, and shows its value in its label.
    window->sbrZoom->setValue(120);
    window->sbrRotation->setValue(300);
    window->sbrElevation->setValue(350);
    EXPECT_EQ(Model().view3D.zoomPercent, 120);
    EXPECT_EQ(Model().view3D.rotation, 300);
    EXPECT_EQ(Model().view3D.elevation, 350);
    EXPECT_EQ(window->Bars3D()->Model().view3D.rotation, 300);
    EXPECT_EQ(window->lblZoom->text(), QStringLiteral("120"));
    EXPECT_EQ(window->lblElevation->text(), QStringLiteral("350"));
}

TEST_F(IntervalsWindowTest, Turning3DOffDisablesTheScrollBarsAndStandsTheBarsSideBySide) {
    Show();
    // The window is grabbed before switching, so the checks can prove the picture changed.
    const QImage in3D = window->grab().toImage();
    // Unchecking 3D disables the three view bars, hides the 3D widget and shows the 2D chart.
    // There the bars stand side by side at 90 % width.
    window->cbx3D->setChecked(false);
    for (QScrollBar* bar : {window->sbrZoom, window->sbrRotation, window->sbrElevation})
        EXPECT_FALSE(bar->isEnabled());
    EXPECT_FALSE(window->Bars3D()->isVisible());
    EXPECT_TRUE(window->Chart->isVisible());
    const ChartModel& drawn = window->Renderer()->model();
    ASSERT_EQ(drawn.series.size(), 2u);
    EXPECT_TRUE(drawn.series[0].barsSideBySide);
    EXPECT_EQ(drawn.series[0].barWidthPercent, 90);
    EXPECT_NE(window->grab().toImage(), in3D);

    // Two bars share each interval: each 45 % of it, left and right of its middle.
    QApplication::processEvents();
    const QtChartRenderer* renderer = window->Renderer();
    const QImage image = renderer->ToImage();
    // Two bars share 90 % of an interval, 45 % each, with centres 0.225 either side of its middle.
    // At x 0.775 and height 100 (under Monday's 200) the pixel is red. At x 5.225 and height 175
    // (under Friday's 350) it is blue.
    EXPECT_EQ(image.pixelColor(renderer->PixelOf(1 - 0.225, 100).toPoint()), kRed);
    EXPECT_EQ(image.pixelColor(renderer->PixelOf(5 + 0.225, 175).toPoint()), kBlue);

    // Turning 3D back on restores the view bars, the 3D widget and bars standing behind each
    // other.
    window->cbx3D->setChecked(true);
    EXPECT_TRUE(window->sbrRotation->isEnabled());
    EXPECT_TRUE(window->Bars3D()->isVisible());
    EXPECT_FALSE(window->Chart->isVisible());
    EXPECT_FALSE(Model().series.at(0).barsSideBySide);
}

// ---- The 3D bars as painted -------------------------------------------------------------

TEST_F(IntervalsWindowTest, EachBarIsPaintedInItsTrainingsColourWhereItsFacesAreComputed) {
    Show();
    // Geometry returns the boxes and projection the painter uses, so the face centres computed
    // from it are where each colour should land.
    const IntervalBarsGeometry g = window->Bars3D()->Geometry();
    const QImage image = Painted();
    struct Case {
        int series, point;
        BarFace face;
        QColor color;
    };
    // A full channel of 255 becomes 191 on side faces and 216 on tops. These exact values are what
    // the painted image must hold.
    const Case cases[] = {
        {0, 0, BarFace::Front, kRed},
        {0, 2, BarFace::Front, kRed},
        {0, 2, BarFace::Right, QColor(191, 0, 0)},  // sides darker
        {0, 2, BarFace::Top, QColor(216, 0, 0)},
        // The back row's last bar stands behind Monday's flat zero bar.
        {1, 4, BarFace::Front, kBlue},
        {1, 4, BarFace::Right, QColor(0, 0, 191)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.series << "/" << c.point << " face " << static_cast<int>(c.face));
        const BarBox* bar = g.Bar(c.series, c.point);
        ASSERT_NE(bar, nullptr);
        // Each case looks up its bar box and reads the pixel at the projected centre of the chosen
        // face.
        EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(*bar, c.face))), c.color);
    }
    // Just left of the first bar's front face no bar is painted.
    const Point2 beside = g.Project({g.Bar(0, 0)->low.x - 4, g.Bar(0, 0)->high.y / 2, g.Bar(0, 0)->low.z});
    EXPECT_NE(image.pixelColor(Pixel(beside)), kRed);
    EXPECT_NE(image.pixelColor(Pixel(beside)), kBlue);
}

TEST_F(IntervalsWindowTest, RotationAndElevationMoveTheBarsAsComputed) {
    // A chart of the size these views were worked out on (beside a trainings side 170
    // wide, above a data area 80 high): a bottom face seen from below is a thin sliver
    // on a smaller one.
    Show();
    window->resize(800 + window->pnlTrainings->width() - 170, 600 + window->pnlData->height() - 80);
    // The resize must be laid out before the geometry for the first view is read.
    QApplication::processEvents();
    struct Case {
        int rotation, elevation;
        BarFace side;      // the side face that shows
        BarFace cap;       // top or bottom
    };
    // Rotation 370 turns far enough that the left side shows instead of the right. Elevation 370
    // looks from below, so the bottom shows instead of the top.
    const Case cases[] = {
        {325, 325, BarFace::Right, BarFace::Top},
        {370, 325, BarFace::Left, BarFace::Top},
        {300, 370, BarFace::Right, BarFace::Bottom},
        {300, 340, BarFace::Right, BarFace::Top},
    };
    QImage previous;
    Point2 previousFront;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.elevation);
        window->sbrRotation->setValue(c.rotation);
        window->sbrElevation->setValue(c.elevation);
        const IntervalBarsGeometry g = window->Bars3D()->Geometry();
        const QImage image = Painted();
        const BarBox& bar = *g.Bar(0, 2);
        std::set<BarFace> shown;
        for (const DrawnFace& f : g.VisibleFaces(bar)) shown.insert(f.face);
        // The geometry must list both expected faces as visible; the pixel checks then confirm the
        // painter shaded them as sides and caps.
        EXPECT_TRUE(shown.count(c.side) == 1 && shown.count(c.cap) == 1);
        EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(bar, c.side))), QColor(191, 0, 0));
        EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(bar, c.cap))), QColor(216, 0, 0));
        EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(bar, BarFace::Front))), kRed);
        const Point2 front = g.FaceCentre(bar, BarFace::Front);
        // From the second view on, the image must differ and the front face centre must move by
        // more than 5 pixels, measured as the sum of the x and y shifts.
        if (!previous.isNull()) {
            EXPECT_NE(image, previous);
            EXPECT_GT(std::abs(front.x - previousFront.x) + std::abs(front.y - previousFront.y), 5.0);
        }
        previous = image;
        previousFront = front;
    }
}

TEST_F(IntervalsWindowTest, ZoomShrinksTheBarsAroundTheFramesCentre) {
    Show();
    // Zoom 100 is the baseline; at 50 the projected width and height of the same bar must each
    // halve, to within 1e-6.
    window->sbrZoom->setValue(100);
    const IntervalBarsGeometry full = window->Bars3D()->Geometry();
    window->sbrZoom->setValue(50);
    const IntervalBarsGeometry half = window->Bars3D()->Geometry();
    const BarBox& bar = *full.Bar(0, 0);
    const Point2 a = full.Project(bar.low);
    const Point2 b = full.Project(bar.high);
    const Point2 ha = half.Project(bar.low);
    const Point2 hb = half.Project(bar.high);
    EXPECT_NEAR(hb.x - ha.x, (b.x - a.x) / 2, 1e-6);
    EXPECT_NEAR(hb.y - ha.y, (b.y - a.y) / 2, 1e-6);
    // At half zoom the bar is still painted red at its front centre.
    EXPECT_EQ(Painted().pixelColor(Pixel(half.FaceCentre(*half.Bar(0, 0), BarFace::Front))), kRed);
}

// At the size the window opens with in the main window (790 x 500), in a small and a
// large desktop font: every caption shows whole ("Elevation" was cut at the larger one)
// and every training's grid row is in sight (a third one was half hidden).
TEST(IntervalsWindowFont, EveryCaptionAndGridRowShowsWholeInASmallAndALargeDesktopFont) {
    BuildAllParameters();
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        // The application font keeps this size while desktop is in scope, and goes back when the
        // loop turns.
        const test::ApplicationFont desktop(points);
        FakeRegistry registry;
        registry.AddIntervals("Monday", "Anna", clRed, true, {200, 250, 300});
        registry.AddIntervals("Wednesday", "Ben", clLime, true, {100, 100});
        registry.AddIntervals("Friday", "Cleo", clBlue, true, {150, 200, 250, 300, 350});
        TfrmIntervals window(nullptr, &registry);
        window.resize(790, 500);
        window.LoadSettings("", wsmDefault);
        window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window.FillTrainings(true);
        window.show();
        QApplication::processEvents();
        // Each caption found cut is reported as its own failure, with its description.
        for (const test::TextRoom& cut : test::CutTexts(window)) ADD_FAILURE() << cut.Describe();
        test::ExpectGridRowsWhole(*window.sgdData);
    }
}

// ---- Settings ---------------------------------------------------------------------------

class IntervalsSettingsTest : public IntervalsWindowTest, protected test::ScratchSettings {};

TEST_F(IntervalsSettingsTest, AFirstOpeningShowsEveryTrainingsBarsFromTheFrontAndAbove) {
    // A settings file that does not exist gives the first-opening view: zoom 100, rotation 335,
    // elevation 340. The chart itself is made at 90, 325 and 325.
    window->LoadSettings(folder.file("none.ini"), wsmDefault);
    EXPECT_EQ(window->sbrZoom->value(), 100);
    EXPECT_EQ(window->sbrRotation->value(), 335);
    EXPECT_EQ(window->sbrElevation->value(), 340);
    EXPECT_EQ(window->lblRotation->text(), QStringLiteral("335"));
    EXPECT_EQ(window->lblElevation->text(), QStringLiteral("340"));
    EXPECT_EQ(Model().view3D.zoomPercent, 100);
    EXPECT_EQ(Model().view3D.rotation, 335);
    EXPECT_EQ(Model().view3D.elevation, 340);
    // Seen from the front, turned and from above: the front, a side and the top of a bar
    // show, and the top of the back training's tallest bar is seen.
    Show();
    const IntervalBarsGeometry g = window->Bars3D()->Geometry();
    const BarBox& bar = *g.Bar(0, 2);
    std::set<BarFace> shown;
    for (const DrawnFace& f : g.VisibleFaces(bar)) shown.insert(f.face);
    EXPECT_EQ(shown, (std::set<BarFace>{BarFace::Front, BarFace::Right, BarFace::Top}));
    const QImage image = Painted();
    EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(bar, BarFace::Front))), kRed);
    // The back training's last bar, the 350 one, shows its top in the top shade 216 above Monday's
    // flat zero bar.
    EXPECT_EQ(image.pixelColor(Pixel(g.FaceCentre(*g.Bar(1, 4), BarFace::Top))), QColor(0, 0, 216));
    EXPECT_EQ(window->SelectedParam(), 1);
    EXPECT_TRUE(window->rbtInterval->isChecked());
    EXPECT_FALSE(window->cbxMarks->isChecked());
    EXPECT_TRUE(window->cbx3D->isChecked());
}

TEST_F(IntervalsSettingsTest, StoredKeysAreReadWithTheirRangesAndRunTheirHandlers) {
    struct Case {
        const char* text;
        int values, zoom, rotation, elevation;
        bool byInterval, marks, view3D;
    };
    // View keys are clamped to their bars: 9 becomes 10, 259 becomes 260 and 371 becomes 370, and
    // far values such as -5 or 100000 are clamped too. Values 21 is kept while 22 becomes -1. Text
    // that is not a number leaves the default.
    const Case cases[] = {
        {"[Intervals]\nZoom=10\nRotation=260\nElevation=370\n", 1, 10, 260, 370, true, false, true},
        {"[Intervals]\nZoom=9\nRotation=259\nElevation=371\n", 1, 10, 260, 370, true, false, true},
        {"[Intervals]\nZoom=150\nRotation=370\nElevation=260\n", 1, 150, 370, 260, true, false, true},
        {"[Intervals]\nZoom=151\nRotation=-5\nElevation=100000\n", 1, 150, 260, 370, true, false, true},
        // The stored defaults of old, clamped like any other stored value.
        {"[Intervals]\nRotation=45\nElevation=45\n", 1, 100, 260, 260, true, false, true},
        {"[Intervals]\nValues=3\nGroupByInterval=0\nMarks=1\n3D=0\n", 3, 100, 335, 340, false, true, false},
        {"[Intervals]\nValues=-1\n", -1, 100, 335, 340, true, false, true},
        {"[Intervals]\nValues=21\n", 21, 100, 335, 340, true, false, true},
        {"[Intervals]\nValues=22\n", -1, 100, 335, 340, true, false, true},  // past the catalogue
        {"[Intervals]\nValues=x\nZoom=fast\nRotation=up\n", 1, 100, 335, 340, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case loads into a new window over the same registry, so nothing carries over from
        // the case before.
        TfrmIntervals loaded(nullptr, &registry);
        loaded.LoadSettings(Write(c.text), wsmDefault);
        EXPECT_EQ(loaded.SelectedParam(), c.values);
        EXPECT_EQ(loaded.sbrZoom->value(), c.zoom);
        EXPECT_EQ(loaded.sbrRotation->value(), c.rotation);
        EXPECT_EQ(loaded.sbrElevation->value(), c.elevation);
        EXPECT_EQ(loaded.rbtInterval->isChecked(), c.byInterval);
        EXPECT_EQ(loaded.rbtTraining->isChecked(), !c.byInterval);
        EXPECT_EQ(loaded.cbxMarks->isChecked(), c.marks);
        EXPECT_EQ(loaded.cbx3D->isChecked(), c.view3D);
        // The handlers ran: the chart shows what was loaded.
        const ChartModel& model = loaded.ChartData();
        EXPECT_EQ(model.view3D.zoomPercent, c.zoom);
        EXPECT_EQ(model.view3D.rotation, c.rotation);
        EXPECT_EQ(model.view3D.elevation, c.elevation);
        EXPECT_EQ(model.view3D.enabled, c.view3D);
        EXPECT_EQ(loaded.lblZoom->text(), QString::number(c.zoom));
        // The zoom bar is enabled only when 3D is on.
        EXPECT_EQ(loaded.sbrZoom->isEnabled(), c.view3D);
    }
}

TEST_F(IntervalsSettingsTest, TheSevenKeysGoAndComeBackBesideTheMainWindowsAxisKeys) {
    // The file already holds a Parameter1 key under Intervals and a section Other. Saving must
    // keep both while writing the seven window keys.
    const std::string ini = Write("[Intervals]\nParameter1=1 0 500 50\nValues=1\n\n[Other]\nA=1\n");
    window->SelectParam(4);
    window->rbtTraining->setChecked(true);
    window->sbrZoom->setValue(120);
    window->sbrRotation->setValue(300);
    window->sbrElevation->setValue(280);
    window->cbxMarks->setChecked(true);
    window->cbx3D->setChecked(false);
    window->SaveSettings(ini);

    const IniFile after(ini);
    EXPECT_EQ(after.readString("Intervals", "Parameter1", ""), "1 0 500 50");
    EXPECT_EQ(after.readString("Other", "A", ""), "1");
    const std::pair<const char*, const char*> keys[] = {{"Values", "4"},   {"GroupByInterval", "0"},
                                                        {"Zoom", "120"},   {"Rotation", "300"},
                                                        {"Elevation", "280"}, {"Marks", "1"},
                                                        {"3D", "0"}};
    // The default "?" makes any key that is absent fail, since no expected value equals it.
    for (const auto& [key, value] : keys) EXPECT_EQ(after.readString("Intervals", key, "?"), value) << key;

    // A fresh window loading the saved file must come back with every control as it was set before
    // saving.
    TfrmIntervals again(nullptr, &registry);
    again.LoadSettings(ini, wsmDefault);
    EXPECT_EQ(again.SelectedParam(), 4);
    EXPECT_TRUE(again.rbtTraining->isChecked());
    EXPECT_EQ(again.sbrZoom->value(), 120);
    EXPECT_EQ(again.sbrRotation->value(), 300);
    EXPECT_EQ(again.sbrElevation->value(), 280);
    EXPECT_TRUE(again.cbxMarks->isChecked());
    EXPECT_FALSE(again.cbx3D->isChecked());
}

}  // namespace
}  // namespace pelm
