// The summary window over a fake registry: the bars and the line it builds from the active
// trainings, by name and by date, their marks, the data grid, its settings beside the
// main window's keys of the same section, and the drawn bars' colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <memory>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "support/chart_fake_host.h"
#include "support/test_support.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/untSummary.h"

namespace pelm {
namespace {

// The shared fake registry, with trainings that carry workout totals and a date.
class FakeRegistry : public test::FakeRegistry {
public:
    // Title then name is the legend the expectations below rest on: the bars are labelled
    // "Morning\rAnna" and the grid's first column reads "Evening; Ben", the same two parts with
    // another separator.
    FakeRegistry() { legend = DescribeTitle | DescribeName; }

    // A training of `minutes` and `kj`, recorded on `date`, with `strokes` strokes.
    void Add(const std::string& title, const std::string& name, TColor color, double date, float minutes, float kj,
             int strokes) {
        TTraining t;
        t.Header.Title.set(title);
        t.Header.Name.set(name);
        // Every added training starts active, so each one appears in the chart until a test clears
        // this flag.
        t.Header.Active = 1;
        t.Header.CurrentStroke = 1;
        t.Header.Color = color;
        t.Header.Date = date;
        // The workout time is kept in seconds: 10 minutes become 600, which the chart shows as 600
        // / 86400 = 10 / 1440 of a day.
        t.Workout.Time = minutes * 60.0f;
        t.Workout.Energy = kj;
        // A fixed 250 m per minute, so 10 minutes give 2500 m; no check here reads the distance
        // values.
        t.Workout.Distance = minutes * 250.0f;
        // One entry more than the stroke count: Ben's 600 strokes make 601 entries, yet the grid
        // expects " 600", and Cleo's 100 strokes in 5 minutes give the rate 20.0.
        t.Strokes.resize(static_cast<std::size_t>(strokes) + 1);
        trainings.push_back(std::move(t));
    }
};

// 2 March, 5 March and 1 April 2024 (TDateTime days).
constexpr double kMarch2 = 45353.0;
// The .25 is a quarter of a day past midnight; the by-date test expects this exact value as the
// bar's x, so the time of day is not rounded away.
constexpr double kMarch5 = 45356.25;
constexpr double kApril1 = 45383.0;

class SummaryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTrainingParameters();
        registry.Add("Morning", "Anna", clRed, kMarch2, 10.0f, 45.0f, 200);
        registry.Add("Evening", "Ben", clLime, kMarch5, 30.0f, 120.0f, 600);
        registry.Add("Night", "Cleo", clBlue, kApril1, 5.0f, 20.0f, 100);
        // The window keeps the registry's address; registry is declared before window, so it is
        // destroyed after the window that reads it.
        window = std::make_unique<TfrmSummary>(nullptr, &registry);
        window->resize(700, 500);
        // Font and colours are set before FillTrainings builds the first model, the one each test
        // reads straight after SetUp.
        window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window->FillTrainings(true);
    }
    // A reference into the renderer's current model; each redraw rebuilds it, so the tests look up
    // series only after making their changes.
    const ChartModel& Model() const { return window->Renderer()->model(); }

    FakeRegistry registry;
    std::unique_ptr<TfrmSummary> window;
};

TEST_F(SummaryWindowTest, EachActiveTrainingIsABarInItsColourAtItsNumberWithItsLegendAsLabel) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Training Summary"));
    // Only one series by default: the Z line stays off until cbxZ is checked.
    ASSERT_EQ(Model().series.size(), 1u);
    const ChartSeries& bars = Model().series[0];
    EXPECT_EQ(bars.kind, ChartSeriesKind::Bar);
    EXPECT_FALSE(bars.marksVisible);
    struct Expected {
        double x;
        TColor color;
        const char* label;
        double minutes;
        const char* mark;
    };
    // Bars stand at 1, 2 and 3 in registry order, and each mark is minutes:seconds.tenths of the
    // workout time.
    const Expected expected[] = {
        {1, clRed, "Morning\rAnna", 10, "10:00.0"},
        {2, clLime, "Evening\rBen", 30, "30:00.0"},
        {3, clBlue, "Night\rCleo", 5, "05:00.0"},
    };
    ASSERT_EQ(bars.points.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(bars.points[k].x, expected[k].x);
        EXPECT_EQ(bars.points[k].color, expected[k].color);
        EXPECT_EQ(bars.points[k].label, expected[k].label);
        // 10 minutes give 10 / 1440 ≈ 0.006944 of a day.
        EXPECT_NEAR(bars.points[k].y, expected[k].minutes / 1440.0, 1e-8);  // time in days
        EXPECT_EQ(bars.points[k].markText, expected[k].mark);
        EXPECT_EQ(window->GetMarkText(static_cast<int>(k)), expected[k].mark);
    }
    // An index past the last bar gives an empty mark instead of failing.
    EXPECT_EQ(window->GetMarkText(3), "");
    // By name the bottom axis counts trainings, so it is no date axis.
    EXPECT_FALSE(Model().bottom.dateTime);
    // Time values are day fractions, labelled as times.
    EXPECT_TRUE(Model().left.dateTime);
    EXPECT_EQ(Model().left.dateTimeFormat, "nn:ss");
    EXPECT_EQ(Model().bottom.title, "");  // trainings are shown
    EXPECT_EQ(Model().left.title, "Time");
    EXPECT_EQ(Model().right.title, "Energy");
}

