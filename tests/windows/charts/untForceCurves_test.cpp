// The force curves window over the tests' small registry: the trainings and the four
// averages in its list, browsing with and without Shift (read from the clicks
// themselves), browse modes, the interval scroll bar, "All" as one series and its pixels
// on the chart, the fixed axes the session window shares, the grid, the square chart,
// the one-stroke export of an average, and the close when only the averages are left.
#include "windows/charts/untForceCurves.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untVtr.h"
#include "support/accessible_toggle.h"
#include "support/chart_fake_host.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "ui/gridmodel.h"
#include "ui/untFileDialog.h"
#include "windows/charts/untSession.h"

namespace pelm {
namespace {

using test::FakeRegistry;

// A training of `strokes` strokes of 140 cm, each curve with data peaking at 35 x scale N
// at sample 35; stroke i has power 100 + i.
TTraining Rowed(const char* title, int strokes, TColor color = clRed, int scale = 11) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 1;
    SetStrokeCount(t, strokes);
    for (int i = 0; i <= strokes; ++i) {
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 100.0f + static_cast<float>(i);
        s.StrokeLength = 140.0f;
        s.PeakForce = static_cast<float>(35 * scale);
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.HasData = 1;
        for (int k = 0; k < 70; ++k)
            c.Samples[k] = static_cast<std::uint16_t>(k < 35 ? k * scale : (70 - k) * scale);
    }
    t.Header.CurrentStroke = strokes >= 1 ? 1 : 0;
    return t;
}

// A click with the keyboard modifiers given, as the mouse delivers it.
void Click(QWidget* widget, Qt::KeyboardModifiers modifiers) {
    QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // A radio button answers a click on its circle or its text, not on the empty rest of
    // its row.
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        at = QPointF(radio->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, radio).center());
    }
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

class ForceCurvesWindow : public testing::Test {
protected:
    void SetUp() override { BuildAllParameters(); }

    TfrmForceCurves& Open() {
        window_ = std::make_unique<TfrmForceCurves>(nullptr, registry);
        window_->resize(900, 640);
        window_->LoadSettings("", TWindowSizeMode{});
        window_->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window_->FillTrainings(true);
        window_->show();
        QApplication::processEvents();
        return *window_;
    }
    int Current(int i) const { return registry.trainings[static_cast<std::size_t>(i)].Header.CurrentStroke; }
    int Mode(int i) const { return registry.trainings[static_cast<std::size_t>(i)].Header.DisplayMode; }

    FakeRegistry registry;
    std::unique_ptr<TfrmForceCurves> window_;
};

TEST_F(ForceCurvesWindow, ListsTheTrainingsThenFourFreshAverages) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5)};
    // Whatever an earlier window left in the averages, a new window starts them afresh.
    registry.averages[0].Header.Active = 1;
    registry.averages[0].Header.Color = clBlack;
    TfrmForceCurves& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Force Curves"));
    ASSERT_EQ(w.clbTrainings->count(), 6);
    EXPECT_EQ(w.clbTrainings->item(2)->checkState(), Qt::Unchecked);
    const TColor first = registry.averages[0].Header.Color;
    EXPECT_EQ(first, TColor{0x0000FF});
    EXPECT_EQ(registry.averages[3].Header.Title.str(), "*Avg. 4 all curves in all trainings");
    EXPECT_TRUE(w.IsAverageItem(2));
    EXPECT_FALSE(w.IsAverageItem(1));
    // Two training curves; the averages are computed but none is drawn.
    EXPECT_EQ(w.ChartData().series.size(), 2u);
    EXPECT_EQ(+registry.averages[1].Curves[0].Samples[34], 34 * 11);

    // Checking average 1 draws it and gives it a grid row after the trainings'.
    w.clbTrainings->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(registry.averages[0].Header.Active, 1);
    ASSERT_EQ(w.ChartData().series.size(), 3u);
    const TColor drawn = w.ChartData().series[2].color;
    EXPECT_EQ(drawn, TColor{0x0000FF});
    EXPECT_EQ(w.DataGrid().Cell(0, 3), "*Avg. 1 active curves");
}

