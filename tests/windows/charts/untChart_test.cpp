// The chart window base over a fake registry: captions, the check list and the active
// flag, the data rows, the copies, settings that leave the section's other keys alone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>
#include <memory>
#include <qcustomplot.h>

#include "core/untFiles.h"
#include "platform/inifile.h"
#include "support/answering_columns.h"
#include "support/chart_fake_host.h"
#include "support/test_support.h"
#include "ui/gridmodel.h"
#include "ui/untFileDialog.h"
#include "ui/untSelectColumns.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/untChart.h"

namespace pelm {
namespace {

using test::FakeRegistry;

// The registry holds three trainings with the middle one inactive. FakeRegistry counts change
// notifications, modified trainings and option dialogs, which the tests read back to see what the
// window sent.
class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Add("Morning", true);
        registry.Add("Evening", false);
        registry.Add("Night", true);
        window = std::make_unique<TfrmChart>(nullptr, &registry);
        window->resize(640, 480);
        window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window->FillTrainings(true);
    }
    FakeRegistry registry;
    std::unique_ptr<TfrmChart> window;
};

// In mode 0 the caption is "(current/count)", where the count is Strokes.size() − 1; with a single
// stroke at current 1 it is the name alone, but current 0 still shows "(0/1)". Mode 1 shows "[A]"
// and the stroke count, mode 2 shows "[Int k]" with k = IntervalIndex + 1, and mode 3 gives an
// empty caption.
TEST(ChartTrainingCaption, ShowsTheBrowsingState) {
    struct Case {
        std::uint8_t mode;
        int strokes, current, interval;
        const char* caption;
    };
    const Case cases[] = {
        {0, 1, 1, 0, "Row"},             // the one stroke: the name alone
        {0, 2, 1, 0, "Row (1/2)"},
        {0, 1, 0, 0, "Row (0/1)"},
        {1, 2, 1, 0, "Row [A] (2)"},
        {2, 2, 1, 0, "Row [Int 1]"},
        {2, 2, 1, 4, "Row [Int 5]"},
        {3, 2, 1, 0, ""},
    };
    for (const Case& c : cases) {
        TTraining t;
        t.Header.Title.set("Row");
        t.Header.DisplayMode = c.mode;
        t.Header.CurrentStroke = c.current;
        t.Header.IntervalIndex = c.interval;
        // Index 0 is not a counted stroke, so two strokes need size 3.
        t.Strokes.resize(static_cast<std::size_t>(c.strokes) + 1);
        EXPECT_EQ(ChartTrainingCaption(t, DescribeTitle), c.caption) << int(c.mode) << " " << c.strokes;
    }
}

// Filling sets check boxes from the Active flags without writing back: the change count stays 0.
// The click handler re-reads the flags just as quietly.
TEST_F(ChartWindowTest, FillingMirrorsTheActiveFlagsWithoutAnnouncingAChange) {
    ASSERT_EQ(window->clbTrainings->count(), 3);
    EXPECT_EQ(window->clbTrainings->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(window->clbTrainings->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->SelectedIndex(), 0);
    EXPECT_EQ(registry.changes, 0);
    // A change elsewhere comes back through the click handler, again silently.
    registry.trainings[1].Header.Active = 1;
    window->clbTrainingsClick();
    EXPECT_EQ(window->clbTrainings->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(registry.changes, 0);
}

// setCheckState goes the same way a user's click does: it writes Active, announces one change and
// selects the item, but does not mark the training modified.
TEST_F(ChartWindowTest, CheckingAnItemWritesTheActiveFlagAndRefreshesOnce) {
    window->clbTrainings->item(2)->setCheckState(Qt::Unchecked);  // as the user's click does
    EXPECT_EQ(registry.trainings[2].Header.Active, 0);
    EXPECT_EQ(registry.changes, 1);
    EXPECT_EQ(window->SelectedIndex(), 2);
    EXPECT_EQ(registry.trainings[2].Header.Modified, 0);
    EXPECT_TRUE(registry.modified.empty());
    window->clbTrainings->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(registry.trainings[1].Header.Active, 1);
    EXPECT_EQ(registry.changes, 2);
    // The popup's Active action turns the selected one.
    window->TrainingActiveExecute();
    EXPECT_EQ(registry.trainings[1].Header.Active, 0);
    EXPECT_EQ(window->clbTrainings->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(registry.changes, 3);
}

// The double-click handler opens the options for the selected training, reports it modified and
// announces one change.
TEST_F(ChartWindowTest, ChartOptionsMarkTheTrainingModifiedEvenOnCancel) {
    window->SetSelectedIndex(1);
    window->clbTrainingsDblClick();
    EXPECT_EQ(registry.optionDialogs, 1);
    EXPECT_EQ(registry.modified, std::vector<int>{1});
    EXPECT_EQ(registry.changes, 1);
}

// Qt's double-click arrives as press, release, double-click and release. The buttons held are
// empty on each release, as a real mouse reports them.
TEST_F(ChartWindowTest, DoubleClickingAnItemRunsTheChartOptionsForThatTraining) {
    window->show();
    const QPoint at = window->clbTrainings->visualItemRect(window->clbTrainings->item(2)).center();
    QWidget* viewport = window->clbTrainings->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    EXPECT_EQ(registry.optionDialogs, 1);
    // The dialog received the address of the registry's own training 2, not a copy.
    EXPECT_EQ(registry.optionsTraining, &registry.trainings[2]);
    EXPECT_EQ(registry.modified, std::vector<int>{2});
    EXPECT_EQ(registry.changes, 1);
}

// Row 0 is the header, followed by one caption row for each active training: two active trainings
// give 3 rows.
TEST_F(ChartWindowTest, DataRowsHoldOneCaptionPerActiveTraining) {
    window->FillDataRows();
    const TextGrid& grid = window->DataGrid();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 1), "Morning (1/2)");
    EXPECT_EQ(grid.Cell(0, 2), "Night (1/2)");
    for (TTraining& t : registry.trainings) t.Header.Active = 0;
    window->FillDataRows();
    EXPECT_EQ(window->DataGrid().RowCount(), 2);  // row 1 stays, for the views to blank
}

// processEvents lets the layout settle after show, so the item rectangles reflect the final list
// width.
TEST_F(ChartWindowTest, ListItemsReachTheRightEdgeOfTheVisibleList) {
    // Laid out while the list was wider than the trainings area gives it.
    window->show();
    QApplication::processEvents();
    QListWidget* list = window->clbTrainings;
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        EXPECT_EQ(r.left() + r.width(), list->viewport()->width()) << i;  // the pen sample sits there
    }
}

