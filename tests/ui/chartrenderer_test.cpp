// The chart renderer: what a model becomes on the plot (ranges, ticks, items) and pixel
// samples at computed points of one drawn chart; the 16-colour BMP export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <cmath>
#include <memory>
#include <qcustomplot.h>

#include "core/chartmodel.h"
#include "support/dark_palette.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/window_input.h"
#include "ui/chartrenderer.h"

namespace pelm {
namespace {

class ChartRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        plot = std::make_unique<QCustomPlot>();
        plot->resize(400, 300);
        renderer = std::make_unique<QtChartRenderer>(plot.get());
        // The samples below are taken against a white ground, whatever the palette.
        renderer->SetColors(Qt::black, Qt::white);
    }
    // The colour drawn at a model coordinate.
    QColor ColorAt(const QImage& image, double x, double y, ChartVerticalAxis axis = ChartVerticalAxis::Left) {
        const QPointF p = renderer->PixelOf(x, y, axis);
        return image.pixelColor(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<QtChartRenderer> renderer;
};

// A line of one pixel may fall on either side of a computed half pixel.
bool HasColorNear(const QImage& image, QPointF at, const QColor& color) {
    const int x = static_cast<int>(std::lround(at.x()));
    const int y = static_cast<int>(std::lround(at.y()));
    for (int dy = -1; dy <= 1; ++dy)
        if (image.pixelColor(x, y + dy) == color) return true;
    return false;
}

ChartSeries& AddBar(ChartModel& model, std::initializer_list<std::pair<double, TColor>> bars, double y) {
    ChartSeries& s = model.AddSeries(ChartSeriesKind::Bar);
    s.barWidthPercent = 70;
    for (const auto& [x, color] : bars) s.points.push_back({x, y, color, {}, {}});
    return s;
}

TEST_F(ChartRendererTest, EachBarTakesItsOwnColourAtItsComputedPixel) {
    ChartModel model;
    model.left.SetManual(0, 40, 10);
    ChartSeries& bars = AddBar(model, {{1, clRed}, {2, clLime}, {3, clBlue}}, 20);
    bars.points[1].y = 30;
    ChartSeries& line = model.AddSeries(ChartSeriesKind::Line);
    line.verticalAxis = ChartVerticalAxis::Right;
    line.points = {{1, 100, clBlack, {}, {}}, {3, 100, clBlack, {}, {}}};
    model.right.SetManual(0, 250, 50);
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    EXPECT_EQ(ColorAt(image, 1, 10), QColor(Qt::red));
    EXPECT_EQ(ColorAt(image, 2, 25), QColor(Qt::green));
    EXPECT_EQ(ColorAt(image, 3, 10), QColor(Qt::blue));
    // Above the bar and between two bars: the background.
    EXPECT_EQ(ColorAt(image, 1, 35), QColor(Qt::white));
    EXPECT_EQ(ColorAt(image, 1.5, 5), QColor(Qt::white));
    // The right axis has its own scale: the black line at 100 of 0..250 (16 on the left).
    EXPECT_TRUE(HasColorNear(image, renderer->PixelOf(2.5, 100, ChartVerticalAxis::Right), Qt::black));
    EXPECT_FALSE(HasColorNear(image, renderer->PixelOf(2.5, 180, ChartVerticalAxis::Right), Qt::black));
    EXPECT_TRUE(plot->yAxis2->visible());
    EXPECT_EQ(plot->yAxis2->range(), QCPRange(0, 250));
}

TEST_F(ChartRendererTest, BarsAtDatesStandAtTheirDays) {
    ChartModel model;
    model.bottom.dateTime = true;
    model.bottom.dateTimeFormat = "dd/mm";
    model.left.SetManual(0, 10, 2);
    const double day = 45000;  // 15/03/2023
    AddBar(model, {{day, clRed}, {day + 2, clNavy}}, 8);
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    EXPECT_EQ(ColorAt(image, day, 4), QColor(Qt::red));
    EXPECT_EQ(ColorAt(image, day + 2, 4), QColor(0, 0, 128));
    EXPECT_EQ(ColorAt(image, day + 1, 4), QColor(Qt::white));
    // The bars' 70 % of the two-day slot are inside the fitted range.
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, day - 0.7);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, day + 2.7);
    EXPECT_TRUE(plot->xAxis->tickVectorLabels().contains(QStringLiteral("15/03")));
}

