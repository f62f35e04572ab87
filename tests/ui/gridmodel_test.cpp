#include "ui/gridmodel.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "ui_test_util.h"

namespace pelm {
namespace {

// Three columns, the middle one hidden by its stored width, a header row and two rows.
TextGrid SampleGrid() {
    TextGrid grid;
    grid.SetSize(4, 3, 40);
    grid.colWidths = {30, -1, 50, 0};
    grid.SetCell(0, 0, "#");
    grid.SetCell(1, 0, "Power (W)");
    grid.SetCell(2, 0, "Rate");
    grid.SetCell(0, 1, "   1");
    grid.SetCell(2, 1, "24");
    grid.SetCell(0, 2, "   2");
    return grid;
}

class GridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        model.setGrid(SampleGrid());
        SetupStringGridView(view, model);
        view.resize(300, 200);
        view.show();
        test::ProcessEvents();
    }

    StringGridModel model;
    QTableView view;
};

TEST(StringGridModel, ShowsTheGridsCellsAndMarksTheFixedOnes) {
    StringGridModel model;
    model.setGrid(SampleGrid());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Power (W)"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("24"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QString());
    struct Case {
        int row, col;
        bool fixed;
    };
    for (const Case c : {Case{0, 0, true}, Case{0, 2, true}, Case{2, 0, true}, Case{1, 1, false},
                         Case{2, 3, false}}) {
        const QModelIndex index = model.index(c.row, c.col);
        EXPECT_EQ(model.data(index, StringGridModel::FixedCellRole).toBool(), c.fixed) << c.row << "," << c.col;
        EXPECT_EQ(static_cast<bool>(model.flags(index) & Qt::ItemIsSelectable), !c.fixed);
        EXPECT_FALSE(model.flags(index) & Qt::ItemIsEditable);
    }
    // The current row stays inside the grid.
    model.setCurrentRow(7);
    EXPECT_EQ(model.grid().currentRow, 2);
}

TEST(StringGridModel, ResetsItsViewsWhenTheGridChanges) {
    StringGridModel model;
    model.setGrid(SampleGrid());
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    model.updateGrid([](TextGrid& grid) {
        grid.SetSize(grid.ColCount(), 5);
        grid.SetCell(2, 4, "31");
    });
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(4, 2)).toString(), QStringLiteral("31"));
    EXPECT_EQ(model.grid().colWidths[2], 50);  // widths survive the refill
    model.setGrid(TextGrid{});
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GridRowHeightsForFont, TwiceThePointSizeAndTheHeaderTwoAndAHalfTimesRoundedToEven) {
    struct Case {
        int points, row, header;
    };
    // 9 x 2.5 = 22.5 and 11 x 2.5 = 27.5: exact halves go to the even neighbour.
    for (const Case c : {Case{8, 16, 20}, Case{9, 18, 22}, Case{11, 22, 28}, Case{12, 24, 30}}) {
        const QFont font(QStringLiteral("DejaVu Sans"), c.points);
        ASSERT_EQ(QFontInfo(font).pointSize(), c.points);
        const GridRowHeights heights = GridRowHeightsForFont(font);
        EXPECT_EQ(heights.row, c.row) << c.points;
        EXPECT_EQ(heights.header, c.header) << c.points;
    }
}

TEST_F(GridViewTest, HidesHeadersAndColumnsWithoutWidthAndSizesRowsByTheFont) {
    EXPECT_FALSE(view.horizontalHeader()->isVisible());
    EXPECT_FALSE(view.verticalHeader()->isVisible());
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(1));  // -1
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_TRUE(view.isColumnHidden(3));  // 0 hides too: the clipboard leaves it out as well
    EXPECT_EQ(view.columnWidth(0), 30);
    EXPECT_EQ(view.columnWidth(2), 50);
    EXPECT_EQ(view.rowHeight(0), 22);
    EXPECT_EQ(view.rowHeight(1), 18);

    // A refill (a reset) keeps the layout; a new font changes the row heights.
    model.updateGrid([](TextGrid& grid) { grid.SetSize(grid.ColCount(), 6); });
    test::ProcessEvents();
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(2), 50);
    EXPECT_EQ(view.rowHeight(0), 22);
    EXPECT_EQ(view.rowHeight(5), 18);
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    test::ProcessEvents();
    EXPECT_EQ(view.rowHeight(0), 30);
    EXPECT_EQ(view.rowHeight(1), 24);
}

