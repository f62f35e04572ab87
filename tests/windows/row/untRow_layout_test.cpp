// The row window's Action page: its layout round trip through a layout file, hostile
// layout files, the area toggles, the popup menus of the charts, and the charts and
// diagnostic pages following a demonstration session.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <qcustomplot.h>

#include <filesystem>
#include <string>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/format.h"
#include "platform/inifile.h"
#include "support/dark_palette.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/window_input.h"
#include "support/xls_peers.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "ui/chartrenderer.h"
#include "windows/row/VideoCap.h"
#include "windows/row/VideoView.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"
#include "windows/values/ValueArea.h"

namespace pelm {
namespace {

using rowtest::RowWindowTest;
using test::PumpUntil;

class RowLayoutWindow : public RowWindowTest {
protected:
    // The main window's four layout actions, as the row window gets them.
    void MakeWithActions() {
        for (QAction*& a : actions) {
            a = new QAction(&owner);
            a->setCheckable(true);
        }
        RowWindowSeams seams;
        seams.LayoutActions = actions;
        Make(std::move(seams));
        row->resize(900, 700);
        Pump();
    }
    void Pump() { test::Pump(5); }
    QAction* Action(int k) { return actions[static_cast<std::size_t>(k)]; }
    // The main window's click: the action toggles, then the row window follows it.
    void Click(int k) {
        Action(k)->toggle();
        row->ApplyLayout(Action(k));
        Pump();
    }
    std::string File(const char* name) { return folder.file(name); }
    QObject owner;
    std::array<QAction*, 4> actions{};
};

TEST_F(RowLayoutWindow, ALayoutWrittenReadAndAppliedIsWrittenAgainAlike) {
    MakeWithActions();
    // A placement the screen holds, so that reading it back keeps it as it is.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    row->setGeometry(screen.left() + 2, screen.top() + 2, std::min(900, screen.width() - 2),
                     std::min(700, screen.height() - 2));
    Pump();
    RowLayout& l = row->LayoutState();
    l.LeftChart = true;
    l.RightChart = true;
    l.RightValues = true;
    l.WidthRightValues = 260;
    l.BottomValues = true;
    l.HeightBottomValues = 180;
    l.LeftReference = false;
    l.LeftPrevious = false;
    l.RightIndex = -2;
    l.RightX = 5;
    l.RightY = 3;
    l.RightZ = -1;
    row->ApplyLayout(nullptr);
    Pump();
    row->SaveLayout(File("a.vrl"));
    const RowLayout chosen = row->LayoutState();  // with the placement it took

    // Everything else, then the file again.
    row->LayoutState() = RowLayout{};
    row->LayoutState().LeftChart = false;
    row->LayoutState().RightIndex = -1;
    row->ApplyLayout(nullptr);
    row->LoadLayout(File("a.vrl"), wsmByFile);
    Pump();
    EXPECT_TRUE(row->LayoutRefused().empty());
    EXPECT_EQ(row->LayoutState(), chosen);
    EXPECT_EQ(row->LayoutState().WidthRightValues, 260);
    ASSERT_NE(row->RightValues, nullptr);
    ASSERT_NE(row->chtRight, nullptr);
    // The applied layout shows: the right area right of the charts, the bottom one below.
    EXPECT_EQ(row->RightValues->width(), 260 - 3);
    EXPECT_EQ(row->BottomValues->height(), 180);
    EXPECT_EQ(row->pnlCharts->width() + 260, row->tshAction->width());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Action(k)->isChecked()) << k;
    row->SaveLayout(File("b.vrl"));
    EXPECT_EQ(test::FileText(File("b.vrl")), test::FileText(File("a.vrl")));
    EXPECT_NE(test::FileText(File("a.vrl")).find("[RowRight]"), std::string::npos);
    EXPECT_NE(test::FileText(File("a.vrl")).find("RightX=5"), std::string::npos);
}