TEST_F(ChartRendererTest, MarkerIsAFullHeightLineAtItsX) {
    ChartModel model;
    model.bottom.SetManual(0, 10, 1);
    model.left.SetManual(0, 100, 10);
    ChartSeries& data = model.AddSeries(ChartSeriesKind::Line);
    data.color = clBlue;
    data.points = {{1, 20, clBlue, {}, {}}, {9, 20, clBlue, {}, {}}};
    ChartSeries& marker = model.AddSeries(ChartSeriesKind::Line);  // last: line and dots are done
    marker.role = ChartSeriesRole::Marker;
    marker.color = clRed;
    marker.penWidth = 3;
    marker.points = {{6, 0, clRed, {}, {}}, {6, 100, clRed, {}, {}}};
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    for (double y : {10.0, 50.0, 90.0}) EXPECT_EQ(ColorAt(image, 6, y), QColor(Qt::red)) << y;
    EXPECT_NE(ColorAt(image, 6.5, 50), QColor(Qt::red));
    EXPECT_NE(ColorAt(image, 5.5, 50), QColor(Qt::red));
    // The marker does not widen the axis it stands on.
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 100));
}

TEST_F(ChartRendererTest, PointsInTheirOwnColoursAndMarksInTheSeriesBox) {
    ChartModel model;
    model.bottom.SetManual(0, 4, 1);
    model.left.SetManual(0, 40, 10);
    ChartSeries& s = model.AddSeries(ChartSeriesKind::Point);
    s.pointShape = ChartPointShape::Rectangle;
    s.marksVisible = true;
    s.marksBackground = clYellow;
    s.points = {{1, 10, clRed, {}, "10"}, {2, 20, clGreen, {}, "20"}, {3, 30, clRed, {}, ""}};
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    EXPECT_EQ(ColorAt(image, 1, 10), QColor(Qt::red));
    EXPECT_EQ(ColorAt(image, 2, 20), QColor(0, 128, 0));
    ASSERT_EQ(plot->itemCount(), 2);  // no mark for an empty text
    auto* mark = qobject_cast<QCPItemText*>(plot->item(1));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text(), QStringLiteral("20"));
    EXPECT_EQ(mark->brush().color(), QColor(Qt::yellow));
    EXPECT_EQ(mark->position->coords(), QPointF(2, 20));
}

TEST_F(ChartRendererTest, TheTopValuesMarkFitsAboveThePlotAndMarksOutsideItStayHidden) {
    ChartModel model;
    model.bottom.SetManual(0, 3, 1);
    model.left.SetManual(0, 30, 10);
    ChartSeries& bars = AddBar(model, {{1, clRed}}, 30);  // exactly the axis top
    bars.points.push_back({2, 45, clBlue, {}, "45"});         // above it (as when zoomed in)
    bars.marksVisible = true;
    bars.marksBackground = clYellow;
    bars.points[0].markText = "30:00.0";
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    // The axis keeps the chart's limits.
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 30));
    ASSERT_EQ(plot->itemCount(), 2);
    auto* top = qobject_cast<QCPItemText*>(plot->item(0));
    ASSERT_NE(top, nullptr);
    const QPointF topLeft = top->topLeft->pixelPosition();
    const QPointF bottomRight = top->bottomRight->pixelPosition();
    EXPECT_GE(topLeft.y(), 0);
    EXPECT_GE(topLeft.x(), 0);
    EXPECT_LE(bottomRight.x(), plot->width());
    EXPECT_LE(bottomRight.y(), renderer->PixelOf(1, 30).y() + 0.5);
    // Drawn: the box's left padding shows its background.
    const int midY = static_cast<int>(std::lround((topLeft.y() + bottomRight.y()) / 2));
    EXPECT_EQ(image.pixelColor(static_cast<int>(std::lround(topLeft.x())) + 1, midY), QColor(Qt::yellow));
    // The mark of the value above the axis is not drawn in the room above the plot.
    const QPointF above = renderer->PixelOf(2, 30);
    for (int y = 0; y < static_cast<int>(above.y()); ++y)
        ASSERT_NE(image.pixelColor(static_cast<int>(above.x()), y), QColor(Qt::yellow)) << y;
}

