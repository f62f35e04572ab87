// The stroke data window over a fake registry: the series it builds for the active
// trainings from its controls, the axes across trainings, the list samples while the Z
// axis is shown, the data grid, its settings keys and the drawn chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <cmath>
#include <memory>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "support/chart_fake_host.h"
#include "support/chart_points.h"
#include "support/dark_palette.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "windows/charts/untStrokeData.h"

namespace pelm {
namespace {

using test::FakeRegistry;
using test::Xs;
using test::Ys;

constexpr int kStroke = 0;
constexpr int kPower = 1;
constexpr int kTime = 5;
constexpr int kDistance = 7;
constexpr int kPulse = 12;

// Strokes 1..n with the given powers, pulse pulseBase + n, 5 m and 2 s apart; a solid pen
// of width 2 in the given colour.
TTraining Rowed(const std::string& title, TColor color, const std::vector<float>& powers, bool active = true,
                float pulseBase = 100) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = active ? 1 : 0;
    t.Header.Color = color;
    t.Header.PenStyle = 0;
    t.Header.PenWidth = 2;
    for (std::size_t i = 0; i < powers.size(); ++i) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i + 1);
        s.Power = powers[i];
        s.Pulse = pulseBase + static_cast<float>(i + 1);
        s.Distance = 5.0f * static_cast<float>(i + 1);
        s.Time = 2.0f * static_cast<float>(i + 1);
        t.Strokes.push_back(s);
    }
    t.Header.CurrentStroke = 1;
    return t;
}

class StrokeDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        BuildTrainingParameters();
        registry.trainings.push_back(Rowed("Red", clRed, {150, 160, 170}));
        registry.trainings.push_back(Rowed("Green", clGreen, {300, 300, 300}, false));
        registry.trainings.push_back(Rowed("Blue", clBlue, {210, 0, 230}));
        registry.trainings.push_back(Rowed("Empty", clYellow, {}));
    }
    void Open() {
        window = std::make_unique<TfrmStrokeData>(nullptr, registry);
        window->resize(800, 600);
        window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window->FillTrainings(true);
    }
    const ChartModel& Model() const { return window->ChartData(); }

    FakeRegistry registry;
    std::unique_ptr<TfrmStrokeData> window;
};

TEST_F(StrokeDataTest, DefaultsPlotPowerAgainstTheStrokeNumberAndPulseOnTheRightForEachActiveTraining) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Stroke Data");
    EXPECT_EQ(window->cmbX->currentText(), "Stroke");
    EXPECT_EQ(window->cmbY->currentText(), "Power");
    EXPECT_EQ(window->cmbZ->currentText(), "Pulse");
    EXPECT_TRUE(window->InverseZ);
    // The lists hold the shown stroke parameters in display order; "Target" is hidden.
    for (QComboBox* combo : {window->cmbX, window->cmbY, window->cmbZ}) {
        ASSERT_EQ(combo->count(), StrokeParameterCount - 1);
        EXPECT_EQ(combo->itemText(0), "Stroke");
        EXPECT_EQ(combo->itemText(1), "Strokes elapsed");
        EXPECT_EQ(combo->itemText(12), "Power");
        EXPECT_EQ(combo->findData(4), -1);
    }
    // The controls' panel keeps its cream under the form's colour.
    EXPECT_EQ(window->pnlTraining4->palette().color(QPalette::Window), QColor(0xFF, 0xFB, 0xF0));

    struct Expected {
        TColor color;
        ChartVerticalAxis axis;
        int penWidth;
        std::vector<double> xs, ys;
    };
    const auto L = ChartVerticalAxis::Left;
    const auto R = ChartVerticalAxis::Right;
    const Expected expected[] = {
        {clRed, L, 2, {2, 3}, {160, 170}},  // stroke 1 is never plotted
        {clRed, R, 1, {2, 3}, {102, 103}},
        {clBlue, L, 2, {3}, {230}},         // a zero power leaves a gap
        {clBlue, R, 1, {2, 3}, {102, 103}},
        {clYellow, L, 2, {}, {}},           // no strokes: nothing to plot
        {clYellow, R, 1, {}, {}},
    };
    ASSERT_EQ(Model().series.size(), std::size(expected));  // the inactive green one is left out
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        const ChartSeries& s = Model().series[k];
        EXPECT_EQ(s.kind, ChartSeriesKind::Line);
        EXPECT_EQ(s.role, ChartSeriesRole::Data);
        EXPECT_EQ(s.color, expected[k].color);
        EXPECT_EQ(s.verticalAxis, expected[k].axis);
        EXPECT_EQ(s.penWidth, expected[k].penWidth);
        EXPECT_FALSE(s.marksVisible);
        EXPECT_EQ(Xs(s), expected[k].xs);
        EXPECT_EQ(Ys(s), expected[k].ys);
    }
    // Two blanks after the letter.
    EXPECT_EQ(Model().bottom.title, "X  Stroke number");
    EXPECT_EQ(Model().left.title, "Y  Power per stroke (W)");
    EXPECT_EQ(Model().right.title, "Z  Pulse (/min)");
    EXPECT_FALSE(Model().bottom.dateTime);
}

