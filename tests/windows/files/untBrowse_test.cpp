// The browse window and its list on the offscreen platform: settings, the information
// panel and preview, opening files, the list's sorting by column click and its keys.
#include "windows/files/untBrowse.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <qcustomplot.h>

#include "core/untSave.h"
#include "platform/inifile.h"
#include "support/accessible_toggle.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/qt_wait.h"
#include "support/text_fit.h"
#include "ui/chartrenderer.h"
#include "ui/filenames.h"

namespace pelm {
namespace {

// The press and the release go to this widget itself through QApplication::sendEvent, so its key
// handlers have run by the time the call returns, whichever widget holds the focus.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

namespace fs = std::filesystem;

// Records each file name it is asked to open, in order, and reports every open as a success. It
// also counts the progress calls, so a test can see that a file was read.
class FakeBrowseHost : public IBrowseHost {
public:
    bool OpenTrainingFile(const std::string& fileName) override {
        opened.push_back(fileName);
        return true;
    }
    // The preview test only checks that the count is above zero after a training is chosen, not
    // how many calls there were.
    void ReadProgress(double) override { ++progress; }
    TColor DialogColor() const override { return 0x00C0C0C0; }
    std::vector<std::string> opened;
    int progress = 0;
};

// Each test starts from this folder: data/ with the sub-folder sub, two trainings and one text
// file, an empty pelm.ini, and a window already shown at 802x542. No test here gets settings
// loaded for it; each calls LoadSettings itself. The members are destroyed in reverse order, so
// the window goes before the host, the messages and the folder it was made with.
class BrowseWindow : public ::testing::Test {
protected:
    // The results of mkdir are not checked here; the listing assertions in the tests would show a
    // missing folder.
    BrowseWindow() {
        ::mkdir(folder.file("data").c_str(), 0700);
        ::mkdir(folder.file("data/sub").c_str(), 0700);
        // Only row.vtg's path is kept. Later tests choose it, open it and compare it with what the
        // host received; older.vtg only has to be listed.
        training = Save("data/row.vtg", "Evening row", 6);
        Save("data/older.vtg", "Older row", 3);
        test::PutText(folder.file("data/notes.txt"), "text");
        ini = folder.file("pelm.ini");
        test::PutText(ini, "");
        window = std::make_unique<TfrmBrowse>(nullptr, host);
        window->resize(802, 542);
        window->show();
    }
    // Writes a training to the fixture's folder and returns its full path. Strokes gets one entry
    // more than strokes, and Curves the same size, so six strokes give seven entries (the preview
    // test expects 7). Stroke i has power 150+i and stroke rate 24+i, so each file holds data that
    // can be plotted.
    std::string Save(const std::string& name, const char* title, int strokes) {
        TTraining t;
        InitTraining(t);
        t.Header.Title.set(title);
        // Numbered from 1; index 0 is no stroke.
        t.Strokes.resize(static_cast<std::size_t>(strokes) + 1);
        t.Curves.resize(t.Strokes.size());
        for (int i = 1; i <= strokes; ++i) {
            t.Strokes[static_cast<std::size_t>(i)].StrokeNumber = static_cast<std::uint16_t>(i);
            TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
            s.Power = static_cast<float>(150 + i);
            s.StrokeRate = static_cast<float>(24 + i);
        }
        const std::string path = folder.file(name);
        // EXPECT rather than ASSERT: gtest's ASSERT macros can only stand in functions that return
        // void, and this one returns the path.
        EXPECT_TRUE(SaveTrainingAs(path, t, ContentTraining));
        return path;
    }
    // Replaces the whole settings file with one [Browse] section. Each call drops any key the
    // previous call wrote.
    void Settings(const std::string& text) { test::PutText(ini, "[Browse]\r\n" + text); }
    // The names in the model's row order, which is the order the list shows.
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        for (const FileListRow& row : window->lvwFiles->Model()->Rows()) names.push_back(row.name);
        return names;
    }