TEST_F(ChartRendererTest, AxisRangesAndTicksFollowTheModel) {
    struct Case {
        const char* what;
        bool autoMin, autoMax;
        double min, max, step;
        double lower, upper;
    };
    // Data 5..25 with a bar: automatic limits fit the data and the bars' zero.
    const Case cases[] = {
        {"automatic", true, true, 0, 0, 0, 0, 25},
        {"manual", false, false, 10, 30, 5, 10, 30},
        {"automatic top", false, true, -10, 0, 0, -10, 25},
        {"automatic bottom above a low manual top", true, false, 0, -5, 0, -6, -5},
    };
    for (const Case& c : cases) {
        ChartModel model;
        model.left.automaticMinimum = c.autoMin;
        model.left.automaticMaximum = c.autoMax;
        model.left.minimum = c.min;
        model.left.maximum = c.max;
        model.left.increment = c.step;
        AddBar(model, {{1, clRed}}, 5).points.push_back({2, 25, clRed, {}, {}});
        renderer->Render(model);
        EXPECT_EQ(plot->yAxis->range(), QCPRange(c.lower, c.upper)) << c.what;
        auto fixed = plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
        EXPECT_EQ(fixed != nullptr, c.step > 0) << c.what;
        if (fixed) {
            EXPECT_EQ(fixed->tickStep(), c.step) << c.what;
        }
    }
}

TEST_F(ChartRendererTest, OnlyALeftDragOfSixteenPixelsEachWayZoomsAndADoubleClickUndoesIt) {
    ChartModel model;
    model.bottom.SetManual(0, 100, 10);
    model.left.SetManual(0, 100, 10);
    model.right.visible = false;
    AddBar(model, {{50, clRed}}, 50);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    struct Case {
        const char* what;
        Qt::MouseButton button;
        int dx, dy;
        bool zooms;
    };
    const Case cases[] = {
        {"a click that moved 3 pixels", Qt::LeftButton, 3, 3, false},
        {"one pixel short in width", Qt::LeftButton, 15, 40, false},
        {"one pixel short in height", Qt::LeftButton, 40, 15, false},
        {"sixteen each way", Qt::LeftButton, 16, 16, true},
        {"dragged up and left", Qt::LeftButton, -40, -40, true},
        {"the right button", Qt::RightButton, 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->Render(model);
        const QPoint from = plot->axisRect()->rect().center();
        test::WindowDrag(plot.get(), c.button, from, from + QPoint(c.dx, c.dy));
        QApplication::processEvents();
        const bool zoomed = plot->xAxis->range() != QCPRange(0, 100) || plot->yAxis->range() != QCPRange(0, 100);
        EXPECT_EQ(zoomed, c.zooms);
        EXPECT_FALSE(plot->selectionRect()->isActive());
    }
    // A right press (a menu takes the release) starts no band.
    QTest::mousePress(test::WindowOf(plot.get()), Qt::RightButton, {}, test::InWindow(plot.get(), QPoint(100, 100)));
    EXPECT_FALSE(plot->selectionRect()->isActive());
    QTest::mouseRelease(test::WindowOf(plot.get()), Qt::RightButton, {}, test::InWindow(plot.get(), QPoint(100, 100)));
    test::WindowDrag(plot.get(), Qt::LeftButton, QPoint(100, 100), QPoint(160, 160));
    ASSERT_NE(plot->xAxis->range(), QCPRange(0, 100));
    QTest::mouseDClick(test::WindowOf(plot.get()), Qt::LeftButton, {}, test::InWindow(plot.get(), QPoint(120, 120)));
    EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 100));
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 100));

    // A chart with fixed axes is never zoomed, nor reset by a double click.
    renderer->SetZoomable(false);
    test::WindowDrag(plot.get(), Qt::LeftButton, QPoint(100, 100), QPoint(160, 160));
    EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 100));
}