TEST_F(GridViewTest, ColumnWidthsGoBackIntoTheGridForTheStoredLists) {
    EXPECT_EQ(GetGridColumnWidths(model.grid()), "-1 50 0 ");
    view.setColumnWidth(2, 77);  // as a user dragging the column border
    EXPECT_EQ(model.grid().colWidths[2], 77);
    view.setColumnHidden(2, true);
    view.setColumnHidden(1, false);
    view.setColumnWidth(1, 45);
    ReadColumnWidthsFromView(view, model);
    EXPECT_EQ(GetGridColumnWidths(model.grid()), "45 -1 0 ");

    // And a stored list comes back into the view after the next refill.
    model.updateGrid([](TextGrid& grid) { SetGridColumnWidths(grid, "-1 60 25 "); });
    test::ProcessEvents();
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(view.columnWidth(2), 60);
    EXPECT_EQ(view.columnWidth(3), 25);
    ReadColumnWidthsFromView(view, model);
    EXPECT_EQ(GetGridColumnWidths(model.grid()), "-1 60 25 ");
}

// A header the design width of 40 pixels cuts, in each way a width can come about.
TEST(GridHeaders, AColumnIsAtLeastAsWideAsItsHeaderTextStoredOrNot) {
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const QString header = QStringLiteral("Stroke length (cm)");
    const int needed = GridTextWidth(font, header);
    ASSERT_GT(needed, 100);
    struct Case {
        const char* what;
        std::function<void(TextGrid&)> widths;  // after the window's own 40
        int shown;                              // the column's width in the view and the grid
    };
    const Case cases[] = {
        {"the window's own width grows", [](TextGrid&) {}, needed},
        {"one pixel short grows", [needed](TextGrid& g) { g.colWidths[1] = needed - 1; }, needed},
        {"exactly wide enough stays", [needed](TextGrid& g) { g.colWidths[1] = needed; }, needed},
        {"wider stays", [](TextGrid& g) { g.colWidths[1] = 200; }, 200},
        // A stored list carries no font: one saved at a smaller font must not cut it.
        {"a stored width too narrow grows", [](TextGrid& g) { SetGridColumnWidths(g, "35 "); }, needed},
        {"a stored width one pixel short grows",
         [needed](TextGrid& g) { SetGridColumnWidths(g, std::to_string(needed - 1) + " "); }, needed},
        {"a stored width wide enough stays",
         [needed](TextGrid& g) { SetGridColumnWidths(g, std::to_string(needed) + " "); }, needed},
        {"a wider stored width stays", [](TextGrid& g) { SetGridColumnWidths(g, "200 "); }, 200},
        {"a stored list skipping the column grows it", [](TextGrid& g) { SetGridColumnWidths(g, " 40"); },
         needed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextGrid grid;
        grid.SetSize(3, 3, 40);
        grid.SetCell(1, 0, header.toStdString());
        grid.SetCell(1, 1, "132");
        grid.SetCell(2, 0, "SR");
        c.widths(grid);
        StringGridModel model;
        model.setGrid(grid);
        QTableView view;
        view.setFont(font);
        SetupStringGridView(view, model);
        EXPECT_EQ(view.columnWidth(1), c.shown);
        EXPECT_EQ(model.grid().colWidths[1], c.shown);  // what the stored list will carry
        EXPECT_EQ(view.columnWidth(2), 40);              // its header fits
    }
}

TEST_F(GridViewTest, HeadersStayWholeThroughRefillsNewFontsAndAreLeftToTheUsersHand) {
    model.updateGrid([](TextGrid& grid) { grid.SetCell(2, 0, "Average power (W)"); });
    const int fits = GridTextWidth(view.font(), QStringLiteral("Average power (W)"));
    EXPECT_EQ(view.columnWidth(2), fits);
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    test::ProcessEvents();
    const int bigger = GridTextWidth(view.font(), QStringLiteral("Average power (W)"));
    ASSERT_GT(bigger, fits);
    EXPECT_EQ(view.columnWidth(2), bigger);
    // A user who narrows the column keeps it narrow, also after the next refill.
    view.setColumnWidth(2, 30);
    model.updateGrid([](TextGrid& grid) { grid.SetSize(grid.ColCount(), 5); });
    test::ProcessEvents();
    EXPECT_EQ(view.columnWidth(2), 30);
    EXPECT_TRUE(model.grid().WidthStored(2));
}

// Grids whose first column names each row (the About box) fit that column to every row.
TEST(GridHeaders, AFixedColumnFitsEveryRowAndAHiddenOrKeptColumnStaysAsItIs) {
    StringGridModel model;
    TextGrid grid;
    grid.SetSize(3, 3, 20);
    grid.SetCell(0, 1, "Adwaita icon theme (GNOME)");
    grid.SetCell(0, 2, "Qt");
    grid.SetCell(1, 0, "Long header text");
    grid.SetCell(2, 0, "Long header text");
    model.setGrid(grid);
    QTableView view;
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    view.setModel(&model);
    view.setItemDelegate(new StringGridDelegate(&view));
    view.horizontalHeader()->setMinimumSectionSize(1);
    for (int col = 0; col < 3; ++col) view.setColumnWidth(col, 20);
    view.setColumnHidden(2, true);
    const std::vector<int> set = FitColumnsToHeaders(view, 0, 1, [](int col) { return col == 1; });
    const int fits = GridTextWidth(view.font(), QStringLiteral("Adwaita icon theme (GNOME)"));
    EXPECT_EQ(set, (std::vector<int>{fits, -1, -1}));
    EXPECT_EQ(view.columnWidth(0), fits);
    EXPECT_EQ(view.columnWidth(1), 20);
    EXPECT_TRUE(view.isColumnHidden(2));
}

// A grid of made rows numbered as the training tables number them ("%4d"): the number
// column, 30 pixels wide by the window's choice or a stored list (saved at any font),
// grows to hold the last (largest) number in any desktop font, and only as far; a width
// the user dragged it to stays.
TEST(GridRowNumbers, TheNumberColumnHoldsTheLastRowsNumberInEveryFont) {
    enum class Width { Window, Stored, Dragged };
    struct Case {
        int points;
        int rows;  // data rows after the header row
        Width width;
    };
    const Case cases[] = {{9, 9, Width::Window},     {9, 10, Width::Window},     {9, 1000, Width::Window},
                          {11, 10, Width::Window},   {12, 9, Width::Window},     {12, 10, Width::Window},
                          {12, 1000, Width::Window}, {12, 1000, Width::Stored},  {12, 1000, Width::Dragged}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt, " << c.rows << " rows, width " << static_cast<int>(c.width));
        StringGridModel model;
        QTableView view;
        view.setFont(QFont(QStringLiteral("DejaVu Sans"), c.points));
        SetupStringGridView(view, model);
        const auto fill = [&model, &c] {
            model.updateGrid([&c](TextGrid& grid) {
                grid.SetSize(2, 1, 64);
                grid.colWidths[0] = 30;
                if (c.width == Width::Stored) grid.SetStoredWidth(0, 30);
                grid.SetCell(0, 0, "#");
                grid.SetMadeRows(1, c.rows, [](int col, int row) {
                    return col == 0 ? QString::asprintf("%4d", row).toStdString() : std::string("1");
                });
            });
        };
        fill();
        if (c.width == Width::Dragged) {
            view.setColumnWidth(0, 30);  // as a user dragging the column border
            fill();
        }
        const int last = GridTextWidth(view.font(), QString::asprintf("%4d", c.rows));
        EXPECT_EQ(view.columnWidth(0), c.width == Width::Dragged ? 30 : std::max(30, last));
        EXPECT_EQ(model.grid().colWidths[0], view.columnWidth(0));
        // Each row holds its line: the text starts 2 pixels down.
        EXPECT_GE(view.rowHeight(1), QFontMetrics(view.font()).height() + StringGridDelegate::kTextMargin);
    }
}

// A column's widest text (a value of made rows no fill measures) widens the column in
// every font, over a refill and a font change too, but never a stored width.
TEST(GridWidestText, AColumnHoldsItsWidestTextOverRefillsAndFontChangesUnlessStored) {
    StringGridModel model;
    QTableView view;
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    SetupStringGridView(view, model);
    model.setWidestText(1, QStringLiteral("0000"));
    model.setWidestText(2, QStringLiteral("0000"));
    const auto fill = [&model] {
        model.updateGrid([](TextGrid& grid) {
            grid.SetSize(3, 3, 20);
            grid.colWidths = {20, 20, 20};
            grid.SetStoredWidth(2, 20);
        });
    };
    fill();
    const int nine = GridTextWidth(view.font(), QStringLiteral("0000"));
    EXPECT_EQ(view.columnWidth(1), nine);
    EXPECT_EQ(view.columnWidth(2), 20);
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    const int twelve = GridTextWidth(view.font(), QStringLiteral("0000"));
    ASSERT_GT(twelve, nine);
    EXPECT_EQ(view.columnWidth(1), twelve);
    fill();
    EXPECT_EQ(view.columnWidth(1), twelve);
    EXPECT_EQ(view.columnWidth(2), 20);
    // Taken back: the window's own width again.
    model.setWidestText(1, QString());
    fill();
    EXPECT_EQ(view.columnWidth(1), 20);
}

TEST_F(GridViewTest, TheCurrentRowOfTheViewIsTheRowCopyRowTakes) {
    view.setCurrentIndex(model.index(2, 2));
    EXPECT_EQ(model.grid().currentRow, 2);
    EXPECT_EQ(GridClipboardText(model.grid(), 3), "\t\r\n");
}

// The topmost and leftmost pixel of `ink` colour (within a tolerance) inside rect.
QRect InkBounds(const QImage& image, const QRect& rect, const QColor& ink, int tolerance) {
    QRect bounds;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) <= tolerance && std::abs(c.green() - ink.green()) <= tolerance &&
                std::abs(c.blue() - ink.blue()) <= tolerance)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