    test::TempFolder folder;
    test::RecordingHost messages;
    FakeBrowseHost host;
    std::string training;
    std::string ini;
    std::unique_ptr<TfrmBrowse> window;
};

// The Directory= key names data/sub, but the folder passed to LoadSettings is data/, and that one
// is used. The list's directory always ends in "/".
TEST_F(BrowseWindow, TheFolderArgumentWinsAndTheFilterListsItsFiles) {
    Settings("Directory=" + folder.file("data/sub") + "\r\nFilter=3\r\n");
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    EXPECT_EQ(window->lvwFiles->Directory(), folder.file("data") + "/");
    EXPECT_EQ(window->fcbFilter->currentText().toStdString(), "Training files (*.vtg)");
    // The folder sub is listed ahead of the files even though the filter is *.vtg. It is also
    // counted: the three entries give "3 file(s) found".
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"sub", "older.vtg", "row.vtg"}));
    EXPECT_EQ(window->windowTitle(), QString::fromStdString("Browse : " + folder.file("data") + "/"));
    EXPECT_EQ(window->lblFolderinfo->text(), QStringLiteral("3 file(s) found"));
    EXPECT_EQ(window->lblSelection->text(), QStringLiteral("0 file(s) selected"));
    EXPECT_FALSE(window->btnOpen->isEnabled());
    // The tree and the combo follow.
    ASSERT_NE(window->tvwFolders->currentItem(), nullptr);
    EXPECT_EQ(window->tvwFolders->currentItem()->text(0), QStringLiteral("data"));
    EXPECT_EQ(window->cmbPath->currentText().toStdString(), folder.file("data") + "/");

    // The stored folder when none is given; "All files" lists the text file too.
    Settings("Directory=" + folder.file("data") + "\r\nFilter=10\r\n");
    // A second window that is never shown, given an empty folder argument, so it takes the stored
    // Directory=. Four rows: sub, both trainings and notes.txt.
    TfrmBrowse second(nullptr, host);
    second.LoadSettings(ini, wsmDefault, "");
    EXPECT_EQ(second.lvwFiles->Directory(), folder.file("data") + "/");
    EXPECT_EQ(second.lvwFiles->Model()->rowCount(), 4);
    // The default filter is the combined entry: the training files show, the text file not.
    // A stored index stays the user's choice.
    test::PutText(ini, "");
    // With an empty settings file, index 9 is the filter chosen.
    TfrmBrowse third(nullptr, host);
    third.LoadSettings(ini, wsmDefault, folder.file("data"));
    EXPECT_EQ(third.fcbFilter->currentIndex(), 9);
    EXPECT_NE(third.fcbFilter->currentText().indexOf(QStringLiteral("compatible files")), -1);
    std::vector<std::string> names;
    for (const FileListRow& row : third.lvwFiles->Model()->Rows()) names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"sub", "older.vtg", "row.vtg"}));
    // LoadSettings is called a second time on the same window. Index 6 of the filter list sets the
    // mask to *.MKS.
    Settings("Filter=6\r\n");
    third.LoadSettings(ini, wsmDefault, folder.file("data"));
    EXPECT_EQ(third.lvwFiles->Mask(), QStringLiteral("*.MKS"));
}

// Fileinfo=0 wins over Preview=1: the panel stays hidden and the preview box is left unchecked.
TEST_F(BrowseWindow, FileinfoOffKeepsThePanelHiddenAndThePreviewOff) {
    Settings("Fileinfo=0\r\nPreview=1\r\n");
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    EXPECT_TRUE(window->pnlFileinfo->isHidden());
    EXPECT_FALSE(window->cbxPreview->isChecked());
    EXPECT_EQ(window->btbFileInfo->toolTip(), QStringLiteral("Show fileinfo"));

    Settings("Fileinfo=1\r\nPreview=1\r\n");
    // The window is widened before settings are read again, so the preview panel has room. A panel
    // under 100 pixels switches the preview off (see the narrow-panel test).
    window->resize(1100, 542);
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    // Lets the layout settle before the panel's visibility is read.
    QApplication::processEvents();
    EXPECT_FALSE(window->pnlFileinfo->isHidden());
    EXPECT_TRUE(window->cbxPreview->isChecked());
    EXPECT_EQ(window->btbFileInfo->toolTip(), QStringLiteral("Hide fileinfo"));
}

// Twelve widths are given for 22 columns. Columns 5 to 7 read back 0 whatever was written for
// them. The "x" at column 10 leaves that column's width as it was before, and the columns not
// given keep their own widths.
TEST_F(BrowseWindow, ColumnsRoundTripWithTheHiddenColumnsZero) {
    Settings("Columns=200 60 90 120 30 77 88 99 101 102 x 104 \r\n");
    // Read before LoadSettings, so the comparison shows that the "x" changed nothing.
    const int before = window->lvwFiles->ColumnWidths()[10];
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    const std::vector<int> widths = window->lvwFiles->ColumnWidths();
    ASSERT_EQ(widths.size(), 22u);
    EXPECT_EQ(widths[0], 200);
    EXPECT_EQ(widths[4], 30);
    EXPECT_EQ(widths[5], 0);
    EXPECT_EQ(widths[6], 0);
    EXPECT_EQ(widths[7], 0);
    EXPECT_EQ(widths[8], 101);
    EXPECT_EQ(widths[10], before);  // not a number: the width stays
    EXPECT_EQ(widths[11], 104);
    window->SaveSettings(ini);
    IniFile file;
    ASSERT_TRUE(file.load(ini));
    const std::string saved = file.readString("Browse", "Columns", "");
    // rfind(prefix, 0) returns 0 only when saved begins with the prefix. The prefix shows 77, 88
    // and 99 written back as 0.
    EXPECT_EQ(saved.rfind("200 60 90 120 30 0 0 0 101 102 " + std::to_string(before) + " 104 ", 0), 0u) << saved;
    // SkipEmptyParts ignores the trailing blank, so the count is the number of widths saved: one
    // for each of the 22 columns.
    EXPECT_EQ(QString::fromStdString(saved).split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 22);
    EXPECT_EQ(file.readString("Browse", "Directory", ""), folder.file("data") + "/");
    // No View= was in the settings, so the 3 saved here is the view the window had without one.
    EXPECT_EQ(file.readInteger("Browse", "View", -1), 3);
}