// TrainingRemoved refills the list from the registry. The window stays open while any training
// remains and closes once there are none.
TEST_F(ChartWindowTest, RemovingTheLastTrainingClosesTheWindow) {
    registry.trainings.pop_back();
    window->show();
    window->TrainingRemoved();
    EXPECT_EQ(window->clbTrainings->count(), 2);
    EXPECT_FALSE(window->Closed);
    registry.trainings.clear();
    window->TrainingRemoved();
    EXPECT_TRUE(window->Closed);
}

// Copy 1 takes the whole grid with the header row and caption column, while copy 2 takes the
// values alone. Cells are separated by tabs and rows end in CR LF. Nothing is copied unless the
// grid has focus.
TEST_F(ChartWindowTest, CopyDataGivesTheGridAsTabSeparatedText) {
    test::RecordingHost host;
    window->FillDataRows();
    window->DataModel()->updateGrid([](TextGrid& grid) {
        grid.SetSize(3, grid.RowCount());
        grid.SetCell(1, 0, "Power");
        grid.SetCell(2, 0, "Rate");
        grid.SetCell(1, 1, "200");
        grid.SetCell(2, 1, "24");
        grid.SetCell(1, 2, "180");
        grid.SetCell(2, 2, "22");
    });
    window->CopyDataExecute(1);
    EXPECT_TRUE(host.clipboard.empty());  // the grid has no focus
    window->sgdData->setFocus();
    window->CopyDataExecute(1);
    window->CopyDataExecute(2);
    ASSERT_EQ(host.clipboard.size(), 2u);
    EXPECT_EQ(host.clipboard[0], "\tPower\tRate\r\nMorning (1/2)\t200\t24\r\nNight (1/2)\t180\t22\r\n");
    EXPECT_EQ(host.clipboard[1], "200\t24\r\n180\t22\r\n");
}

// The save dialog answers with a fixed name.
class AnsweringDialogs : public IFileDialogs {
public:
    // The chart copy only saves, so opening returns no names.
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    // Every argument is recorded so the test can check the title and suffix the window asked with.
    QString getSaveFileName(QWidget*, const QString& title, const QString& proposed, const QString& filter,
                            QString*, const QString& defaultSuffix) override {
        titles << title;
        proposals << proposed;
        filters << filter;
        suffixes << defaultSuffix;
        return answer;
    }
    QString answer;
    QStringList titles, proposals, filters, suffixes;
};