// On a dark desktop the chart takes the window's ground with its axis titles and scales
// in the light text, and the cream axis panel keeps black captions (they were white on
// cream; the titles dark on the dark ground).
TEST_F(StrokeDataTest, OnADarkPaletteTheChartAndTheCreamPanelKeepReadableTexts) {
    const test::DarkPalette dark;
    Open();
    window->show();
    QApplication::processEvents();
    const ChartColors expected = MakeChartColors(test::DarkPalette::Text(), test::DarkPalette::Window());
    EXPECT_EQ(window->Renderer()->Colors(), expected);
    for (QCPAxis* axis : {window->Chart->xAxis, window->Chart->yAxis, window->Chart->yAxis2}) {
        EXPECT_EQ(axis->labelColor(), expected.text);
        EXPECT_EQ(axis->tickLabelColor(), expected.text);
    }
    const QImage chart = window->Chart->grab().toImage();
    EXPECT_EQ(chart.pixelColor(1, 1), expected.ground);
    EXPECT_GT(test::CountNear(chart, expected.text, 40), 200);
    for (QWidget* caption : {static_cast<QWidget*>(window->lblX), static_cast<QWidget*>(window->cbxY)}) {
        const QImage image = caption->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(0xFF, 0xFB, 0xF0)) << "the cream";
        EXPECT_GT(test::CountNear(image, Qt::black, 60), 10) << "its black caption";
    }
}

TEST_F(StrokeDataTest, TheSameParameterOnBothAxesIsDrawnOnBoth) {
    Open();
    TfrmStrokeData::Options o;
    o.Y = kPower;
    o.Z = kPower;
    window->ApplyOptions(o);
    ASSERT_GE(Model().series.size(), 2u);
    const ChartSeries& left = Model().series[0];
    const ChartSeries& right = Model().series[1];
    EXPECT_EQ(left.verticalAxis, ChartVerticalAxis::Left);
    EXPECT_EQ(right.verticalAxis, ChartVerticalAxis::Right);
    EXPECT_EQ(Ys(left), (std::vector<double>{160, 170}));
    EXPECT_EQ(Ys(right), Ys(left));
    EXPECT_EQ(Model().right.title, "Z  Power per stroke (W)");
    EXPECT_EQ(window->cmbZ->currentText(), "Power");
}

TEST_F(StrokeDataTest, NoParameterLeavesTheLetterAndItsBlanksAsTitleAndPlotsNothing) {
    Open();
    TfrmStrokeData::Options o;
    o.X = -1;
    o.Z = -1;
    window->ApplyOptions(o);
    EXPECT_EQ(window->cmbX->currentIndex(), -1);
    EXPECT_EQ(Model().bottom.title, "X  ");
    EXPECT_EQ(Model().right.title, "Z  ");
    for (const ChartSeries& s : Model().series) EXPECT_TRUE(s.points.empty());
}