// The averages' titles show whole between the check box and the pen sample (the item
// keeps 18 pixels before its text and 34 after it), in the design font and a larger one.
TEST_F(ForceCurvesWindow, TheAveragesTitlesShowWholeInTheList) {
    registry.trainings = {Rowed("Monday", 5)};
    TfrmForceCurves& w = Open();
    QFont large = QApplication::font();
    large.setPointSize(12);
    for (const QFont& font : {QApplication::font(), large}) {
        SCOPED_TRACE(font.pointSize());
        w.UpdateAppearance(font, clWindowText, clBtnFace, clWindow);
        QApplication::processEvents();
        const QFontMetrics metrics(w.clbTrainings->font());
        for (int row = 1; row < w.clbTrainings->count(); ++row) {
            const QString title = QString::fromStdString(registry.averages[static_cast<std::size_t>(row - 1)].Header.Title.str());
            const QRect item = w.clbTrainings->visualItemRect(w.clbTrainings->item(row));
            EXPECT_GE(item.width() - 18 - 34, metrics.horizontalAdvance(title)) << title.toStdString();
        }
    }
}

// At the size the window opens with in the main window (790 x 500), in a small and a
// large desktop font: every caption shows whole ("Fixed length" was cut at the larger
// one), and so does every grid row with its caption, also an average's long title, the
// rows in sight without a scroll bar.
TEST_F(ForceCurvesWindow, EveryCaptionAndGridRowShowsWholeInASmallAndALargeDesktopFont) {
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont desktop(points);
        window_.reset();
        registry = FakeRegistry{};
        registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5, clBlue)};
        TfrmForceCurves& w = Open();
        w.resize(790, 500);
        QApplication::processEvents();
        test::ExpectGridRowsWhole(*w.sgdData);
        // Average 3 checked by a click on its box: its row comes with the longest title.
        w.clbTrainings->scrollToItem(w.clbTrainings->item(4));
        const QRect item = w.clbTrainings->visualItemRect(w.clbTrainings->item(4));
        ASSERT_EQ(w.clbTrainings->item(4)->text().left(6), QStringLiteral("*Avg. "));
        const QPoint box(item.left() + 8, item.center().y());
        QTest::mouseClick(w.clbTrainings->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        QApplication::processEvents();
        ASSERT_EQ(registry.averages[2].Header.Active, 1);
        for (const test::TextRoom& cut : test::CutTexts(w)) ADD_FAILURE() << cut.Describe();
        test::ExpectGridRowsWhole(*w.sgdData);
    }
}

// The curve number box of both curve windows shows every stroke number whole, at a small
// and a large desktop font: the last of three digits, the first and the last of four, and
// the last a training can hold.
TEST_F(ForceCurvesWindow, TheCurveNumberBoxOfBothCurveWindowsShowsEveryStrokeNumberWhole) {
    std::unique_ptr<TfrmSession> session;
    struct Window {
        const char* what;
        std::function<CurveWindow&()> open;
    };
    const Window windows[] = {
        {"force curves", [&]() -> CurveWindow& { return Open(); }},
        {"session",
         [&]() -> CurveWindow& {
             session = std::make_unique<TfrmSession>(nullptr, registry);
             session->resize(900, 640);
             session->LoadSettings("", TWindowSizeMode{});
             session->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
             session->FillTrainings(true);
             session->show();
             QApplication::processEvents();
             return *session;
         }},
    };
    for (const int stroke : {999, 1000, 9999, MaxStrokeCount}) {
        const TTraining rowed = Rowed("Long row", stroke);
        for (const int points : {9, 12}) {
            const test::ApplicationFont desktop(points);
            for (const Window& window : windows) {
                SCOPED_TRACE(std::string(window.what) + ", " + std::to_string(points) + " pt, stroke " +
                             std::to_string(stroke));
                window_.reset();
                session.reset();
                registry = FakeRegistry{};
                registry.trainings = {rowed};
                registry.trainings[0].Header.CurrentStroke = stroke;
                CurveWindow& w = window.open();
                ASSERT_EQ(w.metCurve->text(), QString::number(stroke));
                const test::TextRoom room = test::RoomOf(*w.metCurve);
                EXPECT_TRUE(room.Fits()) << room.Describe();
            }
        }
    }
}