// The preview path: a training is chosen, and the panel shows its header and a chart with two
// series drawn from its strokes.
TEST_F(BrowseWindow, SelectingATrainingWithPreviewShowsItsHeaderAndTwoSeries) {
    Settings("Fileinfo=1\r\nPreview=1\r\nFilter=3\r\n");
    window->resize(1100, 542);
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    QApplication::processEvents();
    ASSERT_TRUE(window->cbxPreview->isEnabled());
    ASSERT_TRUE(window->lvwFiles->SelectPath(training));
    // The item-change handler is called directly after SelectPath, so the panel is filled without
    // a click.
    window->lvwFiles->OnItemChange(training);
    EXPECT_EQ(window->lblTitle->text(), QStringLiteral("Evening row"));
    EXPECT_TRUE(window->lblTType->text().endsWith(QStringLiteral(" (VTG)")));
    EXPECT_EQ(window->lblNote->text(), QStringLiteral("-"));
    // Seven entries: the six saved strokes plus the unused index 0.
    EXPECT_EQ(window->PreviewTraining().Strokes.size(), 7u);
    EXPECT_GT(host.progress, 0);
    // Without a panel wider than 150 pixels the series count below would say nothing.
    ASSERT_GT(window->pnlPreview->width(), 150);
    EXPECT_EQ(window->PreviewRenderer().model().series.size(), 2u);
    EXPECT_EQ(window->lblSelection->text(), QStringLiteral("1 file(s) selected"));
    EXPECT_TRUE(window->btnOpen->isEnabled());

    // A text file shows "-" everywhere and no preview.
    window->UpdateFileInfo(folder.file("data/notes.txt"));
    for (QLabel* label : {window->lblTFile, window->lblTitle, window->lblTSize, window->lblOType})
        EXPECT_EQ(label->text(), QStringLiteral("-"));
    EXPECT_TRUE(window->PreviewRenderer().model().series.empty());

    // Preview off: the header only.
    window->cbxPreview->click();
    window->UpdateFileInfo(training);
    EXPECT_EQ(window->lblTitle->text(), QStringLiteral("Evening row"));
    EXPECT_LE(window->PreviewTraining().Strokes.size(), 1u);
    EXPECT_FALSE(window->Chart->isVisible());
}

// Header.FileName is given the full path. The label must show the name on disk, converted by
// FileNameToQString, not that stored copy. This is checked both with and without the preview.
TEST_F(BrowseWindow, TheInformationPanelNamesATrainingByItsOwnFileNameNotTheHeadersCopy) {
    struct Case {
        const char* what;
        std::string name;
        bool preview;
    };
    const Case cases[] = {
        {"a Cyrillic name, previewed", "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", true},
        {"a Cyrillic name, header only", "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", false},
        {"a name that is not UTF-8, previewed", "caf\xe9.vtg", true},
        {"a name that is not UTF-8, header only", "caf\xe9.vtg", false},
    };
    // All cases share one window, and settings are read again for each. The two Cyrillic cases,
    // and the two non-UTF-8 cases, write the same path, so the second save of each pair replaces
    // the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved as the program saves: the header keeps the name in Windows-1252.
        const std::string path = folder.file("data/" + c.name);
        TTraining t;
        InitTraining(t);
        t.Header.Title.set("Named");
        t.Header.FileName.set(path);
        ASSERT_TRUE(SaveTrainingAs(path, t, ContentTraining));
        Settings(std::string("Fileinfo=1\r\nPreview=") + (c.preview ? "1" : "0") + "\r\nFilter=3\r\n");
        window->LoadSettings(ini, wsmDefault, folder.file("data"));
        QApplication::processEvents();
        // Chosen with a click on its row.
        QTreeView* list = window->lvwFiles->Details();
        int row = -1;
        for (int r = 0; r < window->lvwFiles->Model()->rowCount(); ++r)
            if (window->lvwFiles->Model()->Rows()[static_cast<std::size_t>(r)].path == path) row = r;
        ASSERT_GE(row, 0);
        // A real click on the centre of the row's first cell, in the viewport's coordinates, so
        // the selection goes through the view's own handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(window->lvwFiles->Model()->index(row, 0)).center());
        ASSERT_EQ(window->lvwFiles->SelectedItem, path);
        EXPECT_EQ(window->lblTitle->text(), QStringLiteral("Named"));
        EXPECT_EQ(window->lblTFile->text(), FileNameToQString(c.name));
    }
}