// A text colour stays while it reads on its ground (4.5:1, as small texts need) and
// otherwise gives way to black or white; the grid lies between text and ground.
TEST(ChartColors, TextGivesWayToBlackOrWhiteOnlyWhereItDoesNotReadOnItsGround) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor darkWindow(0x35, 0x35, 0x35);
    const QColor darkText(0xe8, 0xe8, 0xe8);
    struct Case {
        const char* what;
        QColor text, ground, drawn;
    };
    const Case cases[] = {
        {"light palette", black, QColor(0xef, 0xef, 0xef), black},
        {"dark palette", darkText, darkWindow, darkText},
        {"dark palette's text on a white plot", darkText, white, black},
        {"black on black", black, black, white},
        {"grey that just reads on white (4.54:1)", QColor(0x76, 0x76, 0x76), white, QColor(0x76, 0x76, 0x76)},
        {"grey that just does not (4.48:1)", QColor(0x77, 0x77, 0x77), white, black},
        {"white text on the intervals' silver", white, QColor(0xc0, 0xc0, 0xc0), black},
        {"dark blue on a user's dark red", QColor(0, 0, 0x80), QColor(0x60, 0, 0), white},
    };
    for (const Case& c : cases) {
        const ChartColors colors = MakeChartColors(c.text, c.ground);
        EXPECT_EQ(colors.ground, c.ground) << c.what;
        EXPECT_EQ(colors.text, c.drawn) << c.what;
        EXPECT_GE(ContrastRatio(colors.text, colors.ground), 4.5) << c.what;
        const double grid = ContrastRatio(colors.grid, colors.ground);
        EXPECT_GT(grid, 1.2) << c.what;
        EXPECT_LT(grid, ContrastRatio(colors.text, colors.ground)) << c.what;
    }
}