TEST_F(SummaryWindowTest, AnInactiveTrainingLeavesNoGapAndTheMarksFollowTheActiveOnes) {
    // Ben is second; once inactive, Cleo moves up from x = 3 to x = 2 and takes mark index 1.
    registry.trainings[1].Header.Active = 0;
    window->cbxMarks->setChecked(true);
    // The click handler rebuilds the model from the registry's Active flags and the marks box.
    window->clbTrainingsClick();
    const ChartSeries& bars = Model().series.at(0);
    EXPECT_TRUE(bars.marksVisible);
    ASSERT_EQ(bars.points.size(), 2u);
    EXPECT_EQ(bars.points[1].x, 2.0);
    EXPECT_EQ(bars.points[1].color, clBlue);
    EXPECT_EQ(window->GetMarkText(1), "05:00.0");
    EXPECT_EQ(window->GetMarkText(2), "");
}

TEST_F(SummaryWindowTest, ByDateTheBarsStandAtTheRecordingDatesWithoutLabels) {
    // Changing the X choice alone redraws; no refresh call follows.
    window->cmbX->setCurrentIndex(1);
    const ChartSeries& bars = Model().series.at(0);
    ASSERT_EQ(bars.points.size(), 3u);
    EXPECT_TRUE(bars.xDateTime);
    // The x values are the raw TDateTime days, so the bars keep the real spacing of 3.25 and 26.75
    // days instead of 1 and 1.
    EXPECT_EQ(bars.points[0].x, kMarch2);
    EXPECT_EQ(bars.points[1].x, kMarch5);
    EXPECT_EQ(bars.points[2].x, kApril1);
    for (const ChartPoint& p : bars.points) EXPECT_EQ(p.label, "");
    EXPECT_TRUE(Model().bottom.dateTime);
    EXPECT_EQ(Model().bottom.dateTimeFormat, "dd/mm");
}

TEST_F(SummaryWindowTest, TheZLineLiesOnTheRightAxisInBlackAndTurningYOffRemovesTheBars) {
    // Checking cbxZ redraws at once and adds the line for the default Z choice, energy, after the
    // bars.
    window->cbxZ->setChecked(true);
    ASSERT_EQ(Model().series.size(), 2u);
    const ChartSeries& line = Model().series[1];
    EXPECT_EQ(line.kind, ChartSeriesKind::Line);
    EXPECT_EQ(line.verticalAxis, ChartVerticalAxis::Right);
    EXPECT_EQ(line.penWidth, 2);
    EXPECT_FALSE(line.marksVisible);  // the marks option is the bars' only
    EXPECT_FALSE(Model().right.dateTime);  // energy is no time
    ASSERT_EQ(line.points.size(), 3u);
    const double energy[] = {45, 120, 20};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(line.points[k].color, clBlack);
        // Energy is plotted in kJ as given (45, 120, 20), not turned into day fractions as time
        // is.
        EXPECT_EQ(line.points[k].y, energy[k]);
        EXPECT_EQ(line.points[k].x, static_cast<double>(k + 1));
    }
    EXPECT_TRUE(window->cmbY->isEnabled());
    EXPECT_TRUE(window->cmbZ->isEnabled());

    // With Y off, the bars go and the line becomes series 0; the Y combo is disabled with its box.
    window->cbxY->setChecked(false);
    EXPECT_FALSE(window->cmbY->isEnabled());
    ASSERT_EQ(Model().series.size(), 1u);
    EXPECT_EQ(Model().series[0].kind, ChartSeriesKind::Line);
    EXPECT_EQ(Model().series[0].points.size(), 3u);

    window->cbxZ->setChecked(false);
    EXPECT_FALSE(window->cmbZ->isEnabled());
    // With both boxes off, the model holds no series at all, not two empty ones.
    EXPECT_TRUE(Model().series.empty());
}

