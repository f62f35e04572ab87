#include "windows/values/value_cell_paint.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "ui/untColors.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {
namespace {

// Every colour its own, so a probe says which part it hit.
const ValueColors kColors = {clYellow, clAqua, clLime, clFuchsia, clRed, clNavy, clBlue};

QColor Role(ValueColor role) { return ColorToQColor(kColors[static_cast<std::size_t>(role)]); }

class ValueCellPaint : public ::testing::Test {
protected:
    ValueCellPaint() {
        style.font = QFont(QStringLiteral("DejaVu Sans"));
        style.font.setPixelSize(12);
        style.background = QColor(240, 240, 240);
        style.text = Qt::black;
        item.ID = 3;
        item.Name = "Rate";
        item.Format = "%1.0f";
        item.Min = 0;
        item.Max = 100;
    }

    // Paints the cell into a fresh image and works out its graph box.
    void Paint(QSize client = QSize(200, 100)) {
        image = QImage(client, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintValueCell(painter, client, item, kColors, style);
        painter.end();
        textHeight = QFontMetrics(style.font, &image).height();
        plan = PlanCellFrame(client.width(), client.height(), textHeight, false);
    }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }
    int Count(const QColor& color) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
        return n;
    }

    ValueCellStyle style;
    TValueItem item;
    QImage image;
    int textHeight = 0;
    ValueCellFrame plan;
};

TEST_F(ValueCellPaint, BarColoursSplitAtTheValueWithGridLinesAndBackgroundAround) {
    item.Value = 10;  // the value text stays at the right, clear of the probes
    item.Step = 25;
    item.Flags = vfBar | vfBarGrid;
    Paint();
    const ValueRect& g = plan.graph;
    const ValueBarPlan bar = PlanValueBar(item, g);
    ASSERT_EQ(bar.gridX.size(), 5u);
    const int mid = (g.top + g.bottom) / 2;

    EXPECT_EQ(At(bar.filled.left + 2, mid), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(bar.filled.right - 1, g.top + 1), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(bar.rest.left, g.top + 1), Role(ValueColor::BarRight));
    EXPECT_EQ(At(bar.gridX[0], mid), Role(ValueColor::BarGrid));
    EXPECT_EQ(At(bar.gridX[1], g.top), Role(ValueColor::BarGrid));
    EXPECT_EQ(At(bar.gridX[1], g.bottom - 1), Role(ValueColor::BarGrid));
    EXPECT_EQ(At(bar.gridX[1] - 1, mid), Role(ValueColor::BarRight));
    EXPECT_EQ(At(bar.gridX[1] + 1, mid), Role(ValueColor::BarRight));

    // Background between frame and bar, and under the bar.
    EXPECT_EQ(At(g.left - 1, mid), style.background);
    EXPECT_EQ(At(2, mid), style.background);
    EXPECT_EQ(At(g.left + 2, g.bottom), style.background);
    EXPECT_EQ(At(0, mid), ColorToQColor(clBtnShadow));
    EXPECT_EQ(At(1, mid), ColorToQColor(clBtnHighlight));
}

TEST_F(ValueCellPaint, BarAverageMarkerIsThreePixelsWide) {
    item.Value = 90;
    item.Average = 20;
    item.Flags = vfBar | vfBarAverage;
    Paint();
    const ValueBarPlan bar = PlanValueBar(item, plan.graph);
    const int mid = (plan.graph.top + plan.graph.bottom) / 2;
    for (int dx : {-1, 0, 1}) EXPECT_EQ(At(bar.averageX + dx, mid), Role(ValueColor::BarAverage)) << dx;
    EXPECT_EQ(At(bar.averageX - 2, mid), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(bar.averageX + 2, mid), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(bar.averageX, bar.averageTop - 1), Role(ValueColor::BarLeft));
}

TEST_F(ValueCellPaint, ValuesBeyondTheScaleFillOrEmptyTheWholeBar) {
    item.Flags = vfBar;
    item.Value = 150;
    Paint();
    const ValueRect g = plan.graph;
    EXPECT_EQ(At(g.right - 1, g.top + 1), Role(ValueColor::BarLeft));
    EXPECT_EQ(Count(Role(ValueColor::BarRight)), 0);
    item.Value = -20;
    Paint();
    EXPECT_EQ(At(g.left, g.top + 1), Role(ValueColor::BarRight));
    EXPECT_EQ(Count(Role(ValueColor::BarLeft)), 0);
}