TEST_F(RowLayoutWindow, ALayoutFileOfOnlyVideoChangesTheRightSideAndResetsTheTuning) {
    MakeWithActions();
    row->LayoutState().RightX = 7;
    row->LayoutState().Tuning.Inertia = 100;
    row->LayoutState().ScaleParams = 9;
    row->ApplyLayout(nullptr);
    test::PutText(File("video.vrl"), "[Row]\r\nRightIndex=-3\r\n");
    row->LoadLayout(File("video.vrl"), wsmDefault);
    Pump();
    EXPECT_EQ(row->LayoutState().RightIndex, -3);
    EXPECT_EQ(row->LayoutState().RightX, 7);
    EXPECT_EQ(row->LayoutState().Tuning.Inertia, 8800);
    EXPECT_EQ(row->LayoutState().ScaleParams, 1);
    EXPECT_EQ(row->chtRight, nullptr);
    // The camera view takes the right side and connects at once; this machine has no camera.
    ASSERT_NE(row->vvwVideo, nullptr);
    EXPECT_TRUE(row->vvwVideo->isVisible());
    EXPECT_EQ(row->vvwVideo->BorderWidth(), 20);
    EXPECT_EQ(row->vvwVideo->geometry(), row->pnlRight->rect());
    EXPECT_EQ(row->vvwVideo->Caption(), QStringLiteral("Connecting failed"));
    // Another choice frees the view and its capture.
    test::PutText(File("stroke.vrl"), "[Row]\r\nRightIndex=-2\r\n");
    row->LoadLayout(File("stroke.vrl"), wsmDefault);
    Pump();
    EXPECT_EQ(row->vvwVideo, nullptr);
    EXPECT_FALSE(VideoCaptureActive());
}

TEST_F(RowLayoutWindow, AHostileLayoutFileIsRefusedValueByValueAndSaysSo) {
    MakeWithActions();
    test::PutText(File("bad.vrl"),
                  "[Row]\r\nRightX=99\r\nRightY=-7\r\nRightZ=3\r\nLeftIndex=5\r\nRightIndex=-9\r\nInertia=-200000\r\n"
                  "RightValues=1\r\nWidthRightValues=99999999\r\nLanguageParams=2\r\nCheckParams=" +
                      std::string(200, '1') + "\r\n");
    row->LoadLayout(File("bad.vrl"), wsmByFile);
    Pump();
    const RowLayout& l = row->LayoutState();
    EXPECT_EQ(l.RightX, 0);
    EXPECT_EQ(l.RightY, 1);
    EXPECT_EQ(l.RightZ, 3);  // the one good value is taken
    EXPECT_EQ(l.LeftIndex, 0);
    EXPECT_EQ(l.RightIndex, -2);
    EXPECT_EQ(l.Tuning.Inertia, 8800);
    EXPECT_EQ(l.WidthRightValues, 300);
    EXPECT_EQ(l.LanguageParams, 0);
    EXPECT_TRUE(l.RightValues);
    EXPECT_EQ(row->LayoutRefused().size(), 8u);
    const QString log = row->memLog->toPlainText();
    for (const char* key : {"RightX", "RightY", "LeftIndex", "RightIndex", "Inertia", "WidthRightValues",
                            "LanguageParams", "CheckParams"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(key))) << key;
    ASSERT_NE(row->chtRight, nullptr);
    EXPECT_EQ(row->RightRenderer()->model().bottom.title, "X  " + GetStrokeParamLongCaption(0));
}

TEST_F(RowLayoutWindow, ALayoutFilesPlacementOneLineHighOffTheScreenOpensReadableOnItAndIsSavedSo) {
    MakeWithActions();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    test::PutText(File("hostile.vrl"), "[Row]\r\nLeft=-5000\r\nTop=99999\r\nWidth=600\r\nHeight=1\r\n");
    row->LoadLayout(File("hostile.vrl"), wsmByFile);
    Pump();
    const QRect placed = row->geometry();
    EXPECT_GE(placed.height(), 120);  // or the window's own least height
    EXPECT_EQ(placed.width(), std::min(600, screen.width()));
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    row->SaveLayout(File("again.vrl"));
    const IniFile saved(File("again.vrl"));
    EXPECT_EQ(saved.readInteger("Row", "Height", 0), placed.height());
    EXPECT_EQ(saved.readInteger("Row", "Top", 0), placed.y());
    EXPECT_EQ(saved.readInteger("Row", "Left", 0), placed.x());
}