// The clipboard image is the window's size. It has a black frame on the right and bottom edges,
// white inside, and ink in the top-left caption area.
TEST_F(ChartWindowTest, CopyChartGivesAFramedSixteenColourImageOfTheWindow) {
    window->show();
    EXPECT_EQ(window->SelectedIndex(), -1);  // showing selects nothing
    window->SetSelectedIndex(0);
    window->CopyChart(false);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), window->size());
    const int w = image.width();
    const int h = image.height();
    EXPECT_EQ(image.pixelColor(w - 1, h / 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(w / 2, h - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(w - 2, h - 2), QColor(Qt::white));  // the image's white look
    bool captionInk = false;
    for (int x = 2; x < 60 && !captionInk; ++x)
        for (int y = 1; y < 12 && !captionInk; ++y) captionInk = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(captionInk);
    // The window keeps its own look and selection.
    EXPECT_EQ(window->SelectedIndex(), 0);
    EXPECT_FALSE(window->pnlTraining1->isVisible());

    test::TempFolder folder;
    AnsweringDialogs dialogs;
    dialogs.answer = QString::fromStdString(folder.file("chart"));
    SetFileDialogs(&dialogs);
    window->CopyChart(true);
    SetFileDialogs(nullptr);
    EXPECT_EQ(dialogs.titles, QStringList{QStringLiteral("Save chart as file")});
    EXPECT_EQ(dialogs.suffixes, QStringList{QStringLiteral("bmp")});
    QFile file(QString::fromStdString(folder.file("chart.bmp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 54);
    // 54 bytes is the BMP file header plus its info header, and offset 28 is the bit count, so 4
    // means a sixteen-colour file.
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 4);  // bits per pixel
    EXPECT_EQ(QImage(file.fileName()).size(), window->size());
    // The folder of the saved file becomes the registry's last directory.
    EXPECT_EQ(registry.lastDir, folder.path().string());
}

// ---- Settings ---------------------------------------------------------------------------

class ChartSettingsTest : public ChartWindowTest, protected test::ScratchSettings {};

// Left=abc and TrainingsWidth=2x fail to parse and keep −1 and 170, while Top=5 is read. Data=0
// hides the data area, so DataHeight=300 is not read and the height stays 80.
TEST_F(ChartSettingsTest, AHiddenDataAreaReadsNoHeightAndBadNumbersKeepTheirDefaults) {
    window->IniSection = "StrokeData";
    const std::string ini = Write(
        "[StrokeData]\nLeft=abc\nTop=5\nData=0\nDataHeight=300\nTrainings=1\nTrainingsWidth=2x\n");
    window->LoadSettings(ini, wsmDefault);
    EXPECT_FALSE(window->DataVisible);
    EXPECT_EQ(window->DataHeight, 80);
    EXPECT_EQ(window->Bounds.Left, -1);
    EXPECT_EQ(window->Bounds.Top, 5);
    EXPECT_TRUE(window->TrainingsVisible);
    EXPECT_EQ(window->TrainingsWidth, 170);
    EXPECT_FALSE(window->pnlData->isVisibleTo(window.get()));
}

// Saving writes only the window's own keys. Parameter keys, X and the Other section survive.
// DataHeight, present before, is gone after a save while the data area is hidden.
TEST_F(ChartSettingsTest, SavingKeepsTheSectionsOtherKeys) {
    window->IniSection = "StrokeData";
    const std::string ini = Write(
        "[StrokeData]\nParameter0=1 0 200 20\nDataHeight=300\nX=4\nParameter1=0 0 0 0\n\n[Other]\nA=1\n");
    window->DataVisible = false;
    window->SaveSettings(ini);
    IniFile after(ini);
    EXPECT_EQ(after.readString("StrokeData", "Parameter0", ""), "1 0 200 20");
    EXPECT_EQ(after.readString("StrokeData", "Parameter1", ""), "0 0 0 0");
    EXPECT_EQ(after.readString("StrokeData", "X", ""), "4");  // a view's key: the view rewrites it
    EXPECT_EQ(after.readString("Other", "A", ""), "1");
    EXPECT_FALSE(after.valueExists("StrokeData", "DataHeight"));  // not written while hidden
    EXPECT_EQ(after.readString("StrokeData", "Data", ""), "0");
    EXPECT_TRUE(after.valueExists("StrokeData", "TrainingsWidth"));
    EXPECT_EQ(after.readInteger("StrokeData", "Left", 0), window->Bounds.Left);
}

// Without IniSection set, Data=0 is not read, so the data area stays visible. Saving adds no key,
// so the section still lists Data alone.
TEST_F(ChartSettingsTest, NoSectionNameReadsAndWritesNothing) {
    const std::string ini = Write("[StrokeData]\nData=0\n");
    window->LoadSettings(ini, wsmDefault);
    EXPECT_TRUE(window->DataVisible);
    window->SaveSettings(ini);
    EXPECT_EQ(IniFile(ini).readSection("StrokeData"), std::vector<std::string>{"Data"});
}

// ---- Column selection ------------------------------------------------------------------

using test::AnsweringColumns;

// Each test has the Summary section, a four-column grid headed Power, Rate and Split, and the
// answering columns dialog installed. TearDown uninstalls the dialog so later tests do not reach
// it.
class ChartColumnsTest : public ChartSettingsTest {
protected:
    void SetUp() override {
        ChartSettingsTest::SetUp();
        SizeGrid(*window);
        SetSelectColumnsDialog(&dialog);
    }
    void TearDown() override { SetSelectColumnsDialog(nullptr); }
    // A view sizes its grid before it loads its settings.
    static void SizeGrid(TfrmChart& w) {
        w.IniSection = "Summary";
        w.DataModel()->updateGrid([](TextGrid& grid) {
            grid.SetSize(4, grid.RowCount());
            grid.SetCell(1, 0, "Power");
            grid.SetCell(2, 0, "Rate");
            grid.SetCell(3, 0, "Split");
        });
    }
    std::vector<int> Widths(const TfrmChart& w) const { return w.DataGrid().colWidths; }
    AnsweringColumns dialog;
};

// Columns holds widths for columns 1..3, where −1 hides a column; column 0 is always 120. The
// dialog is offered each header, checked unless its width is −1. The answer hides Power, shows
// Rate at the default width of 64 and keeps Split at 70. A second window then loads the same
// widths from the saved file.
TEST_F(ChartColumnsTest, ChosenColumnsPersistInTheColumnsKey) {
    EXPECT_TRUE(window->SelectDataColumns->isEnabled());
    const std::string ini = Write("[Summary]\nColumns=50 -1 70 \nParameter0=1 0 200 20\n");
    window->LoadSettings(ini, wsmDefault);
    ASSERT_EQ(Widths(*window), (std::vector<int>{120, 50, -1, 70}));
    dialog.checks = {false, true, true};
    window->SelectDataColumns->trigger();
    EXPECT_TRUE(dialog.offered.empty());  // the grid has no focus: nothing asked
    window->sgdData->setFocus();
    window->SelectDataColumns->trigger();
    EXPECT_EQ(dialog.offered, (std::vector<ColumnChoice>{{"Power", true}, {"Rate", false}, {"Split", true}}));
    EXPECT_EQ(Widths(*window), (std::vector<int>{120, -1, kDefaultGridColumnWidth, 70}));
    EXPECT_TRUE(window->sgdData->isColumnHidden(1));
    EXPECT_FALSE(window->sgdData->isColumnHidden(2));
    EXPECT_EQ(window->Columns, "-1 64 70 ");
    window->SaveSettings(ini);
    EXPECT_EQ(IniFile(ini).readString("Summary", "Columns", ""), "-1 64 70");  // values are read trimmed
    EXPECT_EQ(IniFile(ini).readString("Summary", "Parameter0", ""), "1 0 200 20");

    FakeRegistry other;
    TfrmChart next(nullptr, &other);
    SizeGrid(next);
    next.LoadSettings(ini, wsmDefault);
    EXPECT_EQ(Widths(next), (std::vector<int>{120, -1, kDefaultGridColumnWidth, 70}));
    EXPECT_TRUE(next.sgdData->isColumnHidden(1));
}

// Cancel still offers all three columns but leaves the default widths 120, 64, 64 and 64.
TEST_F(ChartColumnsTest, CancelLeavesTheColumnsAsTheyWere) {
    window->sgdData->setFocus();
    dialog.ok = false;
    dialog.checks = {false, false, false};
    window->SelectDataColumnsExecute();
    EXPECT_EQ(dialog.offered.size(), 3u);
    EXPECT_EQ(Widths(*window), (std::vector<int>{120, 64, 64, 64}));
}

// Each token is read on its own. abc, 7x, 1.5 and a number too large for an int each leave their
// column at 64, and missing tokens leave the rest at the default.
TEST_F(ChartColumnsTest, ADamagedColumnsValueLeavesThoseColumnsAtTheirDefaults) {
    struct Case {
        const char* stored;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"abc -1 90 ", {120, 64, -1, 90}},
        {"50 7x ", {120, 50, 64, 64}},
        {"1.5 99999999999 -1", {120, 64, 64, -1}},
        {"", {120, 64, 64, 64}},
    };
    for (const Case& c : cases) {
        // A fresh registry and window for each case keep widths from one case out of the next.
        FakeRegistry other;
        TfrmChart w(nullptr, &other);
        SizeGrid(w);
        w.LoadSettings(Write(std::string("[Summary]\nColumns=") + c.stored + "\n"), wsmDefault);
        EXPECT_EQ(Widths(w), c.widths) << c.stored;
    }
}

}  // namespace
}  // namespace pelm