// An accessibility tool toggles the preview without clicking it: the chart follows and the
// choice is the one stored.
// At the window's default size, in a small and a large desktop font, the preview's plot
// is several numbers wide (it was about 30 pixels) and no two of its stroke numbers touch
// ("102030"); the information panel's captions stay whole.
TEST_F(BrowseWindow, AtItsDefaultSizeThePreviewIsWideEnoughToReadAndItsTicksStandApart) {
    // 120 strokes make the x axis run to three-digit stroke numbers, the widest tick labels this
    // data gives.
    Save("data/long.vtg", "Long row", 120);
    Settings("Fileinfo=1\r\nPreview=1\r\nFilter=3\r\n");
    // ApplicationFont sets the desktop font for one pass of the loop and restores it when the pass
    // ends. Each pass builds its own window at the default size.
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont desktop(points);
        TfrmBrowse shown(nullptr, host);
        shown.resize(802, 542);
        shown.show();
        shown.LoadSettings(ini, wsmDefault, folder.file("data"));
        // Applies the current application font and the standard colours, so the layout is measured
        // in the font of this pass.
        shown.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        QApplication::processEvents();
        const std::string path = folder.file("data/long.vtg");
        ASSERT_TRUE(shown.lvwFiles->SelectPath(path));
        shown.lvwFiles->OnItemChange(path);
        // The chart is filled after the item change returns, so the test waits until the axis has
        // ticks.
        ASSERT_TRUE(test::PumpUntil([&] { return !shown.Chart->xAxis->tickVector().isEmpty(); }));
        test::Pump(5);
        shown.Chart->replot();
        shown.Chart->replot();  // the ticks follow the plot's width of the drawing before

        QCPAxis* axis = shown.Chart->xAxis;
        const QFontMetrics metrics(axis->tickLabelFont());
        // number is the width of a three-digit label in the tick font. The plot must be at least
        // four of them wide: if "000" is 21 pixels, the axis rect needs at least 84.
        const int number = metrics.horizontalAdvance(QStringLiteral("000"));
        EXPECT_GE(shown.Chart->axisRect()->width(), 4 * number) << shown.pnlInfo->width() << " " << shown.pnlInfo->maximumWidth() << " " << shown.pnlInfo->layout()->minimumSize().width() << " " << shown.pnlPreview->width() << " " << shown.PreviewShare();
        const QVector<double> ticks = axis->tickVector();
        const QVector<QString> labels = axis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 2) << shown.Chart->axisRect()->width() << " " << shown.pnlPreview->width() << " " << axis->range().lower << ".." << axis->range().upper;
        // Each label is centred on its tick, so two neighbours touch when the gap between the
        // ticks equals half of the sum of their widths. Two more pixels are required. For two
        // labels 14 pixels wide, half is 14 and the gap must be at least 16.
        for (qsizetype k = 0; k + 1 < ticks.size(); ++k) {
            const double gap = axis->coordToPixel(ticks[k + 1]) - axis->coordToPixel(ticks[k]);
            const double half = (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k + 1])) / 2.0;
            EXPECT_GE(gap, half + 2) << labels[k].toStdString() << " and " << labels[k + 1].toStdString();
        }
        // CutTexts gives one entry for each text in the information panel that does not fit its
        // room. Each one is a separate failure.
        for (const test::TextRoom& cut : test::CutTexts(*shown.pnlInfo)) ADD_FAILURE() << cut.Describe();
    }
}

// The preview starts checked, so the first toggle must switch it off and the second on again.
// After each toggle the settings are saved and read back.
TEST_F(BrowseWindow, APreviewToggledByAnAccessibilityToolShowsOrHidesTheChartAndIsStored) {
    Settings("Fileinfo=1\r\nPreview=1\r\nFilter=3\r\n");
    window->resize(1100, 542);
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    QApplication::processEvents();
    ASSERT_TRUE(window->cbxPreview->isEnabled());
    // The training chosen with a click on its row, as the user does.
    ASSERT_TRUE(window->lvwFiles->SelectPath(training));
    QTreeView* list = window->lvwFiles->Details();
    ASSERT_TRUE(list->isVisible());
    // SelectPath made the training the view's current index. The click lands on that row's centre,
    // so SelectedItem is set as a user's click sets it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->currentIndex()).center());
    ASSERT_EQ(window->lvwFiles->SelectedItem, training);
    ASSERT_EQ(window->PreviewRenderer().model().series.size(), 2u);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        test::ToggleByAccessibility(window->cbxPreview);
        EXPECT_EQ(window->cbxPreview->isChecked(), on);
        EXPECT_EQ(window->Chart->isVisible(), on);
        if (on) {
            EXPECT_EQ(window->PreviewRenderer().model().series.size(), 2u);
        }
        window->SaveSettings(ini);
        IniFile stored;
        ASSERT_TRUE(stored.load(ini));
        // The default passed is the opposite of the expected value, so a missing Preview key fails
        // the check instead of passing it.
        EXPECT_EQ(stored.readBool("Browse", "Preview", !on), on);
    }
}

// At 560 pixels the preview panel gets less than 100 pixels: the box is unchecked and disabled,
// yet true is still saved. Widening enables the box again, but it stays unchecked.
TEST_F(BrowseWindow, ANarrowPreviewPanelSwitchesThePreviewOffAndWideningOnlyEnablesIt) {
    Settings("Fileinfo=1\r\nPreview=1\r\n");
    window->resize(1100, 542);
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    QApplication::processEvents();
    ASSERT_TRUE(window->cbxPreview->isChecked());
    window->resize(560, 542);  // the information panel at its narrowest: the preview gets < 100 px
    QApplication::processEvents();
    ASSERT_LT(window->pnlPreview->width(), 100);
    EXPECT_FALSE(window->cbxPreview->isChecked());
    EXPECT_FALSE(window->cbxPreview->isEnabled());
    // Switched off by the width, not by the user: the stored choice stays.
    window->SaveSettings(ini);
    IniFile stored;
    ASSERT_TRUE(stored.load(ini));
    EXPECT_TRUE(stored.readBool("Browse", "Preview", false));
    window->resize(1100, 542);
    QApplication::processEvents();
    ASSERT_GT(window->pnlPreview->width(), 100);
    EXPECT_TRUE(window->cbxPreview->isEnabled());
    EXPECT_FALSE(window->cbxPreview->isChecked());
}