// A line, its points and a marker line keep their colour where it shows on the chart's
// ground (3:1, as any drawn shape needs); a line in black, the colour the chart's texts
// were drawn in, takes the texts' colour as they do; any other colour that does not show
// is taken just far enough towards black or white that it does, keeping its hue.
TEST_F(ChartRendererTest, LinesKeepTheirColourWhereItShowsAndGiveWayWhereItDoesNot) {
    const QColor darkChart(0x22, 0x20, 0x20);
    struct Case {
        const char* what;
        QColor ground;
        TColor line;
        bool kept;
    };
    const Case cases[] = {
        {"black on a dark palette's chart", darkChart, clBlack, false},
        {"blue on a dark palette's chart", darkChart, clBlue, false},
        {"black on white", Qt::white, clBlack, true},
        {"red on white (4.0:1)", Qt::white, clRed, true},
        {"grey that just shows on white (3.03:1)", Qt::white, 0x949494, true},
        {"grey that just does not (2.99:1)", Qt::white, 0x959595, false},
        {"yellow on white", Qt::white, clYellow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->SetColors(Qt::black, c.ground);
        ChartModel model;
        model.bottom.SetManual(0, 10, 1);
        model.left.SetManual(0, 100, 10);
        ChartSeries& line = model.AddSeries(ChartSeriesKind::Line);
        line.color = c.line;
        line.pointShape = ChartPointShape::Rectangle;
        line.points = {{1, 20, c.line, {}, {}}, {9, 60, c.line, {}, {}}};
        ChartSeries& marker = model.AddSeries(ChartSeriesKind::Line);
        marker.role = ChartSeriesRole::Marker;
        marker.color = c.line;
        marker.points = {{6, 0, c.line, {}, {}}, {6, 100, c.line, {}, {}}};
        renderer->Render(model);
        ASSERT_EQ(plot->graphCount(), 1);
        ASSERT_EQ(plot->itemCount(), 1);
        const QColor own = ColorToQColor(c.line);
        const QColor drawn = plot->graph(0)->pen().color();
        EXPECT_EQ(plot->graph(0)->scatterStyle().pen().color(), drawn);
        EXPECT_EQ(qobject_cast<QCPItemStraightLine*>(plot->item(0))->pen().color(), drawn);
        EXPECT_GE(ContrastRatio(drawn, c.ground), 3.0) << drawn.name().toStdString();
        if (c.kept) {
            EXPECT_EQ(drawn, own);
        } else if (c.line == clBlack) {
            EXPECT_EQ(drawn, renderer->Colors().text);
        } else {
            EXPECT_NE(drawn, own);
            EXPECT_EQ(drawn.hue(), own.hue()) << drawn.name().toStdString();
        }
    }
}

// A value mark writes black on its box, white on a dark one (a dark palette's tooltip
// ground, which the boxes take by default); drawn, its digits take that colour.
TEST_F(ChartRendererTest, AMarksTextReadsOnItsBox) {
    EXPECT_EQ(MarkTextColor(QColor(0xff, 0xff, 0xe1)), QColor(Qt::black));
    EXPECT_EQ(MarkTextColor(QColor(0x24, 0x24, 0x24)), QColor(Qt::white));
    ChartModel model;
    model.left.SetManual(0, 100, 20);
    ChartSeries& s = AddBar(model, {{1, clRed}}, 50);
    s.marksVisible = true;
    s.marksBackground = 0x242424;
    s.points[0].markText = "50";
    renderer->Render(model);
    const QImage image = renderer->ToImage();
    const QPointF top = renderer->PixelOf(1, 50);
    const QImage mark = image.copy(static_cast<int>(top.x()) - 20, static_cast<int>(top.y()) - 25, 40, 25);
    EXPECT_GT(test::CountNear(mark, Qt::white, 60), 5);
}

// On a dark desktop the plot takes the window's ground and draws its axis lines, tick
// labels and titles in the light text: nothing is left in the old white ground or the
// black titles.
TEST_F(ChartRendererTest, ADarkPalettesChartDrawsEveryPartInItsLightTextOnItsGround) {
    const test::DarkPalette dark;
    QCustomPlot darkPlot;
    darkPlot.resize(400, 300);
    QtChartRenderer darkRenderer(&darkPlot);
    const ChartColors expected = MakeChartColors(test::DarkPalette::Text(), test::DarkPalette::Window());
    EXPECT_EQ(darkRenderer.Colors(), expected);
    ChartModel model;
    model.bottom.SetManual(0, 176, 10);
    model.bottom.title = "Strokelength (cm)";
    model.left.SetManual(0, 780, 77);
    model.left.title = "Force (N)";
    model.left.titleAngle = 90;
    darkRenderer.Render(model);
    const QPointF origin = darkRenderer.PixelOf(0, 0);
    const QImage image = darkRenderer.ToImage();
    EXPECT_EQ(image.pixelColor(2, 2), expected.ground);
    // Left of the left axis: its tick labels and its title.
    const QImage labels = image.copy(0, 0, static_cast<int>(origin.x()) - 2, image.height());
    EXPECT_GT(test::CountNear(labels, expected.text), 40);
    // Below the bottom axis: its labels and its title.
    const QImage below = image.copy(0, static_cast<int>(origin.y()) + 2, image.width(),
                                    image.height() - static_cast<int>(origin.y()) - 2);
    EXPECT_GT(test::CountNear(below, expected.text), 40);
    // The left axis line, a pixel either side of its computed place.
    const int lineY = static_cast<int>(origin.y()) - 20;
    const int lineX = static_cast<int>(std::lround(origin.x()));
    EXPECT_TRUE(image.pixelColor(lineX - 1, lineY) == expected.text || image.pixelColor(lineX, lineY) == expected.text ||
                image.pixelColor(lineX + 1, lineY) == expected.text);
    EXPECT_EQ(test::CountNear(image, Qt::white, 8), 0);
    EXPECT_EQ(test::CountNear(image, Qt::black, 8), 0);
    EXPECT_EQ(darkPlot.yAxis->labelColor(), expected.text);
    EXPECT_EQ(darkPlot.yAxis->grid()->pen().color(), expected.grid);
}

TEST_F(ChartRendererTest, AnIncrementTooFineForTheRangeLeavesTheStepsToThePlot) {
    ChartModel model;
    model.left.SetManual(0, 1e6, 1e-3);
    renderer->Render(model);
    plot->replot();
    EXPECT_EQ(plot->yAxis->ticker().dynamicCast<QCPAxisTickerFixed>(), nullptr);
    EXPECT_LT(plot->yAxis->tickVector().size(), 100);
}

TEST_F(ChartRendererTest, CountedAxesTickOnWholeNumbersOnly) {
    struct Case {
        double min, max;
        int tickCount;  // a narrow chart asks for fewer
    };
    // Before the first stroke the range is 0..1; 0..10 and 0..7 gave 2.5 and 7.5.
    const Case cases[] = {{0, 1, 5}, {0, 10, 5}, {0, 7, 5}, {0, 7, 2}, {1, 3, 5}, {0, 1000, 5}, {0, 15, 3}};
    for (const Case& c : cases) {
        ChartModel model;
        model.bottom.SetManual(c.min, c.max, 0);
        model.bottom.wholeNumbers = true;
        model.AddSeries(ChartSeriesKind::Line).points.push_back({c.min, 1, clRed, {}, {}});
        renderer->Render(model);
        plot->xAxis->ticker()->setTickCount(c.tickCount);
        plot->replot();
        const QVector<double> ticks = plot->xAxis->tickVector();
        ASSERT_GE(ticks.size(), 2) << c.min << ".." << c.max;
        for (double t : ticks) EXPECT_EQ(t, std::round(t)) << c.min << ".." << c.max << " tick " << t;
        for (const QString& label : plot->xAxis->tickVectorLabels())
            EXPECT_FALSE(label.contains(QLatin1Char('.'))) << label.toStdString();
    }
    // An uncounted axis keeps the plot's own fractional steps.
    ChartModel plain;
    plain.bottom.SetManual(0, 1, 0);
    renderer->Render(plain);
    plot->replot();
    EXPECT_GT(plot->xAxis->tickVector().size(), 2);
}

// A ticker that cuts its range into exactly as many steps as it is asked for and labels
// its ticks in turn with two given texts: the distance between neighbouring labels and
// their widths are known to the pixel.
class TwoLabelTicker : public QCPAxisTicker {
public:
    TwoLabelTicker(QString even, QString odd) : even_(std::move(even)), odd_(std::move(odd)) {}

protected:
    double getTickStep(const QCPRange& range) override {
        step_ = range.size() / tickCount();
        return step_;
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return std::llround(tick / step_) % 2 == 0 ? even_ : odd_;
    }

private:
    QString even_, odd_;
    double step_ = 1.0;
};

// Neighbouring labels keep at least a blank (the width of ' ') between them: four ticks
// stay while their labels are exactly that far apart, one pixel less of axis (a quarter
// pixel less between each two labels) takes one away. The two labels of the second row
// differ in width by an odd count of pixels, so their half width ends in a half pixel.
TEST_F(ChartRendererTest, TickLabelsKeepABlankBetweenThemAndNotAPixelLess) {
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const QFontMetrics metrics(font);
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    ASSERT_GT(blank, 1);
    struct Case {
        QString even, odd;  // the labels, in turn
        int lessAxis;       // pixels of axis less than four label distances
        int ticksKept;      // of the four asked for
        bool halfPixel;     // the labels' half width ends in a half pixel
    };
    const Case cases[] = {
        {QStringLiteral("888"), QStringLiteral("888"), 0, 4, false},
        {QStringLiteral("888"), QStringLiteral("888"), 1, 3, false},
        {QStringLiteral("888"), QStringLiteral("888"), -1, 4, false},
        {QStringLiteral("1"), QStringLiteral("10"), 0, 4, true},
        {QStringLiteral("1"), QStringLiteral("10"), 1, 3, true},
        // The labels touching, without a blank between them.
        {QStringLiteral("888"), QStringLiteral("888"), 4 * blank, 3, false},
    };
    for (const Case& c : cases) {
        const double half = (metrics.horizontalAdvance(c.even) + metrics.horizontalAdvance(c.odd)) / 2.0;
        const int axisWidth = static_cast<int>(4 * (half + blank)) - c.lessAxis;
        SCOPED_TRACE(c.even.toStdString() + "/" + c.odd.toStdString() + ", " + std::to_string(c.lessAxis) +
                     " px less, axis " + std::to_string(axisWidth));
        ASSERT_EQ(half != std::floor(half), c.halfPixel) << "half width " << half;
        QCustomPlot chart;
        chart.axisRect()->setAutoMargins(QCP::msNone);
        chart.axisRect()->setMargins(QMargins());
        chart.resize(axisWidth, 100);
        chart.setViewport(QRect(0, 0, axisWidth, 100));
        chart.replot();
        ASSERT_EQ(chart.axisRect()->width(), axisWidth);
        auto ticker = QSharedPointer<TwoLabelTicker>::create(c.even, c.odd);
        chart.xAxis->setTicker(ticker);
        chart.xAxis->setTickLabelFont(font);
        chart.xAxis->setRange(0, 1024);  // a power of two: the distances come out exact
        KeepTickLabelsApart(chart.xAxis, 4);
        EXPECT_EQ(ticker->tickCount(), c.ticksKept);
    }
}

// A chart made narrower (a window tiled beside another) draws labels that keep their blank
// at the width it now has, not at the width it had when the ticks were chosen.
TEST_F(ChartRendererTest, TickLabelsStayApartWhenTheChartIsMadeNarrower) {
    for (const int narrow : {160, 220, 300}) {
        SCOPED_TRACE("narrowed to " + std::to_string(narrow));
        QCustomPlot chart;
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        chart.xAxis->setTickLabelFont(font);
        auto fixed = QSharedPointer<QCPAxisTickerFixed>::create();  // as a chart of force over length
        fixed->setTickStep(10);
        fixed->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        chart.xAxis->setTicker(fixed);
        chart.xAxis->setRange(0, 176);
        KeepTickLabelsApartOn(chart.xAxis, 10, &chart);
        chart.resize(900, 300);
        chart.show();
        ASSERT_TRUE(test::PumpUntil([&] { return chart.xAxis->tickVector().size() > 5; }));
        chart.resize(narrow, 300);
        test::Pump(200);
        const QFontMetrics metrics(font);
        const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
        const QVector<double> ticks = chart.xAxis->tickVector();
        const QVector<QString> labels = chart.xAxis->tickVectorLabels();
        ASSERT_EQ(ticks.size(), labels.size());
        for (qsizetype k = 0; k + 1 < ticks.size(); ++k) {
            const double distance = chart.xAxis->coordToPixel(ticks[k + 1]) - chart.xAxis->coordToPixel(ticks[k]);
            const double half = (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k + 1])) / 2.0;
            EXPECT_GE(distance, half + blank) << labels[k].toStdString() << " and " << labels[k + 1].toStdString();
        }
    }
}