TEST_F(SummaryWindowTest, WithNoActiveTrainingTheBottomAxisIsTitledAndGridRowOneIsEmpty) {
    for (TTraining& t : registry.trainings) t.Header.Active = 0;
    window->clbTrainingsClick();
    // The bar series remains, only without points.
    EXPECT_TRUE(Model().series.at(0).points.empty());
    // The bottom title names the X choice only when no training is shown; with trainings, the bar
    // labels stand in for it.
    EXPECT_EQ(Model().bottom.title, "Name");
    window->cmbX->setCurrentIndex(1);
    EXPECT_EQ(Model().bottom.title, "Date/Time");
    const TextGrid& grid = window->DataGrid();
    // A header row and one blank row, not the header alone, even with nothing to list.
    EXPECT_EQ(grid.RowCount(), 2);
    for (int c = 0; c < grid.ColCount(); ++c) EXPECT_EQ(grid.Cell(c, 1), "") << c;
}

TEST_F(SummaryWindowTest, TheGridListsEveryTrainingParameterOfEveryActiveTraining) {
    registry.trainings[0].Header.Active = 0;
    window->clbTrainingsClick();
    const TextGrid& grid = window->DataGrid();
    // One column per training parameter plus the first, which holds the legend.
    ASSERT_EQ(grid.ColCount(), TrainingParameterCount + 1);
    // The header row and the two trainings still active, Ben and Cleo.
    ASSERT_EQ(grid.RowCount(), 3);
    // Display order: distance, time, energy, strokes, power, 500 m time, stroke rate.
    EXPECT_EQ(grid.Cell(1, 0), "Distance (m)");
    EXPECT_EQ(grid.Cell(4, 0), "Number of strokes");  // no unit: the long name
    EXPECT_EQ(grid.Cell(0, 1), "Evening; Ben");
    EXPECT_EQ(grid.Cell(2, 1), "30:00.0");
    // The stroke count is right-aligned behind a leading blank.
    EXPECT_EQ(grid.Cell(4, 1), " 600");
    EXPECT_EQ(grid.Cell(0, 2), "Night; Cleo");
    EXPECT_EQ(grid.Cell(7, 2), "20.0");  // 100 strokes in 5 minutes
}

// ---- Settings ---------------------------------------------------------------------------

class SummarySettingsTest : public SummaryWindowTest, protected test::ScratchSettings {};

TEST_F(SummarySettingsTest, TheSixKeysGoAndComeBackBesideTheMainWindowsAxisKeys) {
    // Parameter0 and Parameter5 stand for the main window's keys in the same section, and [Other]
    // for an unrelated section; the save must leave all three as they were.
    const std::string ini = Write("[Summary]\nParameter0=1 0 2000 200\nParameter5=3 0.00138 0.00277 0\n"
                                  "X=0\nMarks=0\n\n[Other]\nA=1\n");
    window->cmbX->setCurrentIndex(1);
    window->cbxY->setChecked(false);
    TfrmSummary::SelectParam(window->cmbY, 4);
    window->cbxZ->setChecked(true);
    TfrmSummary::SelectParam(window->cmbZ, 6);
    window->cbxMarks->setChecked(true);
    // The checks below show the save writes into the existing file instead of replacing it.
    window->SaveSettings(ini);

    const IniFile after(ini);
    EXPECT_EQ(after.readString("Summary", "Parameter0", ""), "1 0 2000 200");
    EXPECT_EQ(after.readString("Summary", "Parameter5", ""), "3 0.00138 0.00277 0");
    EXPECT_EQ(after.readString("Other", "A", ""), "1");
    // The six keys the window owns, with the check boxes stored as 0 and 1.
    const std::pair<const char*, const char*> keys[] = {{"X", "1"}, {"ShowY", "0"}, {"Y", "4"},
                                                        {"ShowZ", "1"}, {"Z", "6"}, {"Marks", "1"}};
    for (const auto& [key, value] : keys) EXPECT_EQ(after.readString("Summary", key, "?"), value) << key;

    // A fresh window on the same registry shows that the choices come back from the file.
    TfrmSummary again(nullptr, &registry);
    again.LoadSettings(ini, wsmDefault);
    EXPECT_EQ(again.cmbX->currentIndex(), 1);
    EXPECT_FALSE(again.cbxY->isChecked());
    EXPECT_EQ(TfrmSummary::SelectedParam(again.cmbY), 4);
    EXPECT_TRUE(again.cbxZ->isChecked());
    EXPECT_EQ(TfrmSummary::SelectedParam(again.cmbZ), 6);
    EXPECT_TRUE(again.cbxMarks->isChecked());
    // The loaded choices are drawn at once.
    ASSERT_EQ(again.Renderer()->model().series.size(), 1u);
    EXPECT_EQ(again.Renderer()->model().series[0].verticalAxis, ChartVerticalAxis::Right);
}