TEST_F(RowLayoutWindow, TheMainWindowsAreaActionsShowAndHideTheAreasAndChartsAndFollowALoad) {
    MakeWithActions();
    row->LoadLayout(File("none.vrl"), wsmDefault);
    Pump();
    // The defaults: both charts and the bottom values.
    EXPECT_TRUE(Action(0)->isChecked());
    EXPECT_TRUE(Action(1)->isChecked());
    EXPECT_FALSE(Action(2)->isChecked());
    EXPECT_TRUE(Action(3)->isChecked());
    EXPECT_EQ(row->RightValues, nullptr);
    ASSERT_NE(row->BottomValues, nullptr);
    ASSERT_NE(row->chtLeft, nullptr);

    Click(2);
    ASSERT_NE(row->RightValues, nullptr);
    EXPECT_TRUE(row->LayoutState().RightValues);
    EXPECT_TRUE(row->splRight->isVisible());
    EXPECT_GE(row->RightValues->geometry().left(), row->pnlCharts->geometry().right());
    Click(0);
    EXPECT_EQ(row->chtLeft, nullptr);
    EXPECT_FALSE(row->pnlLeft->isVisible());
    Click(1);
    // No chart: the right area fills the upper part, the bottom area stays below it.
    EXPECT_FALSE(row->pnlCharts->isVisible());
    EXPECT_EQ(row->RightValues->geometry().left(), 0);
    Click(2);
    Click(3);
    EXPECT_EQ(row->RightValues, nullptr);
    EXPECT_EQ(row->BottomValues, nullptr);

    // Hiding the right area keeps its older width in the file.
    row->LayoutState().WidthRightValues = 250;
    row->SaveLayout(File("hidden.vrl"));
    const IniFile ini(File("hidden.vrl"));
    EXPECT_FALSE(ini.valueExists("Row", "WidthRightValues"));
    test::PutText(File("shown.vrl"), "[Row]\r\nRightValues=1\r\nWidthRightValues=260\r\n");
    row->LoadLayout(File("shown.vrl"), wsmDefault);
    row->LayoutState().RightValues = false;
    row->SaveLayout(File("shown.vrl"));
    EXPECT_EQ(IniFile(File("shown.vrl")).readInteger("Row", "WidthRightValues", 0), 260);
}

TEST_F(RowLayoutWindow, SplitterDragsStayInsideTheirLimits) {
    MakeWithActions();
    Click(2);
    const int high = row->width() - 225;
    EXPECT_TRUE(row->SetRightValuesWidth(200));
    EXPECT_EQ(row->LayoutState().WidthRightValues, 200);
    EXPECT_FALSE(row->SetRightValuesWidth(139));
    EXPECT_EQ(row->LayoutState().WidthRightValues, 140);
    EXPECT_TRUE(row->SetRightValuesWidth(high));
    EXPECT_FALSE(row->SetRightValuesWidth(high + 1));
    EXPECT_EQ(row->LayoutState().WidthRightValues, high);
    EXPECT_FALSE(row->SetBottomValuesHeight(99));
    EXPECT_EQ(row->LayoutState().HeightBottomValues, 100);
    EXPECT_EQ(row->BottomValues->height(), 100);
}

TEST_F(RowLayoutWindow, ChoosingAnAxisSwitchesTheRightSideFromVideoToTheStrokeChart) {
    MakeWithActions();
    for (QAction* a : row->popRight->actions()) {
        if (a->text() != QStringLiteral("&Video")) continue;
        EXPECT_FALSE(a->statusTip().contains(QStringLiteral("not shown"))) << "the view is shown";
        a->trigger();
    }
    EXPECT_EQ(row->LayoutState().RightIndex, -3);
    EXPECT_NE(row->vvwVideo, nullptr);
    QMenu* y = nullptr;
    for (QAction* a : row->popRight->actions())
        if (a->text() == QStringLiteral("&Y-Axis")) y = a->menu();
    ASSERT_NE(y, nullptr);
    ASSERT_GE(y->actions().size(), 3);
    EXPECT_EQ(y->actions()[0]->text(), QStringLiteral("Empty"));
    y->actions()[2]->trigger();
    EXPECT_EQ(row->LayoutState().RightIndex, -2);
    EXPECT_EQ(row->LayoutState().RightY, y->actions()[2]->data().toInt());
    EXPECT_EQ(row->vvwVideo, nullptr);
    ASSERT_NE(row->chtRight, nullptr);

    // The left menu: Empty frees the force chart, Previous curve brings it back.
    for (QAction* a : row->popLeft->actions())
        if (a->text() == QStringLiteral("&Empty")) a->trigger();
    EXPECT_EQ(row->LayoutState().LeftIndex, -1);
    EXPECT_EQ(row->chtLeft, nullptr);
    for (QAction* a : row->popLeft->actions())
        if (a->text() == QStringLiteral("&Previous curve")) a->trigger();
    EXPECT_EQ(row->LayoutState().LeftIndex, 0);
    EXPECT_NE(row->chtLeft, nullptr);
}