// OpenSessionFile hands only trainings to the host. It returns false for the text file and for the
// folder, and the host never sees them.
TEST_F(BrowseWindow, TrainingsOpenInTheMainWindowOtherFilesDoNot) {
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    EXPECT_TRUE(window->OpenSessionFile(training));
    EXPECT_FALSE(window->OpenSessionFile(folder.file("data/notes.txt")));
    EXPECT_FALSE(window->OpenSessionFile(folder.file("data/sub")));
    EXPECT_EQ(host.opened, std::vector<std::string>{training});

    // The Open button opens every selected one, in list order.
    window->fcbFilter->setCurrentIndex(3);
    window->lvwFiles->SelectAllExecute();
    window->btnOpen->click();
    EXPECT_EQ(host.opened, (std::vector<std::string>{training, folder.file("data/older.vtg"), training}));
}

// The first click on a column sorts it descending. The titles "Older row" and "Evening row" then
// put older.vtg before row.vtg, and the second click reverses them. The folder stays first in both
// orders. Leaving the folder and coming back sorts by Name again, ascending.
TEST_F(BrowseWindow, ColumnClicksSortDescendingFirstAndARefillGoesBackToNames) {
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    window->fcbFilter->setCurrentIndex(3);
    TKpFilelistView28* list = window->lvwFiles;
    QHeaderView* header = list->Details()->header();
    const int title = flcRecordingTitle;
    // A point five pixels into the title section, halfway down the header, in the viewport's
    // coordinates. The press and the release are sent to the viewport, where the header's own
    // mouse handling reads them as a click.
    const QPointF at(header->sectionViewportPosition(title) + 5, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QApplication::sendEvent(header->viewport(), &release);
    EXPECT_EQ(list->SortColumn(), title);
    EXPECT_TRUE(list->Descending());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"sub", "older.vtg", "row.vtg"}));
    EXPECT_EQ(header->sortIndicatorSection(), title);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    list->ColumnClick(title);
    EXPECT_FALSE(list->Descending());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"sub", "row.vtg", "older.vtg"}));
    list->SetDirectory(folder.file("data/sub"));
    list->SetDirectory(folder.file("data"));
    EXPECT_EQ(list->SortColumn(), flcName);
    EXPECT_FALSE(list->Descending());
    EXPECT_EQ(header->sortIndicatorSection(), flcName);
}

// Which way the sort arrow in a header section points, from the pixels it adds to the
// section: a downward arrow is widest at its top row, an upward one at its bottom row.
enum class Arrow { None, Up, Down };
// The section is grabbed twice, once without the indicator and once with it. Only the rows where
// pixels differ are kept, each with its count of changed pixels, and the first such row is
// compared with the last. For row widths 7, 5, 3, 1 the first is larger, so Down. Fewer than two
// such rows, or equal ends, give None. The header is left with its indicator shown.
Arrow SortArrowOf(QHeaderView* header, int section) {
    const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    header->setSortIndicatorShown(false);
    const QImage plain = header->viewport()->grab(rect).toImage();
    header->setSortIndicatorShown(true);
    const QImage marked = header->viewport()->grab(rect).toImage();
    std::vector<int> widths;
    for (int y = 0; y < marked.height(); ++y) {
        int width = 0;
        for (int x = 0; x < marked.width(); ++x) width += plain.pixel(x, y) != marked.pixel(x, y) ? 1 : 0;
        if (width > 0) widths.push_back(width);
    }
    if (widths.size() < 2 || widths.front() == widths.back()) return Arrow::None;
    return widths.front() > widths.back() ? Arrow::Down : Arrow::Up;
}

// Name starts with an upward arrow, since a refill sorts by Name ascending. The first click on
// Type sorts descending and must draw a downward arrow; the second sorts ascending and draws an
// upward one. Name shows none once Type is the sorted column.
TEST_F(BrowseWindow, TheSortArrowPointsDownForADescendingSortAndUpForAnAscendingOne) {
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    TKpFilelistView28* list = window->lvwFiles;
    QHeaderView* header = list->Details()->header();
    EXPECT_EQ(SortArrowOf(header, flcName), Arrow::Up);  // a refill is in Name order, ascending
    struct Case {
        int clicks;
        bool descending;
        Arrow arrow;
    };
    for (const Case& c : {Case{1, true, Arrow::Down}, Case{1, false, Arrow::Up}}) {
        for (int i = 0; i < c.clicks; ++i) {
            const QPointF at(header->sectionViewportPosition(flcType) + 5, header->height() / 2);
            QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &press);
            QApplication::sendEvent(header->viewport(), &release);
        }
        ASSERT_EQ(list->Descending(), c.descending);
        EXPECT_EQ(SortArrowOf(header, flcType), c.arrow) << c.descending;
        EXPECT_EQ(SortArrowOf(header, flcName), Arrow::None);
    }
}