// Each list item ends in its pen on the chart's background: a training's crossed by its
// inverted colour while the chart inverts its Z order, an average's never.
TEST_F(ForceCurvesWindow, TheListDrawsEachPenAndCrossesOnlyTheTrainingsOnInvertedColours) {
    registry.trainings = {Rowed("Monday", 5, TColor{0x0000FF})};
    registry.inverseColor = true;
    TfrmForceCurves& w = Open();
    w.InverseZ = true;
    w.clbTrainings->viewport()->repaint();
    const QImage image = w.clbTrainings->viewport()->grab().toImage();
    const QColor inverted = PaintColor(InvertColor(registry.trainings[0].Header.Color));
    struct Case {
        int item;
        bool crossed;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        const QRect r = w.clbTrainings->visualItemRect(w.clbTrainings->item(c.item));
        const int right = r.left() + r.width();
        const int middle = r.top() + r.height() / 2;
        const TColor color = c.item == 0 ? registry.trainings[0].Header.Color : registry.averages[0].Header.Color;
        // The cross's inverted stroke runs from the bottom left to the top right.
        EXPECT_EQ(image.pixelColor(right - 28, r.top() + r.height() - 2) == inverted, c.crossed) << c.item;
        if (!c.crossed) {
            EXPECT_EQ(image.pixelColor(right - 16, middle), PaintColor(color)) << c.item;
        }
    }
}

TEST_F(ForceCurvesWindow, ShiftAppliesABrowsingCommandToEveryTraining) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5), Rowed("Wednesday", 2)};
    registry.trainings[2].Header.CurrentStroke = 2;  // at its last stroke already
    TfrmForceCurves& w = Open();
    w.SetSelectedIndex(0);
    w.clbTrainingsClick();
    ASSERT_TRUE(w.btbNext->isEnabled());
    Click(w.btbNext, Qt::NoModifier);
    EXPECT_EQ(Current(0), 2);
    EXPECT_EQ(Current(1), 1);
    Click(w.btbNext, Qt::ShiftModifier);
    EXPECT_EQ(Current(0), 3);
    EXPECT_EQ(Current(1), 2);
    EXPECT_EQ(Current(2), 2);  // each within its own strokes
    EXPECT_EQ(w.metCurve->text(), QStringLiteral("3"));
    // The averages are never browsed.
    const int averageCurrent = registry.averages[0].Header.CurrentStroke;
    EXPECT_EQ(averageCurrent, 1);

    // "Session average" with Shift switches every training, without it the selected one.
    Click(w.rbtBrowseAverage, Qt::NoModifier);
    EXPECT_EQ(Mode(0), 1);
    EXPECT_EQ(Mode(1), 0);
    EXPECT_TRUE(w.rbtBrowseAverage->isChecked());
    EXPECT_FALSE(w.rbtBrowseCurves->isChecked());
    Click(w.rbtBrowseAverage, Qt::ShiftModifier);
    EXPECT_EQ(Mode(1), 1);
    EXPECT_EQ(Mode(2), 1);
    EXPECT_FALSE(w.btbNext->isEnabled());
}