TEST_F(SummarySettingsTest, StoredChoicesOutsideTheListsSelectNothingAndMissingOnesTakeTheDefaults) {
    struct Case {
        const char* text;
        int x, y, z;
        bool showY, showZ;
    };
    const Case cases[] = {
        {"", 0, 1, 2, true, false},                                     // no keys: the defaults
        {"[Summary]\nX=-1\nY=-1\nZ=-1\n", -1, -1, -1, true, false},     // none chosen
        {"[Summary]\nX=2\nY=7\nZ=6\n", -1, -1, 6, true, false},         // past the last entries
        {"[Summary]\nX=1\nY=0\nZ=0\nShowY=0\nShowZ=1\n", 1, 0, 0, false, true},
        {"[Summary]\nX=one\nY=2x\n", 0, 1, 2, true, false},             // no numbers: the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string ini = Write(c.text);
        TfrmSummary loaded(nullptr, &registry);
        loaded.LoadSettings(ini, wsmDefault);
        EXPECT_EQ(loaded.cmbX->currentIndex(), c.x);
        EXPECT_EQ(TfrmSummary::SelectedParam(loaded.cmbY), c.y);
        EXPECT_EQ(TfrmSummary::SelectedParam(loaded.cmbZ), c.z);
        EXPECT_EQ(loaded.cbxY->isChecked(), c.showY);
        EXPECT_EQ(loaded.cbxZ->isChecked(), c.showZ);
    }
    // Without a settings file the defaults apply too.
    window->cmbX->setCurrentIndex(1);
    // cmbX was set to 1 first, so reading back 0 shows that a missing file resets the choice
    // instead of leaving it.
    window->LoadSettings(folder.file("none.ini"), wsmDefault);
    EXPECT_EQ(window->cmbX->currentIndex(), 0);
    EXPECT_EQ(TfrmSummary::SelectedParam(window->cmbY), 1);
}

// ---- Drawing ----------------------------------------------------------------------------

TEST_F(SummaryWindowTest, TheDrawnBarsTakeTheirTrainingsColours) {
    window->show();
    // Showing the window and processing events gives the plot its real size, which the pixel
    // positions depend on.
    QApplication::processEvents();
    const QtChartRenderer* renderer = window->Renderer();
    // Guards against a plot too small for the bars to have inner pixels.
    ASSERT_GT(renderer->plot()->width(), 100);
    const ChartSeries& bars = Model().series.at(0);
    ASSERT_EQ(bars.points.size(), 3u);
    std::vector<QPoint> at;
    // Half a bar's height lands inside its fill, clear of the axis and of the bar's top edge.
    for (const ChartPoint& p : bars.points) at.push_back(renderer->PixelOf(p.x, p.y / 2).toPoint());
    const QImage image = renderer->ToImage();
    // clRed, clLime and clBlue come out as pure red, green and blue.
    EXPECT_EQ(image.pixelColor(at[0]), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(at[1]), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(at[2]), QColor(0, 0, 255));
    // Between two bars lies the background.
    const QPoint gap = (at[0] + at[1]) / 2;
    EXPECT_NE(image.pixelColor(gap.x(), at[0].y()), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(gap.x(), at[0].y()), QColor(0, 255, 0));
}

}  // namespace
}  // namespace pelm