TEST_F(ChartRendererTest, TimeAxesLabelWholeMinutesAndSeconds) {
    ChartModel model;
    model.bottom.dateTime = true;
    model.bottom.dateTimeFormat = "nn:ss";
    model.bottom.SetManual(0, 10.5 / 1440, 2.0 / 1440);  // ten minutes and a half in steps of two
    renderer->Render(model);
    plot->replot();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    ASSERT_EQ(labels.size(), 6);
    EXPECT_EQ(labels[0], QStringLiteral("00:00"));
    EXPECT_EQ(labels[3], QStringLiteral("06:00"));
    EXPECT_EQ(labels[5], QStringLiteral("10:00"));
}

TEST_F(ChartRendererTest, CategoryLabelsBreakAtCarriageReturns) {
    ChartModel model;
    ChartSeries& s = AddBar(model, {{1, clRed}, {2, clBlue}}, 5);
    s.points[0].label = "Monday\rrow";
    s.points[1].label = "Tuesday";
    renderer->Render(model);
    plot->replot();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    EXPECT_TRUE(labels.contains(QStringLiteral("Monday\nrow")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Tuesday")));
}

TEST_F(ChartRendererTest, RenderReplacesEverythingShown) {
    ChartModel model;
    AddBar(model, {{1, clRed}, {2, clBlue}}, 5);
    model.series[0].marksVisible = true;
    model.series[0].points[0].markText = "a";
    renderer->Render(model);
    EXPECT_EQ(plot->plottableCount(), 2);
    EXPECT_EQ(plot->itemCount(), 1);
    model.ClearSeries();
    model.AddSeries(ChartSeriesKind::Line).points = {{1, 1, clBlack, {}, {}}, {2, 2, clBlack, {}, {}}};
    renderer->Render(model);
    EXPECT_EQ(plot->plottableCount(), 1);
    EXPECT_EQ(plot->itemCount(), 0);
    EXPECT_EQ(plot->graph(0)->dataCount(), 2);
}

// ---- Export ---------------------------------------------------------------------------

std::uint16_t BmpBitCount(const QByteArray& bytes) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[28]) |
                                      (static_cast<unsigned char>(bytes[29]) << 8));
}