// XDG_DATA_HOME points at a temporary folder of its own, so Del puts the file into that folder's
// Trash. Filter index 10 lists all files, notes.txt among them.
TEST_F(BrowseWindow, KeysOpenFoldersGoBackCopyPasteAndDelete) {
    test::TempFolder trash;
    test::ScopedEnv dataHome("XDG_DATA_HOME", trash.path().string());
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    window->fcbFilter->setCurrentIndex(10);
    TKpFilelistView28* list = window->lvwFiles;
    QWidget* view = list->Details();
    view->setFocus();
    ASSERT_TRUE(list->SelectPath(folder.file("data/sub")));
    // Return on a selected folder enters it. Backspace goes back up to the parent and selects the
    // folder just left.
    KeyClick(view, Qt::Key_Return);
    EXPECT_EQ(list->Directory(), folder.file("data/sub") + "/");
    KeyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(list->Directory(), folder.file("data") + "/");
    EXPECT_EQ(list->SelectedItem, folder.file("data/sub"));  // the folder left is selected

    // Copy, then paste into the sub-folder.
    ASSERT_TRUE(list->SelectPath(folder.file("data/notes.txt")));
    // Ctrl+C puts the selected file on the system clipboard as a local file URL.
    KeyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls().value(0).toLocalFile().toStdString(), folder.file("data/notes.txt"));
    list->SetDirectory(folder.file("data/sub"));
    // Ctrl+V in sub copies the file there. The source stays in data/.
    KeyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(test::FileText(folder.file("data/sub/notes.txt")), "text");
    EXPECT_TRUE(fs::exists(folder.file("data/notes.txt")));
    // Pasting again names the conflict and overwrites nothing.
    test::PutText(folder.file("data/sub/notes.txt"), "changed");
    // The list's ClipboardFiles is set directly to the same file. The paste then meets the copy
    // made a moment ago: exactly one error is recorded and the changed text stays.
    list->ClipboardFiles = {folder.file("data/notes.txt")};
    KeyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("exists already"), std::string::npos);
    EXPECT_EQ(test::FileText(folder.file("data/sub/notes.txt")), "changed");
    // Nothing to paste.
    QApplication::clipboard()->clear();
    KeyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages.warnings, std::vector<std::string>{"No file(s) selected"});

    // Del: to the trash. Shift+Del: asks first; No keeps the file.
    ASSERT_TRUE(list->SelectPath(folder.file("data/sub/notes.txt")));
    // Del moves the file into the trash's files/ folder under its own name, since that trash is
    // empty.
    KeyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(folder.file("data/sub/notes.txt")));
    EXPECT_TRUE(fs::exists(trash.path() / "Trash/files/notes.txt"));
    list->SetDirectory(folder.file("data"));
    ASSERT_TRUE(list->SelectPath(folder.file("data/notes.txt")));
    // With confirmAnswer set to false, Shift+Del records the question and the file stays. The file
    // is then selected again and deleted with the answer yes.
    messages.confirmAnswer = false;
    KeyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0], "Are you sure you want to permanently delete file\r  \"notes.txt\"?");
    EXPECT_TRUE(fs::exists(folder.file("data/notes.txt")));
    ASSERT_TRUE(list->SelectPath(folder.file("data/notes.txt")));
    messages.confirmAnswer = true;
    KeyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(fs::exists(folder.file("data/notes.txt")));

    // Ctrl+N: "New Folder", then "New Folder(2)", without a blank.
    KeyClick(view, Qt::Key_Escape);
    KeyClick(view, Qt::Key_N, Qt::ControlModifier);
    KeyClick(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(fs::is_directory(folder.file("data/New Folder")));
    EXPECT_TRUE(fs::is_directory(folder.file("data/New Folder(2)")));
}