TEST_F(GridViewTest, FixedCellsAreBlackOnTheButtonColourAndTextStartsTwoPixelsIn) {
    // A grid coloured as a user may choose it: yellow text on dark blue.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, QColor(255, 255, 0));
    palette.setColor(QPalette::Base, QColor(0, 0, 128));
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    view.setPalette(palette);
    model.updateGrid([](TextGrid& grid) {
        grid.SetCell(0, 1, "M");
        grid.SetCell(2, 1, "M");
    });
    test::ProcessEvents();
    const QImage image = view.viewport()->grab().toImage();

    const QRect fixedCell = view.visualRect(model.index(1, 0));
    const QRect dataCell = view.visualRect(model.index(1, 2));
    EXPECT_EQ(image.pixelColor(fixedCell.right() - 1, fixedCell.bottom() - 1), QColor(200, 200, 200));
    EXPECT_EQ(image.pixelColor(dataCell.right() - 1, dataCell.bottom() - 1), QColor(0, 0, 128));
    EXPECT_TRUE(InkBounds(image, fixedCell, QColor(255, 255, 0), 40).isNull());
    EXPECT_TRUE(InkBounds(image, dataCell, Qt::black, 40).isNull());

    // The glyph sits where text drawn from (left + 2, top + 2) puts it.
    const QFontMetrics metrics(view.font());
    const QRect glyph = metrics.tightBoundingRect(QStringLiteral("M"));
    struct Probe {
        QRect cell;
        QColor ink;
    };
    for (const Probe& p : {Probe{fixedCell, Qt::black}, Probe{dataCell, QColor(255, 255, 0)}}) {
        const QRect ink = InkBounds(image, p.cell, p.ink, 40);
        ASSERT_FALSE(ink.isNull());
        const int expectedLeft = p.cell.left() + StringGridDelegate::kTextMargin + glyph.left();
        const int expectedTop = p.cell.top() + StringGridDelegate::kTextMargin + metrics.ascent() + glyph.top();
        EXPECT_NEAR(ink.left(), expectedLeft, 1);
        EXPECT_NEAR(ink.top(), expectedTop, 1);
    }
}

// A dark desktop's button face: the headers take its light button text, not black.
TEST_F(GridViewTest, FixedCellsAreReadableOnADarkButtonFace) {
    QPalette palette = view.palette();
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Text, QColor(255, 255, 0));
    view.setPalette(palette);
    model.updateGrid([](TextGrid& grid) { grid.SetCell(0, 1, "M"); });
    test::ProcessEvents();
    const QImage image = view.viewport()->grab().toImage();
    const QRect fixedCell = view.visualRect(model.index(1, 0));
    EXPECT_FALSE(InkBounds(image, fixedCell, QColor(0xe8, 0xe8, 0xe8), 40).isNull());
    EXPECT_TRUE(InkBounds(image, fixedCell, Qt::black, 40).isNull());
}

}  // namespace
}  // namespace pelm