TEST_F(ForceCurvesWindow, IntervalsAreBrowsedOnlyWithSeveralAndTheCaptionCountsFromOne) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5)};
    SetIntervalCount(registry.trainings[0], 3);
    SetIntervalCount(registry.trainings[1], 1);
    TfrmForceCurves& w = Open();
    w.SetSelectedIndex(1);
    w.clbTrainingsClick();
    EXPECT_FALSE(w.rbtBrowseIntervals->isEnabled());
    w.SetSelectedIndex(0);
    w.clbTrainingsClick();
    ASSERT_TRUE(w.rbtBrowseIntervals->isEnabled());
    w.SetBrowseMode(2);
    EXPECT_EQ(Mode(0), 2);
    EXPECT_EQ(w.sbrIntervals->minimum(), 0);
    EXPECT_EQ(w.sbrIntervals->maximum(), 2);
    w.sbrIntervals->setValue(2);
    const int index = registry.trainings[0].Header.IntervalIndex;
    EXPECT_EQ(index, 2);
    std::string caption;
    w.GetTrainingCaption(0, caption);
    EXPECT_EQ(caption, "Monday [Int 3]");
    EXPECT_EQ(w.DataGrid().Cell(0, 1), "Monday [Int 3]");
    // Out of range: nothing changes.
    w.sbrIntervalsScroll(7);
    EXPECT_EQ(+registry.trainings[0].Header.IntervalIndex, 2);
}