// The plots keep every mouse event to themselves: each offers its side's menu itself.
TEST_F(RowLayoutWindow, ARightClickOnEitherChartOpensItsMenuAndAClickedItemActs) {
    MakeWithActions();
    ASSERT_NE(row->chtLeft, nullptr);
    ASSERT_NE(row->chtRight, nullptr);
    struct Case {
        const char* what;
        QWidget* chart;
        QMenu* menu;
        const char* item;
    };
    const Case cases[] = {
        {"force chart", row->chtLeft, row->popLeft, "&Reference curve"},
        {"stroke chart", row->chtRight, row->popRight, "&Video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WindowClick(c.chart, Qt::RightButton, c.chart->rect().center());
        ASSERT_TRUE(PumpUntil([&] { return c.menu->isVisible(); }, 5000));
        QAction* item = nullptr;
        for (QAction* a : c.menu->actions())
            if (a->text() == QString::fromLatin1(c.item)) item = a;
        ASSERT_NE(item, nullptr);
        test::WindowClick(c.menu, Qt::LeftButton, c.menu->actionGeometry(item).center());
        ASSERT_TRUE(PumpUntil([&] { return !c.menu->isVisible(); }, 5000));
    }
    EXPECT_FALSE(row->LayoutState().LeftReference);
    EXPECT_EQ(row->LayoutState().RightIndex, -3);
    EXPECT_NE(row->vvwVideo, nullptr);
    EXPECT_EQ(row->chtRight, nullptr);
}

// Their axes are fixed: neither a click that moved a little nor a long drag zooms them.
TEST_F(RowLayoutWindow, DragsOnTheChartsLeaveTheirAxesAlone) {
    MakeWithActions();
    for (QCustomPlot* chart : {row->chtLeft, row->chtRight}) {
        ASSERT_NE(chart, nullptr);
        SCOPED_TRACE(chart->objectName().toStdString());
        const QCPRange x = chart->xAxis->range();
        const QCPRange y = chart->yAxis->range();
        for (int d : {3, 60}) {
            const QPoint from = chart->axisRect()->rect().center();
            test::WindowDrag(chart, Qt::LeftButton, from, from + QPoint(d, d));
            Pump();
            EXPECT_EQ(chart->xAxis->range(), x) << d;
            EXPECT_EQ(chart->yAxis->range(), y) << d;
        }
    }
}

TEST_F(RowLayoutWindow, TheChartsAndDiagnosticPagesFollowADemonstrationSession) {
    MakeWithActions();
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 8; }));
    ASSERT_NE(row->chtRight, nullptr);
    const ChartModel& right = row->RightRenderer()->model();
    ASSERT_FALSE(right.series.empty());
    // What the live chart shows is what a fresh build of the record gives.
    ChartModel fresh;
    fresh.bottom = ChartAxis{};
    StrokeChartOptions o;
    o.xParam = 0;
    o.leftParam = 1;
    o.rightParam = 12;
    o.showRight = true;
    o.live = true;
    BuildStrokeChart(fresh, Record(), o);
    EXPECT_EQ(right.series.size(), fresh.series.size());
    EXPECT_EQ(right.series[0].points, fresh.series[0].points);
    EXPECT_EQ(right.bottom.title, "X  " + GetStrokeParamLongCaption(0));
    // The force chart: the drive's curve in the session colour.
    const ChartModel& left = row->LeftRenderer()->model();
    ASSERT_GE(left.series.size(), 2u);
    EXPECT_FALSE(left.series[1].points.empty());
    const TColor colour = Record().Header.Color;
    EXPECT_EQ(left.series[1].color, colour);
    EXPECT_EQ(left.bottom.title, "Strokelength (cm)");
    // The raw samples fill the Data grid, one row each (shown when its page is).
    const int rowed = row->Logic().RawIndex();
    EXPECT_GE(row->RawGrid()->Count(), rowed);
    EXPECT_GT(row->RawGrid()->Count(), 0);
    EXPECT_EQ(row->RawGrid()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("HeartCorrected"));
    EXPECT_EQ(row->pgcRow->widget(1), row->tshData);
    const std::string xls = File("data.xls");
    ASSERT_TRUE(row->SaveDataGrid(xls));
    EXPECT_EQ(test::FileBytes(xls).at(0), 0xD0);  // a compound file
}