TEST_F(ValueCellPaint, HistoryGraphGridAndAverageLines) {
    item.History.fill(80);
    item.Average = 20;
    item.Step = 50;
    item.Flags = vfHistory | vfHistoryGrid | vfHistoryAverage;
    Paint();
    const ValueHistoryPlan history = PlanValueHistory(item, plan.graph);
    ASSERT_EQ(history.gridY.size(), 3u);
    const ValuePoint p = history.points[2];
    EXPECT_EQ(At(p.x, p.y), Role(ValueColor::HistoryGraph));
    EXPECT_EQ(At(p.x, p.y - 1), Role(ValueColor::HistoryGraph));
    EXPECT_EQ(At(p.x, p.y - 3), style.background);
    EXPECT_EQ(At(p.x, p.y + 2), style.background);
    const int x = history.lineLeft + 1;
    EXPECT_EQ(At(x, history.gridY[1]), Role(ValueColor::HistoryGrid));
    EXPECT_EQ(At(x, history.gridY[1] + 1), style.background);
    EXPECT_EQ(At(x, history.averageY), Role(ValueColor::HistoryAverage));
    EXPECT_EQ(At(x, history.averageY - 1), Role(ValueColor::HistoryAverage));
    EXPECT_EQ(At(history.lineLeft - 1, history.averageY), style.background);
}

TEST_F(ValueCellPaint, AClearedHistoryIsAFlatLineOnTheBottom) {
    item.History.fill(-1);
    item.Flags = vfHistory;
    Paint();
    const ValueHistoryPlan history = PlanValueHistory(item, plan.graph);
    const int bottom = plan.graph.bottom - 2;
    for (int i : {0, 5, 10}) {
        EXPECT_EQ(history.points[static_cast<std::size_t>(i)].y, bottom);
        EXPECT_EQ(At(history.points[static_cast<std::size_t>(i)].x, bottom), Role(ValueColor::HistoryGraph)) << i;
    }
}

TEST_F(ValueCellPaint, WithoutARangeOnlyCaptionAndValueAreDrawn) {
    item.Max = item.Min;
    item.Value = 42;
    item.Flags = 0xFF;
    Paint();
    for (int role = 0; role < kValueColorCount; ++role)
        EXPECT_EQ(Count(ColorToQColor(kColors[static_cast<std::size_t>(role)])), 0) << role;
    EXPECT_GT(Count(Qt::black), 0);  // caption and value
}

// A name wider than its cell is shortened with an ellipsis that ends where the frame's
// right corner begins, as the caption starts 8 pixels in from the left one.
TEST_F(ValueCellPaint, ANameTooLongForItsCellEndsInAnEllipsisClearOfTheRightCorner) {
    item.Max = item.Min;  // caption only: nothing else is drawn near the top
    item.Name = "Haal recover verhouding gemiddeld over de sessie";
    const QSize client(120, 60);
    Paint(client);
    const int captionTop = 0;
    const int frameLine = textHeight / 2 - 1;
    int inked = 0;
    for (int y = captionTop; y < frameLine; ++y)
        for (int x = client.width() - 8; x < client.width(); ++x) inked += At(x, y).lightness() < 128;
    EXPECT_EQ(inked, 0) << "the caption runs into the right corner";

    // A name that fits is drawn whole: its last letters are where they always were.
    item.Name = "Rate";
    Paint(client);
    const int width = QFontMetrics(style.font, &image).horizontalAdvance(QStringLiteral("Rate"));
    int lastColumnInk = 0;
    for (int y = 0; y < textHeight; ++y)
        for (int x = 8 + width - 4; x < 8 + width; ++x) lastColumnInk += At(x, y).lightness() < 128;
    EXPECT_GT(lastColumnInk, 0);
}

TEST_F(ValueCellPaint, ACellBelowFiveByFiveIsItsColourOnly) {
    item.Flags = 0xFF;
    Paint(QSize(4, 30));
    EXPECT_EQ(Count(style.background), 4 * 30);
}

TEST_F(ValueCellPaint, ThemedCellsSqueezeThePictureUnderTheCaption) {
    style.useThemes = true;
    item.Flags = vfBar;
    item.Value = 100;
    Paint();
    const ValueRect r = PlanCellFrame(200, 100, textHeight, true).draw;
    // The whole bar becomes the picture: it fills R moved 5 down.
    EXPECT_EQ(At(r.left + 1, r.top + 6), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(r.left + 1, r.bottom + 3), Role(ValueColor::BarLeft));
    EXPECT_EQ(At(r.left - 2, r.top + 20), style.background);
    EXPECT_EQ(At(r.left + 1, r.top + 3), style.background);
}

// ---- Logo ---------------------------------------------------------------------------