// The tree's node for data/ must show its sub-folders as they are on disk after each of these
// steps. The list must keep showing data/ and the tree must keep marking that node.
TEST_F(BrowseWindow, TheFolderTreeReadsFoldersAgainAfterNewFolderRefreshAndReopening) {
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    QTreeWidget* tree = window->tvwFolders;
    QTreeWidgetItem* node = tree->currentItem();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->text(0), QStringLiteral("data"));
    // Reads the node's children at the time of the call, so each step sees the tree as it is after
    // that step's action.
    auto children = [node] {
        std::vector<std::string> names;
        for (int c = 0; c < node->childCount(); ++c) names.push_back(node->child(c)->text(0).toStdString());
        return names;
    };
    tree->setFocus();
    KeyClick(tree, Qt::Key_Right);  // opens the node
    ASSERT_TRUE(node->isExpanded());
    EXPECT_EQ(children(), std::vector<std::string>{"sub"});

    QWidget* view = window->lvwFiles->Details();
    view->setFocus();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // The steps run in order, and each one starts from the folders the step before left. The
    // expected names are in case-insensitive order: "made outside" comes before "New Folder",
    // although 'N' comes before 'm' in ASCII.
    const Step steps[] = {
        {"Ctrl+N in the list", [&] { KeyClick(view, Qt::Key_N, Qt::ControlModifier); }, {"New Folder", "sub"}},
        {"F5 after a folder made outside",
         [&] {
             ::mkdir(folder.file("data/made outside").c_str(), 0700);
             view->setFocus();
             KeyClick(view, Qt::Key_F5);
         },
         {"made outside", "New Folder", "sub"}},
        {"closing and opening the node after changes outside",
         [&] {
             ::mkdir(folder.file("data/zz later").c_str(), 0700);
             ::rmdir(folder.file("data/made outside").c_str());
             tree->setFocus();
             KeyClick(tree, Qt::Key_Left);
             EXPECT_FALSE(node->isExpanded());
             KeyClick(tree, Qt::Key_Right);
         },
         {"New Folder", "sub", "zz later"}},
        // A gone folder goes wherever it sorted: last, then as the node's only sub-folder.
        {"F5 after the folder that sorted last went",
         [&] {
             ::rmdir(folder.file("data/zz later").c_str());
             ::rmdir(folder.file("data/New Folder").c_str());
             view->setFocus();
             KeyClick(view, Qt::Key_F5);
         },
         {"sub"}},
        {"F5 after the only sub-folder went",
         [&] {
             ::rmdir(folder.file("data/sub").c_str());
             view->setFocus();
             KeyClick(view, Qt::Key_F5);
         },
         {}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(children(), step.expected) << step.what;
        // The tree still marks the folder the list shows; reading it again moved nothing.
        EXPECT_EQ(tree->currentItem(), node) << step.what;
        EXPECT_EQ(window->lvwFiles->Directory(), folder.file("data") + "/") << step.what;
    }
}

// The rename goes through the model's setData with EditRole, as the view's editor does. Onto an
// existing name it records exactly one error and older.vtg stays. A free name renames the file and
// selects it under its new path.
TEST_F(BrowseWindow, RenameInPlaceRefusesAnExistingName) {
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    window->fcbFilter->setCurrentIndex(3);
    TKpFilelistView28* list = window->lvwFiles;
    const int row = [&] {
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            if (list->Model()->Rows()[static_cast<std::size_t>(r)].name == "older.vtg") return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    list->Model()->setData(list->Model()->index(row, 0), QStringLiteral("row.vtg"), Qt::EditRole);
    // Events are processed before the checks, so anything the rename sets off has run by then.
    QApplication::processEvents();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("exists already"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.file("data/older.vtg")));
    list->Model()->setData(list->Model()->index(row, 0), QStringLiteral("renamed.vtg"), Qt::EditRole);
    QApplication::processEvents();
    EXPECT_TRUE(fs::exists(folder.file("data/renamed.vtg")));
    EXPECT_EQ(list->SelectedItem, folder.file("data/renamed.vtg"));
}