// Which series one active training gets for each choice of X and the options.
TEST_F(StrokeDataTest, AveragesMarksAndTheXParameterShapeTheSeries) {
    registry.trainings.resize(1);
    registry.trainings[0] = Rowed("Red", clRed, {150, 160, 170, 180, 190, 200, 210, 220});
    Open();
    struct Case {
        const char* name;
        int x;
        bool averageY, marksY, averageZ, marksZ, showY;
        // One letter per series: L/R data, l/r average on the left/right axis.
        std::string series;
        ChartSeriesKind kind;
        bool marksLeft, marksRight;
        bool xTime;
    };
    const Case cases[] = {
        {"plain", kStroke, false, false, false, false, true, "LR", ChartSeriesKind::Line, false, false, false},
        {"Y average", kStroke, true, false, false, false, true, "LlR", ChartSeriesKind::Line, false, false, false},
        {"Z average", kStroke, false, false, true, false, true, "LRr", ChartSeriesKind::Line, false, false, false},
        {"both averages", kStroke, true, false, true, false, true, "LlRr", ChartSeriesKind::Line, false, false, false},
        {"Y marks", kStroke, false, true, false, false, true, "LR", ChartSeriesKind::Line, true, false, false},
        {"Z marks", kStroke, false, false, false, true, true, "LR", ChartSeriesKind::Line, false, true, false},
        {"Y off", kStroke, true, true, false, false, false, "R", ChartSeriesKind::Line, false, false, false},
        {"over time", kTime, false, false, false, false, true, "LR", ChartSeriesKind::Line, false, false, true},
        {"over distance", kDistance, true, false, true, false, true, "LlRr", ChartSeriesKind::Line, false, false, false},
        // Over a points parameter there are no averages.
        {"over power", kPower, true, false, true, false, true, "LR", ChartSeriesKind::Point, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmStrokeData::Options o;
        o.X = c.x;
        o.ShowY = c.showY;
        o.AverageY = c.averageY;
        o.MarksY = c.marksY;
        o.AverageZ = c.averageZ;
        o.MarksZ = c.marksZ;
        window->ApplyOptions(o);
        std::string series;
        for (const ChartSeries& s : Model().series) {
            const bool left = s.verticalAxis == ChartVerticalAxis::Left;
            series += s.role == ChartSeriesRole::Average ? (left ? 'l' : 'r') : (left ? 'L' : 'R');
            if (s.role != ChartSeriesRole::Data) continue;
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(s.marksVisible, left ? c.marksLeft : c.marksRight);
            EXPECT_EQ(!s.points.empty() && !s.points[0].markText.empty(), s.marksVisible);
            EXPECT_EQ(s.xDateTime, c.xTime);
        }
        EXPECT_EQ(series, c.series);
        EXPECT_EQ(Model().bottom.dateTime, c.xTime);
        EXPECT_EQ(window->cmbY->isEnabled(), c.showY);
        EXPECT_EQ(window->cbxYAverage->isEnabled(), c.showY);
        EXPECT_EQ(window->cbxYMarks->isEnabled(), c.showY);
    }
    // A click on a box rebuilds on its own.
    window->ApplyOptions({});
    window->cbxYAverage->setChecked(true);
    EXPECT_EQ(Model().series.size(), 3u);
    window->cbxZMarks->setChecked(true);
    EXPECT_TRUE(Model().series[2].marksVisible);
}

// The first active training sets each axis from the catalogue; the others may lift it,
// never lower it (power is a Double axis over 0..100 here).
TEST_F(StrokeDataTest, AxesAreWidenedAcrossTheActiveTrainings) {
    struct Case {
        const char* name;
        std::vector<float> first, second;
        bool secondActive;
        double top;
    };
    const Case cases[] = {
        {"low then high", {150, 160, 170, 180}, {250, 260, 270, 280, 290, 295}, true, 300},
        {"high then low", {250, 260, 270, 280, 290, 295}, {150, 160, 170, 180}, true, 300},
        {"high one inactive", {150, 160, 170, 180}, {250, 260, 270, 280, 290, 295}, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.trainings = {Rowed("First", clRed, c.first), Rowed("Second", clBlue, c.second, c.secondActive)};
        Open();
        EXPECT_FALSE(Model().left.automaticMaximum);
        EXPECT_EQ(Model().left.minimum, 0);
        EXPECT_EQ(Model().left.maximum, c.top);
        EXPECT_EQ(Model().left.increment, c.top / 10);
    }
}

// The list's pen sample of item 0: a horizontal line, or the cross of the Z series'
// colour and the curve colour.
struct SampleInk {
    bool middle;  // on the horizontal line, near its left end
    bool corner;  // on the curve-colour diagonal, near its upper left end
};

SampleInk ListSample(TfrmStrokeData& window, const QColor& color) {
    window.SetSelectedIndex(-1);
    QListWidget* list = window.clbTrainings;
    const QImage image = list->viewport()->grab().toImage();
    const QRect r = list->visualItemRect(list->item(0));
    const int right = r.left() + r.width();
    const int x = right - 26;
    auto inkNear = [&](int y) {  // a pen two pixels wide may fall either side
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x, y + dy) == color) return true;
        return false;
    };
    return {inkNear(r.top() + r.height() / 2), inkNear(r.top() + 3)};
}