TEST_F(ForceCurvesWindow, ATrainingsCurveIsDrawnForACurrentStrokeUpToTheLastOnly) {
    struct Case {
        const char* name;
        int current;
        bool drawn;
    };
    const Case cases[] = {{"the last", 4, true}, {"one past the last", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.trainings = {Rowed("From a file", 4)};
        registry.trainings[0].Header.CurrentStroke = c.current;
        TfrmForceCurves& w = Open();
        EXPECT_EQ(w.ChartData().series.size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(ForceCurvesWindow, TheDataAreaGrowsUntilEveryRowFitsAndKeepsAHeightTheUserDragged) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5)};
    TfrmForceCurves& w = Open();
    auto lastRowShown = [&w] {
        const int last = w.DataModel()->rowCount() - 1;
        return w.sgdData->rowViewportPosition(last) + w.sgdData->rowHeight(last) <= w.sgdData->viewport()->height();
    };
    EXPECT_TRUE(lastRowShown());
    // The four averages checked by a click on their check boxes: six rows under the header.
    for (int item = 2; item < 6; ++item) {
        QWidget* list = w.clbTrainings->viewport();
        const QPoint box = w.clbTrainings->visualItemRect(w.clbTrainings->item(item)).topLeft() + QPoint(8, 8);
        QMouseEvent press(QEvent::MouseButtonPress, box, list->mapToGlobal(box), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, box, list->mapToGlobal(box), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(list, &release);
    }
    ASSERT_EQ(w.DataModel()->rowCount(), 7);
    EXPECT_TRUE(lastRowShown());
    EXPECT_LE(w.pnlData->height(), w.height() - 225);
    // A taller area the user dragged stays when a row goes.
    const int dragged = w.pnlData->height() + 60;
    w.splData->setSizes({w.splData->height() - dragged, dragged});
    w.clbTrainings->item(5)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w.pnlData->height(), dragged);
}

// An accessibility tool toggles a mode or "All" without clicking it: the selected training
// follows. Unchecking the current mode chooses it again, as a click on it does.
TEST_F(ForceCurvesWindow, AModeOrAllToggledByAnAccessibilityToolActsOnTheSelectedTraining) {
    registry.trainings = {Rowed("Monday", 5), Rowed("Tuesday", 5)};
    TfrmForceCurves& w = Open();
    w.SetSelectedIndex(0);
    w.clbTrainingsClick();
    struct Step {
        const char* what;
        QAbstractButton* button;
        int mode;
        int all;
    };
    for (const Step& s : std::vector<Step>{{"average", w.rbtBrowseAverage, 1, 0},
                                           {"average unchecked", w.rbtBrowseAverage, 1, 0},
                                           {"curves", w.rbtBrowseCurves, 0, 0},
                                           {"all on", w.cbxShowAll, 0, 1},
                                           {"all off", w.cbxShowAll, 0, 0}}) {
        SCOPED_TRACE(s.what);
        test::ToggleByAccessibility(s.button);
        EXPECT_EQ(Mode(0), s.mode);
        EXPECT_EQ(registry.trainings[0].ShowAllCurves, s.all);
        EXPECT_EQ(w.rbtBrowseCurves->isChecked(), s.mode == 0);
        EXPECT_EQ(w.rbtBrowseAverage->isChecked(), s.mode == 1);
        EXPECT_EQ(w.cbxShowAll->isChecked(), s.all == 1);
        EXPECT_EQ(Mode(1), 0);  // the other training keeps its mode
    }
}

TEST_F(ForceCurvesWindow, AllDrawsEveryStrokesCurveAsOneSeriesBehindTheShownOne) {
    registry.trainings = {Rowed("Monday", 300, clRed)};
    // Stroke 300 peaks higher than the others: its curve alone reaches 35 x 20 = 700 N.
    for (int k = 0; k < 70; ++k)
        registry.trainings[0].Curves[300].Samples[k] = static_cast<std::uint16_t>(k < 35 ? k * 20 : (70 - k) * 20);
    registry.trainings[0].Header.CurrentStroke = 1;
    TfrmForceCurves& w = Open();
    ASSERT_TRUE(w.cbxShowAll->isEnabled());
    EXPECT_FALSE(w.cbxShowAll->isChecked());
    Click(w.cbxShowAll, Qt::NoModifier);
    EXPECT_EQ(registry.trainings[0].ShowAllCurves, 1);
    const ChartModel& model = w.ChartData();
    ASSERT_EQ(model.series.size(), 2u);
    const ChartSeries& all = model.series[0];
    EXPECT_EQ(all.kind, ChartSeriesKind::Polylines);
    EXPECT_EQ(all.color, InvertColor(clRed));
    ASSERT_EQ(all.lineX.size(), static_cast<std::size_t>(CurveSampleCount));
    EXPECT_EQ(all.lineY.size(), 300u * CurveSampleCount);
    EXPECT_EQ(model.series[1].kind, ChartSeriesKind::Line);

    // Where stroke 300's curve peaks (sample 36 at 72 cm, 700 N) the plot shows the
    // inverse colour; the shown stroke peaks at 385 N, far below.
    const std::size_t peak = 299u * CurveSampleCount + 35u;
    ASSERT_EQ(all.lineY[peak], 700.0f);
    QApplication::processEvents();  // the queued replot
    const QImage image = w.Chart->grab().toImage();
    const QPointF at = w.Renderer()->PixelOf(all.lineX[35], all.lineY[peak]);
    // The inverse of red, aqua, is drawn as dark as it must be to be seen on the white ground.
    const QRgb inverse = ReadableInk(PaintColor(InvertColor(clRed)), w.Renderer()->Colors().ground).rgb();
    int hits = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (image.pixel(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy) == inverse) ++hits;
    EXPECT_GT(hits, 0) << at.x() << "," << at.y();
    const QPointF above = w.Renderer()->PixelOf(all.lineX[35], 760.0);
    EXPECT_NE(image.pixel(above.toPoint()), inverse);
}

TEST_F(ForceCurvesWindow, TheChartIsSquareUntilSquareIsUnchecked) {
    registry.trainings = {Rowed("Monday", 3)};
    TfrmForceCurves& w = Open();
    EXPECT_TRUE(w.cbxSquare->isChecked());
    EXPECT_EQ(w.Chart->width(), w.Chart->height());
    // The box sits on the chart, 8 pixels from its left and bottom edges.
    EXPECT_EQ(w.cbxSquare->parentWidget(), w.Chart);
    EXPECT_EQ(w.cbxSquare->x(), 8);
    EXPECT_EQ(w.cbxSquare->geometry().bottom() + 1, w.Chart->height() - 8);
    w.cbxSquare->setChecked(false);
    EXPECT_FALSE(w.Square);
    EXPECT_EQ(w.Chart->size(), w.pnlChart->size());
    EXPECT_EQ(w.cbxSquare->geometry().bottom() + 1, w.Chart->height() - 8);
}

TEST_F(ForceCurvesWindow, CurveChartHasTheSessionWindowsFixedAxes) {
    registry.trainings = {Rowed("Monday", 3)};
    TfrmForceCurves& w = Open();
    const ChartModel& model = w.ChartData();
    EXPECT_FALSE(model.bottom.IsAutomatic());
    EXPECT_DOUBLE_EQ(model.bottom.minimum, 0.0);
    EXPECT_DOUBLE_EQ(model.bottom.maximum, 176.0);
    EXPECT_DOUBLE_EQ(model.bottom.increment, 10.0);
    EXPECT_EQ(model.bottom.title, "Strokelength (cm)");
    EXPECT_FALSE(model.left.IsAutomatic());
    EXPECT_DOUBLE_EQ(model.left.minimum, 0.0);
    EXPECT_DOUBLE_EQ(model.left.maximum, 780.0);
    EXPECT_DOUBLE_EQ(model.left.increment, 77.0);
    EXPECT_EQ(model.left.title, "Force (N)");
    EXPECT_FALSE(model.right.visible);
    const TColor bottomLine = model.bottom.lineColor;
    const TColor leftLine = model.left.lineColor;
    EXPECT_EQ(bottomLine, clWindowText);
    EXPECT_EQ(leftLine, clWindowText);

    // A curve in one window reads the same in the other.
    TfrmSession session(nullptr, registry);
    session.LoadSettings("", TWindowSizeMode{});
    session.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    session.FillTrainings(true);
    const ChartModel& other = session.CurveChartData();
    EXPECT_EQ(other.bottom, model.bottom);
    EXPECT_EQ(other.left, model.left);
    EXPECT_EQ(other.right, model.right);
}

TEST_F(ForceCurvesWindow, GridRowsFollowTheShownStrokeAtTheFixedLength) {
    registry.trainings = {Rowed("Monday", 4)};
    registry.trainings[0].Header.CurrentStroke = 4;
    TfrmForceCurves& w = Open();
    const std::vector<int> params = VisibleStrokeParams();
    int power = -1, length = -1;
    for (std::size_t c = 0; c < params.size(); ++c) {
        if (params[c] == 0) power = static_cast<int>(c) + 1;
        if (params[c] == 6) length = static_cast<int>(c) + 1;
    }
    ASSERT_GT(power, 0);
    ASSERT_GT(length, 0);
    EXPECT_EQ(w.DataGrid().Cell(power, 0), GetStrokeParamCaption(0));
    EXPECT_EQ(w.DataGrid().Cell(power, 1), FormatStrokeParam(registry.trainings[0].Strokes[4], 0, registry.trainings[0].Ini));
    w.cbxLength->setChecked(true);
    EXPECT_EQ(w.DataGrid().Cell(power, 1), "");
    EXPECT_EQ(w.DataGrid().Cell(length, 1), FormatParameterValue(GetStrokeParamFormat(6), 150.0f));
}

class AnsweringDialogs : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString& title, const QString& dir, const QString&, QString*,
                            const QString& defaultSuffix) override {
        titles << title;
        dirs << dir;
        return QFileInfo(answer).suffix().isEmpty() ? answer + QLatin1Char('.') + defaultSuffix : answer;
    }
    QString answer;
    QStringList titles, dirs;
};