// The demonstration rowed well above the power axis' catalogue range (its strokes given
// 590 to 680 W on their way into the window): the live stroke chart's power axis rises
// with them, its top above every stroke it shows.
TEST_F(RowLayoutWindow, TheLiveStrokeChartsPowerAxisRisesAboveTheStrokesItShows) {
    MakeWithActions();
    ConnectAndRun();
    TDVInterface* dv = Device();
    ASSERT_NE(dv, nullptr);
    auto inner = dv->OnStrokeData;
    dv->OnStrokeData = [inner](TInterface& sender, const TVtgStrokeData& data) {
        TVtgStrokeData harder = data;
        harder.Power = 590.0f + static_cast<float>((data.StrokeNumber * 37) % 91);
        inner(sender, harder);
    };
    for (int strokes : {3, 6, 12, 20}) {
        ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= strokes; }));
        Pump();
        ASSERT_NE(row->chtRight, nullptr);
        const ChartModel& right = row->RightRenderer()->model();
        ASSERT_FALSE(right.series.empty());
        double highest = 0.0;
        std::string shown;
        for (const ChartPoint& p : right.series[0].points) {
            highest = std::max(highest, p.y);
            shown += " " + std::to_string(static_cast<int>(p.y));
        }
        const QCPRange axis = row->chtRight->yAxis->range();
        SCOPED_TRACE(std::to_string(strokes) + " strokes:" + shown);
        EXPECT_GT(highest, 300.0);
        EXPECT_GE(axis.upper, highest) << "axis " << axis.lower << ".." << axis.upper;
    }
}

// The Data page's "Save..." writes the workbook under the name the dialog gave, byte for
// byte, whatever the name's encoding.
class SaveDataDialog : public IFileDialogs {
public:
    explicit SaveDataDialog(std::string name) : name_(std::move(name)) { SetFileDialogs(this); }
    ~SaveDataDialog() override { SetFileDialogs(nullptr); }
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return FileNameToQString(name_);
    }

private:
    std::string name_;
};

TEST_F(RowLayoutWindow, TheDataPageSavesItsWorkbookUnderTheNameChosenWhateverItsBytes) {
    MakeWithActions();
    row->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row));
    row->RawGrid()->SetSample(1, 0.5, 71, 70, "+", "drive");
    // A click on the status bar turns to the next page, until the Data page shows.
    for (int i = 0; i < 6 && row->pgcRow->currentWidget() != row->tshData; ++i) {
        test::WindowClick(row->StatusBar, Qt::LeftButton, row->StatusBar->rect().center());
        Pump();
    }
    ASSERT_EQ(row->pgcRow->currentWidget(), row->tshData);
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"plain", "data.xls"},
        {"Cyrillic", "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.xls"},
        {"a byte that is not UTF-8", "donn\xe9" "es.xls"},
        {"in a folder whose name is not UTF-8", "h\xf6me/data.xls"},
    };
    std::filesystem::create_directories(File("h\xf6me"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xls = File(c.name.c_str());
        const SaveDataDialog dialog(xls);
        test::WindowClick(row->btnSave, Qt::LeftButton, row->btnSave->rect().center());
        Pump();
        ASSERT_TRUE(std::filesystem::is_regular_file(xls));
        EXPECT_EQ(test::FileBytes(xls).at(0), 0xD0);  // a compound file
    }
}