TEST_F(StrokeDataTest, TurningZOffDisablesItsControlsAndReturnsTheListSamplesToOneLine) {
    registry.inverseColor = true;
    Open();
    window->show();
    QApplication::processEvents();
    // Shown: the Z series in the inverse colour with the training's pen, the cross in the list.
    ASSERT_EQ(Model().series.size(), 6u);
    EXPECT_EQ(Model().series[1].color, InvertColor(clRed));
    EXPECT_EQ(Model().series[1].penWidth, 2);
    EXPECT_TRUE(window->InverseZ);
    const SampleInk crossed = ListSample(*window, Qt::red);
    EXPECT_FALSE(crossed.middle);
    EXPECT_TRUE(crossed.corner);

    window->cbxZ->setChecked(false);
    EXPECT_FALSE(window->InverseZ);
    EXPECT_FALSE(window->cmbZ->isEnabled());
    EXPECT_FALSE(window->cbxZAverage->isEnabled());
    EXPECT_FALSE(window->cbxZMarks->isEnabled());
    EXPECT_TRUE(window->cmbY->isEnabled());
    for (const ChartSeries& s : Model().series) EXPECT_EQ(s.verticalAxis, ChartVerticalAxis::Left);
    const SampleInk line = ListSample(*window, Qt::red);
    EXPECT_TRUE(line.middle);
    EXPECT_FALSE(line.corner);
}

TEST_F(StrokeDataTest, WithoutTheInverseOptionTheZSeriesKeepsTheCurveColourAndTheListOneLine) {
    Open();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(Model().series[1].color, clRed);
    EXPECT_EQ(Model().series[1].penWidth, 1);
    EXPECT_TRUE(ListSample(*window, Qt::red).middle);
}

TEST_F(StrokeDataTest, TheGridListsTrainingParametersOfTheActiveTrainings) {
    registry.trainings[0].Header.CurrentStroke = 1;  // browsed at 1 of 3: no "(1/3)" here
    Open();
    const TextGrid& grid = window->DataGrid();
    std::vector<int> shown;
    for (std::size_t k = 0; k < TrainingParameterOrder.size(); ++k)
        if (TrainingParameters[static_cast<std::size_t>(TrainingParameterOrder[k])].Order == static_cast<int>(k))
            shown.push_back(TrainingParameterOrder[k]);
    ASSERT_EQ(grid.ColCount(), static_cast<int>(shown.size()) + 1);
    ASSERT_EQ(grid.RowCount(), 4);
    const std::size_t rows[] = {0, 2, 3};  // registry indexes of the active trainings
    for (std::size_t c = 0; c < shown.size(); ++c) {
        EXPECT_EQ(grid.Cell(static_cast<int>(c) + 1, 0), GetTrainingParamCaption(shown[c]));
        for (std::size_t r = 0; r < std::size(rows); ++r)
            EXPECT_EQ(grid.Cell(static_cast<int>(c) + 1, static_cast<int>(r) + 1),
                      FormatTrainingParam(registry.trainings[rows[r]], shown[c]));
    }
    EXPECT_EQ(grid.Cell(0, 1), "Red");
    EXPECT_EQ(grid.Cell(0, 2), "Blue");

    for (TTraining& t : registry.trainings) t.Header.Active = 0;
    window->clbTrainingsClick();
    EXPECT_EQ(window->DataGrid().RowCount(), 2);
    // The row left names no training either.
    for (int c = 0; c < window->DataGrid().ColCount(); ++c) EXPECT_EQ(window->DataGrid().Cell(c, 1), "") << c;
    EXPECT_TRUE(Model().series.empty());
}