// A live chart: the model after one more stroke, drawn over the one before, must look as
// the same model drawn on a fresh plot, whether the graphs were refilled or made anew.
ChartModel StrokeModel(int strokes, TColor newestPointColor) {
    ChartModel model;
    model.left.SetManual(0, 200, 20);
    model.AddSeries(ChartSeriesKind::Line);
    model.AddSeries(ChartSeriesKind::Point);
    ChartSeries& line = model.series[0];
    line.color = clRed;
    line.penWidth = 2;
    ChartSeries& dots = model.series[1];
    dots.verticalAxis = ChartVerticalAxis::Right;
    dots.pointShape = ChartPointShape::Circle;
    for (int n = 2; n <= strokes; ++n) {
        line.points.push_back({double(n), 100.0 + 60.0 * std::sin(n * 0.7), clRed, {}, {}});
        dots.points.push_back({double(n), 120.0 + n % 5, n == strokes ? newestPointColor : clBlue, {}, {}});
    }
    ChartSeries& marker = model.AddSeries(ChartSeriesKind::Line);  // last: line and dots are done
    marker.role = ChartSeriesRole::Marker;
    marker.penWidth = 3;
    marker.points = {{double(strokes - 1), 0, clBlack, {}, {}}, {double(strokes - 1), 200, clBlack, {}, {}}};
    return model;
}