class ValueLogoPaint : public ValueCellPaint {
protected:
    // A 4 x 2 logo: blue, with the bottom-left pixel (its background) red.
    ValueLogoPaint() {
        QImage logo(4, 2, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        logo.setPixelColor(0, 1, Qt::red);
        data.SetLogo(LogoFromImage(logo));
    }
    void PaintLogo(const TValueData* source) {
        image = QImage(100, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintLogoCell(painter, image.size(), source, style);
    }
    TValueData data;
};

TEST_F(ValueLogoPaint, FillModeTakesTheLogosBottomLeftColourAroundIt) {
    data.SetLogoMode(TLogoMode::lmFill);
    PaintLogo(&data);
    const ValueRect box = PlanLogoRect(100, 50, 4, 2, TLogoPosition::lpCenter);
    EXPECT_EQ(box, (ValueRect{48, 24, 51, 25}));
    EXPECT_EQ(At(box.left + 1, box.top), QColor(Qt::blue));
    EXPECT_EQ(At(5, 5), QColor(Qt::red));
}

TEST_F(ValueLogoPaint, TheProgramLogoFillsAWideCellWithItsGroundAroundTheBoat) {
    TValueData program;
    UseProgramLogo(program);
    EXPECT_EQ(program.LogoPosition(), TLogoPosition::lpProportional);
    EXPECT_EQ(program.LogoMode(), TLogoMode::lmFill);
    ASSERT_GT(program.Logo().width, 0);
    image = QImage(300, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintLogoCell(painter, image.size(), &program, style);
    painter.end();
    // The logo's plain ground left and right of it, the white hull in the middle, and no
    // "LOGO" in the cell's text colour.
    const QColor ground(14, 52, 96);
    EXPECT_EQ(At(2, 2), ground);
    EXPECT_EQ(At(297, 57), ground);
    EXPECT_GT(Count(QColor(250, 250, 250)), 20);
    EXPECT_EQ(Count(style.background), 0);
    EXPECT_EQ(Count(Qt::black), 0);
}

TEST_F(ValueLogoPaint, TransparentModeLeavesOutTheBackgroundColour) {
    data.SetLogoPosition(TLogoPosition::lpStretch);  // each logo pixel 25 x 25
    data.SetLogoMode(TLogoMode::lmTransparant);
    PaintLogo(&data);
    EXPECT_EQ(At(10, 40), style.background);
    EXPECT_EQ(At(10, 10), QColor(Qt::blue));
    data.SetLogoMode(TLogoMode::lmOpaque);
    PaintLogo(&data);
    EXPECT_EQ(At(10, 40), QColor(Qt::red));
}

TEST_F(ValueLogoPaint, WithoutDataOrLogoTheCellSaysLogo) {
    PaintLogo(nullptr);
    EXPECT_GT(Count(Qt::black), 0);
    EXPECT_EQ(Count(Qt::blue), 0);
    EXPECT_EQ(LogoImage(ValueLogo{3, 3, {1, 2}}).isNull(), true);  // pixels missing
}

// The value and the Max text read at 4.5:1 on what they stand on: the cell's text colour
// where it reads there, else black or white (a dark desktop's pale text on the aqua bar
// of the value options' preview read at about 1.2:1).
TEST_F(ValueCellPaint, TheValueAndMaxTextsTakeAColourThatReadsOnTheirGround) {
    struct Case {
        const char* what;
        QColor text;
        QColor background;
        int flags;
        QColor valueInk;  // expected, on the bar's right part or the cell's ground
        QColor maxInk;    // on the bar's left part or the cell's ground
    };
    const QColor pale(224, 224, 224);
    const QColor dark(43, 43, 43);
    const Case cases[] = {
        {"pale text over the yellow and aqua bar", pale, dark, vfBar | vfMinMax, Qt::black, Qt::black},
        {"pale text on a dark cell without a bar", pale, dark, vfMinMax, pale, pale},
        {"black text over the bar", Qt::black, style.background, vfBar | vfMinMax, Qt::black, Qt::black},
        {"black text on a dark cell without a bar", Qt::black, dark, vfMinMax, Qt::white, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        style.text = c.text;
        style.background = c.background;
        item.Flags = c.flags;
        item.Value = 10;  // the bar's left part under the Max text, its right part under the value
        Paint(QSize(240, 100));
        const ValueRect& g = plan.graph;
        const QColor valueGround = (c.flags & vfBar) != 0 ? Role(ValueColor::BarRight) : c.background;
        const QColor maxGround = (c.flags & vfBar) != 0 ? Role(ValueColor::BarLeft) : c.background;
        EXPECT_GE(ContrastRatio(c.valueInk, valueGround), kReadableContrast);
        EXPECT_GE(ContrastRatio(c.maxInk, maxGround), kReadableContrast);
        auto count = [this](const QRect& r, const QColor& color) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += image.pixelColor(x, y) == color;
            return n;
        };
        const QRect valueBox(g.left + g.width() / 2, g.top, g.width() / 2 - 1, g.height());
        EXPECT_GT(count(valueBox, c.valueInk), 20);
        if (c.valueInk != c.text) {
            EXPECT_EQ(count(valueBox, c.text), 0);
        }
        const QRect maxBox(g.left, g.top, 20, textHeight);
        EXPECT_GT(count(maxBox, c.maxInk), 0);
        if (c.maxInk != c.text) {
            EXPECT_EQ(count(maxBox, c.text), 0);
        }
    }
}

}  // namespace
}  // namespace pelm