// ---- Settings -------------------------------------------------------------------------

class StrokeDataSettingsTest : public StrokeDataTest, protected test::ScratchSettings {};

TEST_F(StrokeDataSettingsTest, StoredValuesSelectTheirEntriesAndOthersGetTheDefaults) {
    struct Case {
        const char* text;
        int x, y, z;
        bool showZ, marksZ;
    };
    const Case cases[] = {
        {"", 0, 1, 12, true, false},                                   // the defaults
        {"X=7\nY=3\nZ=1\nShowZ=0\nMarksZ=1\n", 7, 3, 1, false, true},
        {"X=41\n", 41, 1, 12, true, false},                            // the last parameter
        {"X=42\nY=-1\nZ=4\n", -1, -1, -1, true, false},                // beyond, none, hidden
        {"X=abc\nY=\nShowZ=x\n", 0, 1, 12, true, false},               // not numbers
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window->LoadSettings(Write(std::string("[StrokeData]\n") + c.text), wsmDefault);
        const TfrmStrokeData::Options o = window->CurrentOptions();
        EXPECT_EQ(o.X, c.x);
        EXPECT_EQ(o.Y, c.y);
        EXPECT_EQ(o.Z, c.z);
        EXPECT_TRUE(o.ShowY);
        EXPECT_EQ(o.ShowZ, c.showZ);
        EXPECT_EQ(o.MarksZ, c.marksZ);
        EXPECT_FALSE(o.AverageY || o.MarksY || o.AverageZ);
        EXPECT_EQ(window->cmbZ->isEnabled(), c.showZ);
    }
    window->LoadSettings(folder.file("none.ini"), wsmDefault);
    EXPECT_EQ(window->CurrentOptions().Z, kPulse);
}

TEST_F(StrokeDataSettingsTest, SavingWritesTheNineKeysAfterTheBaseAndKeepsTheAxisKeys) {
    const std::string ini = Write(
        "[StrokeData]\nParameter0=1 0 200 20\nX=4\nMarksY=1\nParameter12=3 50 100 5\n\n[Other]\nA=1\n");
    Open();
    TfrmStrokeData::Options o;
    o.X = kDistance;
    o.ShowY = false;
    o.Y = -1;
    o.AverageY = true;
    o.MarksY = false;
    o.ShowZ = true;
    o.Z = kPower;
    o.AverageZ = true;
    o.MarksZ = true;
    window->ApplyOptions(o);
    window->SaveSettings(ini);

    IniFile after(ini);
    const std::vector<std::string> keys = {
        "Parameter0", "Parameter12", "Left", "Top", "Width", "Height", "Columns", "Data", "DataHeight",
        "Trainings", "TrainingsWidth", "X", "ShowY", "Y", "AverageY", "MarksY", "ShowZ", "Z", "AverageZ", "MarksZ"};
    EXPECT_EQ(after.readSection("StrokeData"), keys);
    EXPECT_EQ(after.readString("StrokeData", "Parameter0", ""), "1 0 200 20");
    EXPECT_EQ(after.readString("StrokeData", "Parameter12", ""), "3 50 100 5");
    EXPECT_EQ(after.readString("Other", "A", ""), "1");
    const std::pair<const char*, const char*> values[] = {
        {"X", "7"}, {"ShowY", "0"}, {"Y", "-1"}, {"AverageY", "1"}, {"MarksY", "0"},
        {"ShowZ", "1"}, {"Z", "1"}, {"AverageZ", "1"}, {"MarksZ", "1"}};
    for (const auto& [key, value] : values) EXPECT_EQ(after.readString("StrokeData", key, ""), value) << key;

    // A new window reads back what this one wrote.
    TfrmStrokeData again(nullptr, registry);
    again.LoadSettings(ini, wsmDefault);
    const TfrmStrokeData::Options back = again.CurrentOptions();
    EXPECT_EQ(back.X, o.X);
    EXPECT_EQ(back.ShowY, o.ShowY);
    EXPECT_EQ(back.Y, o.Y);
    EXPECT_EQ(back.AverageY, o.AverageY);
    EXPECT_EQ(back.MarksY, o.MarksY);
    EXPECT_EQ(back.ShowZ, o.ShowZ);
    EXPECT_EQ(back.Z, o.Z);
    EXPECT_EQ(back.AverageZ, o.AverageZ);
    EXPECT_EQ(back.MarksZ, o.MarksZ);
}