TEST_F(ForceCurvesWindow, SaveAsExportsAnAverageUnderItsName) {
    test::TempFolder folder;
    test::RecordingHost messages;
    registry.trainings = {Rowed("Monday", 4), Rowed("Tuesday", 4)};
    TfrmForceCurves& w = Open();
    w.SetSelectedIndex(2);  // average 1
    w.clbTrainingsClick();
    AnsweringDialogs dialogs;
    SetFileDialogs(&dialogs);
    w.ExportStroke();  // unchecked: refused
    EXPECT_TRUE(dialogs.titles.isEmpty());
    EXPECT_EQ(messages.infos, std::vector<std::string>{"Please select an active curve to export"});
    w.clbTrainings->item(2)->setCheckState(Qt::Checked);
    w.SetSelectedIndex(2);
    dialogs.answer = QString::fromStdString(folder.file("average"));
    w.ExportStroke();
    SetFileDialogs(nullptr);
    ASSERT_EQ(dialogs.titles, QStringList{QStringLiteral("Export stroke file")});
    EXPECT_TRUE(dialogs.dirs[0].endsWith(QStringLiteral("Average[1]"))) << dialogs.dirs[0].toStdString();
    TTraining back;
    ASSERT_TRUE(ReadVtrFile(folder.file("average.vtr"), back));
    ASSERT_GE(back.Strokes.size(), 2u);
    EXPECT_FLOAT_EQ(back.Strokes[1].StrokeLength, 140.0f);
    // The averaged curve: both trainings' curve, peaking at 385 N at sample 35.
    EXPECT_NEAR(+back.Curves[1].Samples[35], 385, 15);
    EXPECT_LT(+back.Curves[1].Samples[75], 15);
}