// On a dark desktop the force and stroke charts stand on the window's colour and write
// their scales and titles in its light text, as the rest of the window does (they kept
// a white ground under the palette's white labels).
TEST_F(RowLayoutWindow, OnADarkPaletteTheChartsScalesReadOnTheWindowsColour) {
    const test::DarkPalette dark;
    MakeWithActions();
    // As the main window hands it its default appearance.
    row->UpdateAppearance(row->font(), clWindowText, clBtnFace, clWindow);
    ConnectAndRun();
    ASSERT_TRUE(PumpUntil([&] { return row->Logic().LastStroke() >= 3; }));
    ASSERT_NE(row->chtLeft, nullptr);
    ASSERT_NE(row->chtRight, nullptr);
    const ChartColors expected = MakeChartColors(test::DarkPalette::Text(), test::DarkPalette::Window());
    for (QtChartRenderer* chart : {row->LeftRenderer(), row->RightRenderer()}) {
        EXPECT_EQ(chart->Colors(), expected);
        const QImage image = chart->plot()->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, 1), expected.ground);
        // The tick labels and titles of two axes at least.
        EXPECT_GT(test::CountNear(image, expected.text, 40), 200);
    }
}

// The Data page's "Save...": the headings as texts, every cell that reads as a number
// under the program's decimal separator as a number, the rest as texts, all in cell
// format 1.
TEST_F(RowLayoutWindow, TheDataGridIsSavedAsAWorkbookOfNumbersAndTextsInCellFormatOne) {
    const auto python = test::PythonWithXlrd();
    if (!python) GTEST_SKIP() << "python3-xlrd is not installed";
    MakeWithActions();
    RowRawGrid& grid = *row->RawGrid();
    grid.SetSample(1, 0.0123456, 71, 70, "++-", "drive 2");
    grid.SetForce(1, 245.34);
    grid.SetSample(3, 0.0, -4, 0, "", "");  // row 2 between keeps its defaults
    const FormatSettings before = CurrentFormatSettings();
    for (const char* separator : {".", ","}) {
        SCOPED_TRACE(separator);
        FormatSettings separated = before;
        separated.DecimalSeparator = separator;
        SetCurrentFormatSettings(separated);
        const std::string xls = File("data.xls");
        const bool saved = row->SaveDataGrid(xls);
        SetCurrentFormatSettings(before);
        ASSERT_TRUE(saved);
        std::vector<test::XlsCell> cells;
        for (int c = 0; c < RowRawGrid::ColumnCount; ++c) cells.push_back(test::TextCell(0, c, RowRawGrid::Headings[c]));
        const std::vector<test::XlsCell> rows = {
            test::NumberCell(1, 0, 1), test::NumberCell(1, 1, 0.0123456), test::NumberCell(1, 2, 71),
            test::NumberCell(1, 3, 70), test::NumberCell(1, 4, 245.3), test::TextCell(1, 5, "++-"),
            test::TextCell(1, 6, "drive 2"), test::NumberCell(2, 0, 2), test::NumberCell(2, 1, 0),
            test::NumberCell(2, 2, 0), test::NumberCell(2, 3, 0), test::NumberCell(3, 0, 3),
            test::NumberCell(3, 1, 0), test::NumberCell(3, 2, -4), test::NumberCell(3, 3, 0),
        };
        cells.insert(cells.end(), rows.begin(), rows.end());
        EXPECT_EQ(test::XlrdCheck(*python, xls, cells, folder, 1), "OK");
    }
}

// Closing, the row window keeps its layout and value areas in the user's settings file;
// where that cannot be written, nowhere: never in a settings file an older version left
// beside the program, whoever runs it.
TEST_F(RowLayoutWindow, WithNoWritableSettingsFileClosingWritesNothingBesideTheProgram) {
    const std::filesystem::path program = folder.path() / "prog";
    std::filesystem::create_directories(program);
    test::PutText(program / "pelm.ini", "[Row]\r\nCheckParams=011\r\n");
    test::PutText(folder.path() / "Documents", "a file where the documents folder should be");
    struct ProgramAt {
        explicit ProgramAt(const std::filesystem::path& file) { SetAppFileName(file.string()); }
        ~ProgramAt() { SetAppFileName(""); }
    } programAt(program / "pelm");
    const std::vector<std::string> before = test::FolderSnapshot(program);
    MakeWithActions();
    EXPECT_TRUE(row->close());
    Pump();
    EXPECT_EQ(test::FolderSnapshot(program), before);
}

}  // namespace
}  // namespace pelm