TEST_F(StrokeDataSettingsTest, ShowOpensWithTheStoredSettingsAndTheFirstTrainingSelected) {
    const std::string ini = Write("[StrokeData]\nX=7\nData=0\n");
    TfrmChart::Appearance look;
    look.font = QApplication::font();
    std::unique_ptr<TfrmStrokeData> shown(TfrmStrokeData::Show(nullptr, registry, ini, wsmDefault, look));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->cmbX->currentText(), "Distance");
    EXPECT_FALSE(shown->DataVisible);
    EXPECT_EQ(shown->clbTrainings->count(), 4);
    EXPECT_EQ(shown->SelectedIndex(), 0);
    EXPECT_EQ(shown->ChartData().bottom.title, "X  Distance (m)");
}

// At the size the window opens with in the main window (790 x 500), in a small and a
// large desktop font: every caption and choice of the controls shows whole ("Averages"
// and "Stroke" were cut at the larger one), and so does every row of the grid.
TEST_F(StrokeDataTest, EveryCaptionChoiceAndGridRowShowsWholeInASmallAndALargeDesktopFont) {
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont desktop(points);
        TfrmChart::Appearance look;
        look.font = QApplication::font();
        std::unique_ptr<TfrmStrokeData> shown(TfrmStrokeData::Show(nullptr, registry, std::string(), wsmDefault, look));
        shown->resize(790, 500);
        QApplication::processEvents();
        for (const test::TextRoom& cut : test::CutTexts(*shown)) ADD_FAILURE() << cut.Describe();
        test::ExpectGridRowsWhole(*shown->sgdData);
    }
}

// ---- The drawn chart ------------------------------------------------------------------

bool HasColorNear(const QImage& image, QPointF at, const QColor& color) {
    const int x = static_cast<int>(std::lround(at.x()));
    const int y = static_cast<int>(std::lround(at.y()));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(x + dx, y + dy) == color) return true;
    return false;
}

TEST_F(StrokeDataTest, TheDrawnChartShowsEachSeriesAtItsPointsAgainstItsOwnAxis) {
    registry.inverseColor = true;
    registry.trainings = {Rowed("Red", clRed, {150, 160, 170, 180, 190}, true, 140),
                          Rowed("Blue", clBlue, {120, 110, 100, 90, 80}, true, 110)};
    Open();
    window->show();
    QApplication::processEvents();
    QtChartRenderer* renderer = window->Renderer();
    const QImage image = renderer->ToImage();
    // The inverse colours, aqua and yellow, are drawn as dark as they must be to be seen
    // on the white ground.
    const QColor aqua = ReadableInk(PaintColor(InvertColor(clRed)), renderer->Colors().ground);
    const QColor yellow = ReadableInk(PaintColor(InvertColor(clBlue)), renderer->Colors().ground);
    // Left axis 0..200, right axis 50..150 (both lifted by the first training's strokes).
    EXPECT_EQ(Model().left.maximum, 200);
    EXPECT_EQ(Model().right.maximum, 150);
    EXPECT_TRUE(HasColorNear(image, renderer->PixelOf(3, 170), Qt::red));
    EXPECT_TRUE(HasColorNear(image, renderer->PixelOf(4, 90), Qt::blue));
    EXPECT_TRUE(HasColorNear(image, renderer->PixelOf(3, 143, ChartVerticalAxis::Right), aqua));
    EXPECT_TRUE(HasColorNear(image, renderer->PixelOf(4, 114, ChartVerticalAxis::Right), yellow));
    // Pulse 143 against the left axis would lie where no series passes.
    EXPECT_FALSE(HasColorNear(image, renderer->PixelOf(3, 143), aqua));
    EXPECT_FALSE(HasColorNear(image, renderer->PixelOf(3, 143), Qt::red));
}

}  // namespace
}  // namespace pelm