// F2 (or Ctrl+N's new folder) opens the caption's editor, the name in it selected; the
// key that ends the edit ends only the edit: Return and the keypad's Enter rename, Esc
// keeps the name, and the list neither enters the folder nor opens the file. So in each
// view style the view buttons offer, each on the folder as the fixture makes it.
TEST_F(BrowseWindow, TheKeyThatEndsARenameInTheListOnlyEndsTheEdit) {
    // All files are listed, so the text file appears too, and the list is expected to hold four
    // entries after each F5.
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    window->fcbFilter->setCurrentIndex(10);  // all files
    TKpFilelistView28* list = window->lvwFiles;
    const std::string data = folder.file("data") + "/";
    // The editor takes the focus, as it does in the window the user works in.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Style {
        const char* what;
        QToolButton* button;
        QAbstractItemView* view;  // the view the style shows
    };
    // Large icons, small icons and list are all shown by the Icons() view; only details uses the
    // Details() tree.
    const Style styles[] = {
        {"large icons", window->bbtLarge, list->Icons()},
        {"small icons", window->bbtSmall, list->Icons()},
        {"list", window->bbtList, list->Icons()},
        {"details", window->bbtDetails, list->Details()},
    };
    struct Case {
        const char* what;
        const char* entry;  // renamed with F2; empty: the folder Ctrl+N makes
        const char* typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* named;  // the entry's name on disk afterwards
        const char* gone;   // a name no longer on disk, if any
        const char* error;  // a part of the message, if any
    };
    // Each case works on what the cases before it left: sub became intervals and older.vtg became
    // slow.vtg. So slow.vtg onto row.vtg is refused, Esc leaves intervals, and the second new
    // folder, named races, leaves no "New Folder(2)" behind. Where gone is nullptr, nothing has to
    // disappear.
    const Case cases[] = {
        {"a folder, Return", "sub", "intervals", Qt::Key_Return, Qt::NoModifier, "intervals", "sub", ""},
        {"a training, the keypad's Enter", "older.vtg", "slow.vtg", Qt::Key_Enter, Qt::KeypadModifier, "slow.vtg",
         "older.vtg", ""},
        {"a training onto a name that exists, Return", "slow.vtg", "row.vtg", Qt::Key_Return, Qt::NoModifier,
         "slow.vtg", nullptr, "exists already"},
        {"a folder, Esc", "intervals", "x", Qt::Key_Escape, Qt::NoModifier, "intervals", "x", ""},
        {"a new folder, Return on its name", "", "", Qt::Key_Return, Qt::NoModifier, "New Folder", nullptr, ""},
        {"a new folder named, the keypad's Enter", "", "races", Qt::Key_Enter, Qt::KeypadModifier, "races",
         "New Folder(2)", ""},
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(style.what);
        // The folder as the fixture made it, read again with F5 in the style's view.
        for (const fs::directory_entry& entry : fs::directory_iterator(data)) fs::remove_all(entry.path());
        ::mkdir((data + "sub").c_str(), 0700);
        Save("data/row.vtg", "Evening row", 6);
        Save("data/older.vtg", "Older row", 3);
        test::PutText(data + "notes.txt", "text");
        QTest::mouseClick(style.button, Qt::LeftButton);
        QAbstractItemView* view = style.view;
        ASSERT_EQ(list->ActiveView(), view);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F5);
        ASSERT_EQ(ListedNames(), (std::vector<std::string>{"sub", "notes.txt", "older.vtg", "row.vtg"}));
        host.opened.clear();
        for (const Case& c : cases) {
            messages.errors.clear();
            view->setFocus();
            // An empty entry means no rename: Ctrl+N makes a new folder and opens its editor
            // instead.
            if (*c.entry != '\0') {
                ASSERT_TRUE(list->SelectPath(data + c.entry)) << c.what;
                QTest::keyClick(view, Qt::Key_F2);
            } else {
                QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
            }
            // Whatever holds the focus now must be the editor, a QLineEdit, with its whole text
            // selected, so that typing replaces the name.
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << c.what;
            EXPECT_EQ(editor->selectedText(), editor->text()) << c.what;
            if (*c.typed != '\0') QTest::keyClicks(editor, QString::fromUtf8(c.typed));
            QTest::keyClick(editor, c.key, c.modifiers);
            // The list refills on its own after a rename: wait for it, then a little longer for
            // anything else the key might have set off.
            test::PumpUntil(
                [&] {
                    const std::vector<std::string> names = ListedNames();
                    const auto listed = [&](const char* n) {
                        return std::find(names.begin(), names.end(), std::string(n)) != names.end();
                    };
                    return QApplication::focusWidget() == view && listed(c.named) &&
                           (c.gone == nullptr || !listed(c.gone));
                },
                5000);
            test::Pump(20);

            // The key must not have entered the renamed folder, nor handed any file to the host.
            EXPECT_EQ(list->Directory(), data) << c.what;
            EXPECT_TRUE(host.opened.empty()) << c.what << ": " << host.opened.front();
            EXPECT_EQ(QApplication::focusWidget(), view) << c.what;  // the edit is over
            EXPECT_TRUE(fs::exists(data + c.named)) << c.what;
            if (c.gone != nullptr) {
                EXPECT_FALSE(fs::exists(data + c.gone)) << c.what;
            }
            if (*c.error == '\0') {
                EXPECT_TRUE(messages.errors.empty()) << c.what << ": " << messages.errors.front();
            } else {
                ASSERT_EQ(messages.errors.size(), 1u) << c.what;
                EXPECT_NE(messages.errors[0].find(c.error), std::string::npos) << messages.errors[0];
            }
        }
        // After all six cases in a style: the three folders ahead of the three files, each group
        // in name order.
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"intervals", "New Folder", "races", "notes.txt",
                                                           "row.vtg", "slow.vtg"}));
    }
}

// The name holds the byte 0xE9 on its own, which is not valid UTF-8. The list must still find it,
// and OpenItem must hand the host exactly those bytes.
TEST_F(BrowseWindow, ANameThatIsNotUtf8IsListedAndOpens) {
    const std::string odd = folder.file("data/caf\xe9.vtg");
    fs::copy_file(training, odd);
    window->LoadSettings(ini, wsmDefault, folder.file("data"));
    window->fcbFilter->setCurrentIndex(3);
    ASSERT_TRUE(window->lvwFiles->SelectPath(odd));
    window->lvwFiles->OpenItem();
    EXPECT_EQ(host.opened, std::vector<std::string>{odd});
}

// The path box shows the whole path of a data folder as deep as the default one (its start
// was cut off: "ments/Vandro/PELM/"), at a small and a large font.
TEST_F(BrowseWindow, ThePathBoxShowsTheWholePathOfTheDefaultDataFolder) {
    // A data folder three levels deep under the temporary folder, shown at both font sizes.
    const std::string data = folder.file("Documents/Vandro/PELM");
    std::filesystem::create_directories(data);
    for (int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont font(points);
        // Each pass replaces the fixture's window, destroying the previous one, so the path box is
        // laid out in the font of that pass.
        window = std::make_unique<TfrmBrowse>(nullptr, host);
        window->resize(1180, 700);  // as it opens in the main window
        window->show();
        window->LoadSettings(ini, wsmDefault, data);
        QApplication::processEvents();
        const QLineEdit* edit = window->cmbPath->lineEdit();
        ASSERT_EQ(edit->text(), QString::fromStdString(data + "/"));
        // The line edit keeps two pixels on either side of its text.
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width() - 4)
            << edit->text().toStdString();
    }
}

}  // namespace
}  // namespace pelm