TEST_F(ForceCurvesWindow, SaveAsLeavesTheFolderOfTrainingsAsItWas) {
    test::TempFolder folder;
    test::RecordingHost messages;
    registry.trainings = {Rowed("Monday", 4)};
    registry.lastDir = "/start";
    TfrmForceCurves& w = Open();
    AnsweringDialogs dialogs;
    SetFileDialogs(&dialogs);
    dialogs.answer = QString::fromStdString(folder.file("stroke"));
    w.ExportStroke();
    SetFileDialogs(nullptr);
    ASSERT_EQ(dialogs.dirs.size(), 1);
    EXPECT_TRUE(dialogs.dirs[0].startsWith(QStringLiteral("/start"))) << dialogs.dirs[0].toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder.file("stroke.vtr")));
    EXPECT_EQ(registry.lastDir, "/start");
}

TEST_F(ForceCurvesWindow, ClosesWhenOnlyTheFourAveragesAreLeft) {
    registry.trainings = {Rowed("Monday", 3), Rowed("Tuesday", 3)};
    TfrmForceCurves& w = Open();
    registry.trainings.pop_back();
    w.TrainingRemoved();
    EXPECT_FALSE(w.Closed);
    EXPECT_EQ(w.clbTrainings->count(), 5);
    registry.trainings.clear();
    w.TrainingRemoved();
    EXPECT_TRUE(w.Closed);
}

TEST_F(ForceCurvesWindow, DeletingACurveStepsBackAndMarksTheTraining) {
    registry.trainings = {Rowed("Monday", 6), Rowed("Tuesday", 6)};
    registry.trainings[0].Header.CurrentStroke = 5;
    registry.trainings[1].Header.CurrentStroke = 5;
    TfrmForceCurves& w = Open();
    w.SetSelectedIndex(0);
    w.clbTrainingsClick();
    ASSERT_TRUE(w.btbDelete->isEnabled());
    Click(w.btbDelete, Qt::ShiftModifier);
    EXPECT_EQ(registry.trainings[0].Curves[5].HasData, 0);
    EXPECT_EQ(registry.trainings[1].Curves[5].HasData, 1);  // the delete is the selected one's
    EXPECT_EQ(Current(0), 4);
    EXPECT_EQ(Current(1), 4);  // the step after it honours Shift
    EXPECT_EQ(registry.modified, std::vector<int>{0});
}

}  // namespace
}  // namespace pelm