TEST_F(ChartRendererTest, ARefreshDrawsWhatAFreshPlotDraws) {
    struct Case {
        const char* what;
        ChartModel before;
        ChartModel after;
        bool graphsKept;
    };
    ChartModel marked = StrokeModel(30, clBlue);
    marked.series[0].marksVisible = true;
    marked.series[0].points.back().markText = "160";
    ChartModel higher = StrokeModel(30, clBlue);
    higher.left.SetManual(100, 300, 20);
    const Case cases[] = {
        {"one more stroke", StrokeModel(29, clBlue), StrokeModel(30, clBlue), true},
        {"first strokes", StrokeModel(2, clBlue), StrokeModel(3, clBlue), true},
        {"a point in a colour not drawn yet", StrokeModel(29, clBlue), StrokeModel(30, clLime), false},
        {"marks shown", StrokeModel(29, clBlue), marked, false},
        {"the left axis lifted", StrokeModel(29, clBlue), higher, true},
        {"fewer strokes", StrokeModel(30, clBlue), StrokeModel(12, clBlue), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->Render(c.before);
        // Guarded, not a bare address: a graph deleted and another one made where it was
        // reads as gone, as it is.
        const QPointer<QCPAbstractPlottable> first = plot->plottable(0);
        renderer->Render(c.after);
        EXPECT_EQ(!first.isNull() && plot->plottable(0) == first.data(), c.graphsKept);
        QCustomPlot freshPlot;
        freshPlot.resize(plot->size());
        QtChartRenderer fresh(&freshPlot);
        fresh.SetColors(Qt::black, Qt::white);  // as the fixture's
        fresh.Render(c.after);
        EXPECT_EQ(plot->plottableCount(), freshPlot.plottableCount());
        EXPECT_EQ(plot->itemCount(), freshPlot.itemCount());
        EXPECT_TRUE(renderer->ToImage() == fresh.ToImage());
    }
}

TEST_F(ChartRendererTest, EditingTheShownModelDrawsWhatRenderingItDraws) {
    renderer->Update([](ChartModel& m) { m = StrokeModel(29, clBlue); });
    const QPointer<QCPAbstractPlottable> first = plot->plottable(0);
    renderer->Update([](ChartModel& m) {
        ChartModel next = StrokeModel(30, clBlue);
        for (std::size_t k = 0; k < m.series.size(); ++k) m.series[k].points = next.series[k].points;
    });
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(plot->plottable(0), first.data());
    QCustomPlot freshPlot;
    freshPlot.resize(plot->size());
    QtChartRenderer fresh(&freshPlot);
    fresh.SetColors(Qt::black, Qt::white);  // as the fixture's
    fresh.Render(StrokeModel(30, clBlue));
    EXPECT_TRUE(renderer->model() == fresh.model());
    EXPECT_TRUE(renderer->ToImage() == fresh.ToImage());
}

TEST_F(ChartRendererTest, SixteenColourImagesAreWrittenWithFourBitsPerPixel) {
    renderer->Render(ChartModel{});
    const QImage image = ToSixteenColors(renderer->ToImage(QSize(123, 77)));
    EXPECT_EQ(image.size(), QSize(123, 77));
    EXPECT_LE(image.colorCount(), 16);
    test::TempFolder folder;
    const QString name = QString::fromStdString(folder.file("chart.bmp"));
    ASSERT_TRUE(SaveBmp(image, name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(BmpBitCount(bytes), 4);
    const QImage back(name);
    EXPECT_EQ(back.size(), QSize(123, 77));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ChartRendererTest, AFailedSaveLeavesTheOldFileAlone) {
    test::TempFolder folder;
    const std::string good = folder.file("chart.bmp");
    {
        std::FILE* f = std::fopen(good.c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
    }
    QString error;
    EXPECT_FALSE(SaveBmp(QImage(), QString::fromStdString(good), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(QString::fromStdString(good));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"chart.bmp"});
    EXPECT_FALSE(SaveBmp(QImage(4, 4, QImage::Format_RGB32), QString::fromStdString(folder.file("no/such/x.bmp"))));
}

}  // namespace
}  // namespace pelm
