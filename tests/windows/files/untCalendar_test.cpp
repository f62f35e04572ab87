/*
 * Drives the calendar window through a fake host that records which session files it opens and
 * which days it creates sessions on. Before each test the fixture writes session files into a
 * temporary folder and pins the date and time formats. It then opens the window on September 2025,
 * waits for the folder search to end, and swaps the yes/no question for a recorder that returns a
 * chosen answer. Tests select grid cells computed from a date's offset to the first shown date,
 * and check the day list, tooltips, host calls, files on disk and the trash. Two standalone tests
 * check the cell overflow rule and the select-training dialog's width.
 */
#include "windows/files/untCalendar.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QScreen>

#include <filesystem>
#include <optional>

#include "core/colornames.h"
#include "core/untFiles.h"
#include "support/calendar_sessions.h"
#include "support/dark_palette.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "support/window_input.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/files/untSelectTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::WriteSession;

// Stands in for the application. The window reads its folder, week count and legend bits from the
// public fields, and each open or create request is appended to opened or created so tests can
// compare the calls. OpenTrainingFile reports success every time.
class FakeCalendarHost : public ICalendarHost {
public:
    // Folder the window searches. LastDir hands back this same folder, and SetLastDir discards
    // what it gets.
    std::string path;
    int weeks = 6;
    std::uint8_t legend = kCalendarLegendDefault;
    std::vector<std::string> opened;
    std::vector<TDateTime> created;
    std::string CalendarPath() const override { return path; }
    int CalendarWeeks() const override { return weeks; }
    std::uint8_t CalendarLegend() const override { return legend; }
    std::string LastDir() const override { return path; }
    void SetLastDir(const std::string&) override {}
    TColor DialogColor() const override { return clBtnFace; }
    bool OpenTrainingFile(const std::string& fileName) override {
        opened.push_back(fileName);
        return true;
    }
    void NewTrainingOn(TDateTime day) override { created.push_back(day); }
};

// File dialogs hook whose save dialog returns answer without showing anything, so pasting a
// session writes where the test says. The open dialog returns an empty list.
class SaveAnswer : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return answer;
    }
    QString answer;
};

// The formats the expectations are written in, whatever the machine's locale.
FormatSettings TestFormats() {
    // These fields produce the texts checked below. ShortDateFormat gives "19-09-2025" in the
    // create question, LongDateFormat gives "Wednesday 17 September 2025" in the tooltip, and
    // LongTimeFormat gives "07:00:00" at the start of each list line.
    FormatSettings s = FormatSettings::Default();
    s.DateSeparator = "-";
    s.ShortDateFormat = "dd-MM-yyyy";
    s.LongDateFormat = "dddd d mmmm yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

class CalendarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the formats in force so TearDown can put them back.
        old_ = CurrentFormatSettings();
        SetCurrentFormatSettings(TestFormats());
        host.path = folder.path().string();
        fs::create_directories(folder.path() / "sub");
        // The three sessions of September 17 are written out of time order and one lies in a
        // subfolder, so tests see both the sorting and the search below the top folder. d.vtg is
        // the only session on the 10th.
        WriteSession(folder.file("a.vtg"), At(2025, 9, 17, 18, 0), "Evening");
        WriteSession(folder.file("b.vtg"), At(2025, 9, 17, 7, 0), "Morning");
        WriteSession(folder.file("sub/c.vtg"), At(2025, 9, 17, 12, 30), "Noon");
        WriteSession(folder.file("d.vtg"), At(2025, 9, 10, 14, 35), "Lone");
    }
    void TearDown() override {
        // The window is destroyed first, while the test formats still hold.
        window.reset();
        SetCurrentFormatSettings(old_);
    }
    // A window showing September 2025 with the folder searched.
    TfrmCalendar& Open() {
        window = std::make_unique<TfrmCalendar>(nullptr, host);
        window->resize(800, 600);
        // Replaces the window's question box. Each question text is kept in questions and the
        // current value of answer is returned, so a test flips answer between calls to say yes or
        // no.
        window->SetQuestion([this](const QString& text) {
            questions << text;
            return answer;
        });
        window->show();
        ShowDay(At(2025, 9, 17));
        window->SearchFiles();
        // EXPECT rather than ASSERT because the helper returns a reference; a search that never
        // ends is reported and the test goes on.
        EXPECT_TRUE(test::PumpUntil([this] { return !window->Searching(); }));
        return *window;
    }
    void ShowDay(TDateTime day) {
        // Sets the date directly and redraws, bypassing the month buttons.
        window->Model().ShownDate = day;
        window->UpdateCalendar();
    }
    // The grid cell of a date in the shown weeks.
    std::pair<int, int> CellOf(TDateTime day) const {
        // Column and row count from 1, leaving row 0 to the day names. A date 16 days after
        // FirstDate gives column 16 % 7 + 1 = 3 and row 16 / 7 + 1 = 3. This holds only for dates
        // inside the shown weeks.
        const int offset = static_cast<int>(day - window->Model().FirstDate());
        return {offset % 7 + 1, offset / 7 + 1};
    }
    void Select(TDateTime day) {
        const auto [col, row] = CellOf(day);
        // Moving the current cell is what refreshes the day list and the date tooltip, which the
        // tests read right after.
        window->sgdDays->SetCurrent(col, row);
    }
    QStringList ListLines() const {
        QStringList lines;
        // Reads the list's texts in display order, which the tests compare against sessions sorted
        // by time.
        for (int i = 0; i < window->lbxTrainings->count(); ++i) lines << window->lbxTrainings->item(i)->text();
        return lines;
    }

    test::TempFolder folder;
    FakeCalendarHost host;
    std::unique_ptr<TfrmCalendar> window;
    QStringList questions;
    bool answer = true;

private:
    FormatSettings old_;
};

TEST_F(CalendarWindowTest, TheSearchStartsBySelfAfterASecondAndFillsTheDaysInTimeOrder) {
    // Neither Open nor SearchFiles is called here: the window starts its search by itself, and
    // PumpUntil waits until all four files are found and the search has stopped.
    window = std::make_unique<TfrmCalendar>(nullptr, host);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Calendar"));
    EXPECT_GE(window->minimumWidth(), 500);
    EXPECT_FALSE(window->Searching());
    ASSERT_TRUE(test::PumpUntil([this] { return window->Model().Found.size() == 4 && !window->Searching(); }));
    EXPECT_TRUE(window->btbSearch->isEnabled());
    // Four is every .vtg under the folder, the one in sub included.
    EXPECT_EQ(window->lblSearch->toolTip(),
              QStringLiteral("4 file(s) in \"%1\" and below").arg(QString::fromStdString(host.path)));
    ShowDay(At(2025, 9, 17));
    EXPECT_EQ(window->lblMonth->text(), QStringLiteral("September 2025"));
    EXPECT_EQ(window->btbPrevMonth->text(), QStringLiteral("August"));
    EXPECT_EQ(window->btbNextMonth->text(), QStringLiteral("October"));
    // The three sessions of the 17th, written as 18:00, 07:00 and 12:30, come back sorted by time.
    EXPECT_EQ(ListLines(), (QStringList{"07:00:00 Morning; Ann; ; ; ; ;", "12:30:00 Noon; Ann; ; ; ; ;",
                                        "18:00:00 Evening; Ann; ; ; ; ;"}));
    EXPECT_EQ(window->lblDate->toolTip(), QStringLiteral("3 training session(s) for Wednesday 17 September 2025"));
    const auto [col, row] = CellOf(At(2025, 9, 17));
    EXPECT_EQ(window->sgdDays->Col, col);
    EXPECT_EQ(window->sgdDays->Row, row);
    // The grid fills the client exactly.
    int width = 0;
    // Each column adds its width plus one pixel of grid line. The row sum starts at -1 so only the
    // lines between rows count: two 20-pixel rows give -1 + 21 + 21 = 41.
    for (int w : window->sgdDays->ColWidths) width += w + 1;
    int height = -1;
    for (int h : window->sgdDays->RowHeights) height += h + 1;
    EXPECT_EQ(width, window->sgdDays->width());
    EXPECT_EQ(height, window->sgdDays->height());
}

// The month buttons write black on a light button face and the palette's own light text
// on a dark desktop's dark face (they were black on grey).
TEST_F(CalendarWindowTest, TheMonthButtonsReadOnALightAndADarkPalette) {
    for (const bool darkDesktop : {false, true}) {
        SCOPED_TRACE(darkDesktop ? "dark palette" : "light palette");
        // The dark palette lives only for one loop pass, and the window is reset at the end of
        // that pass, before the palette goes away.
        std::optional<test::DarkPalette> dark;
        if (darkDesktop) dark.emplace();
        Open();
        window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        QApplication::processEvents();
        const QColor text = darkDesktop ? test::DarkPalette::Text() : QColor(Qt::black);
        for (QPushButton* button : {window->btbPrevMonth, window->btbNextMonth}) {
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), text);
            // More than 10 pixels within 40 of the text colour show the text is really painted in
            // that colour, not just set in the palette.
            EXPECT_GT(test::CountNear(button->grab().toImage(), text, 40), 10);
        }
        window.reset();
    }
}

TEST_F(CalendarWindowTest, ADayWithoutSessionsSaysNoneAndMonthButtonsMoveTheShownDate) {
    Open();
    Select(At(2025, 9, 19));
    EXPECT_EQ(ListLines(), QStringList{"... none ..."});
    EXPECT_EQ(window->lblDate->toolTip(), QStringLiteral("0 training session(s) for Friday 19 September 2025"));
    // From January 31 the next month gives February 28, cut to that month's length. Going back
    // gives January 28: the day is kept, not restored to 31.
    ShowDay(At(2025, 1, 31));
    window->btbNextMonth->click();
    EXPECT_EQ(window->Model().ShownDate, At(2025, 2, 28));
    EXPECT_EQ(window->lblMonth->text(), QStringLiteral("February 2025"));
    window->btbPrevMonth->click();
    EXPECT_EQ(window->Model().ShownDate, At(2025, 1, 28));
    window->btnToday->click();
    EXPECT_EQ(window->Model().ShownDate, Today());
}

// In a larger font (12 pt) the buttons grow to hold their texts: October's neighbour
// "September" was cut in the month button's 100 pixels. Every button stays inside its
// panel and in a row, and the day list below the Search button.
TEST_F(CalendarWindowTest, TheButtonsHoldTheirTextsInALargerFont) {
    Open();
    QFont large = window->font();
    large.setPointSize(12);
    window->UpdateAppearance(large, clWindowText, clBtnFace, clWindow);
    ShowDay(At(2025, 10, 15));  // September and November
    QApplication::processEvents();
    for (QPushButton* button : {window->btbPrevMonth, window->btnToday, window->btbNextMonth, window->btbSearch}) {
        SCOPED_TRACE(button->text().toStdString());
        // The & marks a mnemonic and is not drawn, so it is dropped before measuring. An icon's
        // width adds to the room the text needs.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(text) + icon);
        EXPECT_GE(button->height(), button->fontMetrics().height());
        // geometry is in the parent's coordinates, so this checks the button lies within its
        // panel.
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    }
    EXPECT_LT(window->btbPrevMonth->geometry().right(), window->btnToday->x());
    EXPECT_LT(window->btnToday->geometry().right(), window->btbNextMonth->x());
    EXPECT_GT(window->lbxTrainings->y(), window->btbSearch->geometry().bottom());
}

TEST_F(CalendarWindowTest, DoubleClickMovesToTheDayFirstThenCreatesOpensOrLetsChoose) {
    Open();
    // Another day only becomes the shown date.
    Select(At(2025, 9, 19));
    // The selected day differs from ShownDate, so the first double click only moves the shown date
    // and asks nothing.
    window->sgdDaysDblClick();
    EXPECT_EQ(window->Model().ShownDate, At(2025, 9, 19));
    EXPECT_TRUE(questions.isEmpty());
    // The second double click on an empty day asks, then creates.
    answer = false;
    // Now the day is the shown one and has no session, so both clicks ask the same question. Only
    // the one answered yes reaches NewTrainingOn.
    window->sgdDaysDblClick();
    answer = true;
    window->sgdDaysDblClick();
    EXPECT_EQ(questions, (QStringList{"Create a new training session for 19-09-2025? ",
                                      "Create a new training session for 19-09-2025? "}));
    EXPECT_EQ(host.created, std::vector<TDateTime>{At(2025, 9, 19)});
    // One session opens at once.
    ShowDay(At(2025, 9, 10));
    // The 10th holds only d.vtg, which opens without a question or a dialog.
    window->sgdDaysDblClick();
    EXPECT_EQ(host.opened, std::vector<std::string>{folder.file("d.vtg")});
    // Several: the dialog lists them by time with their paths; the one chosen opens.
    ShowDay(At(2025, 9, 17));
    QStringList listed;
    // The selection dialog runs modally inside sgdDaysDblClick, so this zero-delay timer fires
    // from within its loop. It records the lines, checks that row 0 starts current, then picks row
    // 1 and double clicks it, which closes the dialog.
    QTimer::singleShot(0, [&listed] {
        TfrmSelectTraining& dialog = SelectTrainingDialog();
        for (int i = 0; i < dialog.lbxTrainings->count(); ++i) listed << dialog.lbxTrainings->item(i)->text();
        EXPECT_EQ(dialog.lbxTrainings->currentRow(), 0);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select training"));
        dialog.lbxTrainings->setCurrentRow(1);
        dialog.lbxTrainingsDblClick();
    });
    window->sgdDaysDblClick();
    // Dialog lines carry the full path after the session text, in the same time order as the day
    // list, so row 1 is c.vtg.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("07:00:00 Morning; Ann; ; ; ; ; %1").arg(QString::fromStdString(folder.file("b.vtg"))),
                                   QStringLiteral("12:30:00 Noon; Ann; ; ; ; ; %1").arg(QString::fromStdString(folder.file("sub/c.vtg"))),
                                   QStringLiteral("18:00:00 Evening; Ann; ; ; ; ; %1").arg(QString::fromStdString(folder.file("a.vtg")))}));
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1], folder.file("sub/c.vtg"));
    // The list's line opens its session.
    window->lbxTrainings->setCurrentRow(2);
    // Row 2 of the day's list is the 18:00 session, a.vtg.
    window->lbxTrainingsDblClick();
    EXPECT_EQ(host.opened.back(), folder.file("a.vtg"));
    // The menu's new session takes the current cell.
    Select(At(2025, 9, 22));
    // The current cell is the 22nd while ShownDate is still the 17th; CopyDataNew takes the cell.
    window->CopyDataNew->trigger();
    EXPECT_EQ(host.created.back(), At(2025, 9, 22));
}

TEST_F(CalendarWindowTest, TheDayMenuCopiesPastesAndDeletesFilesInThePartsOrder) {
    Open();
    const auto [col, row] = CellOf(At(2025, 9, 17));
    // Builds the menu for the 17th. The copy entries follow time order while the delete entries
    // run the other way: a, c, b.
    window->pmnCopyDataPopup(col, row);
    QStringList captions;
    for (QAction* a : window->pmnCopyData->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Copy file \"b.vtg\"", "Copy file \"c.vtg\"", "Copy file \"a.vtg\"", "-",
                                     "Delete file \"a.vtg\"", "Delete file \"c.vtg\"", "Delete file \"b.vtg\"", "-",
                                     "&New training session", "-", "Copy &All", "Copy &Data", "Copy &Row"}));
    // Copy the morning session, paste it on the 24th: the time stays.
    window->pmnCopyData->actions()[0]->trigger();
    const auto [col24, row24] = CellOf(At(2025, 9, 24));
    window->pmnCopyDataPopup(col24, row24);
    captions.clear();
    for (QAction* a : window->pmnCopyData->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Paste file \"b.vtg\"", "-", "&New training session", "-", "Copy &All",
                                     "Copy &Data", "Copy &Row"}));
    SaveAnswer dialogs;
    dialogs.answer = QString::fromStdString(folder.file("pasted.vtg"));
    SetFileDialogs(&dialogs);
    // Pasting needs a save name. The hook answers with pasted.vtg and is unset right after the
    // paste.
    window->pmnCopyData->actions()[0]->trigger();
    SetFileDialogs(nullptr);
    TVtgHeader header{};
    std::uint32_t version = 0;
    // The pasted file keeps the copied 07:00 time on the target day. The shown date then moves to
    // the 24th and the search count grows to five.
    ASSERT_TRUE(ReadFileHeader(folder.file("pasted.vtg"), header, version, false));
    EXPECT_DOUBLE_EQ(static_cast<double>(header.Date), At(2025, 9, 24, 7, 0));
    EXPECT_EQ(window->Model().ShownDate, At(2025, 9, 24));
    EXPECT_EQ(window->Model().Found.size(), 5u);
    EXPECT_EQ(ListLines(), QStringList{"07:00:00 Morning; Ann; ; ; ; ;"});

    // Deleting the only session of the 10th empties the day; the count drops by one.
    ShowDay(At(2025, 9, 10));
    const auto [col10, row10] = CellOf(At(2025, 9, 10));
    window->pmnCopyDataPopup(col10, row10);
    captions.clear();
    for (QAction* a : window->pmnCopyData->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Copy file \"d.vtg\"", "-", "Paste file \"b.vtg\"", "-", "Delete file \"d.vtg\"",
                                     "-", "&New training session", "-", "Copy &All", "Copy &Data", "Copy &Row"}));
    // Entries on the 10th are: 0 copy, 1 separator, 2 paste (the clipboard still holds b.vtg), 3
    // separator, 4 delete.
    QAction* remove = window->pmnCopyData->actions()[4];
    answer = false;
    // Answering no leaves the file in place.
    remove->trigger();
    EXPECT_TRUE(fs::exists(folder.file("d.vtg")));
    answer = true;
    // The file goes to the desktop's trash, not away for good, also before the user's data
    // folder exists.
    const test::ScopedEnv trashHome("XDG_DATA_HOME", folder.file("share"));
    remove->trigger();
    EXPECT_EQ(questions.back(), QStringLiteral("Delete file \"%1\"? ").arg(QString::fromStdString(folder.file("d.vtg"))));
    EXPECT_FALSE(fs::exists(folder.file("d.vtg")));
    EXPECT_TRUE(fs::exists(folder.file("share/Trash/files/d.vtg")));
    // The model drops the deleted file too: the count goes back to four, the 10th has no text, and
    // the search tooltip follows.
    EXPECT_EQ(window->Model().Found.size(), 4u);
    EXPECT_TRUE(window->Model().DayText(At(2025, 9, 10)).empty());
    EXPECT_EQ(window->lblSearch->toolTip(),
              QStringLiteral("4 file(s) in \"%1\" and below").arg(QString::fromStdString(host.path)));
}

TEST_F(CalendarWindowTest, ActivationReadsTheShownWeeksAgainAndDropsFilesThatWent) {
    Open();
    // Overwrites d.vtg with a new title and deletes a.vtg without telling the window, so only
    // FormActivate can pick up both changes.
    WriteSession(folder.file("d.vtg"), At(2025, 9, 10, 14, 35), "Renamed");
    fs::remove(folder.file("a.vtg"));
    window->FormActivate();
    EXPECT_EQ(window->Model().DayText(At(2025, 9, 10)), "Renamed; ;");  // no description, no type
    ShowDay(At(2025, 9, 17));
    EXPECT_EQ(ListLines(), (QStringList{"07:00:00 Morning; Ann; ; ; ; ;", "12:30:00 Noon; Ann; ; ; ; ;"}));
}

TEST_F(CalendarWindowTest, ClosingDuringASearchCancelsItAndCloses) {
    fs::create_directories(folder.path() / "many");
    // 400 copies give the search enough files to still be running when the checks below come.
    for (int i = 0; i < 400; ++i) fs::copy_file(folder.file("a.vtg"), folder.file("many/" + std::to_string(i) + ".vtg"));
    Open();
    // Restarts the search; while it runs, the Search button is disabled.
    window->SearchFiles();
    EXPECT_TRUE(window->Searching());
    EXPECT_FALSE(window->btbSearch->isEnabled());
    // The window deletes itself once closed.
    QPointer<TfrmCalendar> closing = window.release();
    EXPECT_TRUE(closing->close());
    EXPECT_TRUE(closing->Closed);
    EXPECT_FALSE(closing->Searching());
    // Runs the pending deferred deletions now instead of waiting for a later event loop pass.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(CalendarWindowTest, ACellWhoseTextDoesNotFitShowsTheRedCornerMark) {
    // The wider legend shows more per session, and eight sessions on the 3rd give that cell more
    // text than it can hold.
    host.legend = kCalendarLegendDefault | kCalendarLegendDate | DescribeName;
    for (int i = 0; i < 8; ++i) WriteSession(folder.file("long" + std::to_string(i) + ".vtg"), At(2025, 9, 3, 9, i), "A long title");
    Open();
    const QImage image = window->sgdDays->grab().toImage();
    const auto redAtCorner = [&](TDateTime day) {
        const auto [col, row] = CellOf(day);
        const QRect cell = window->sgdDays->CellRect(col, row);
        // The mark's corner pixel, inside the one-pixel margin.
        return image.pixelColor(cell.x() + cell.width() - 3, cell.y() + cell.height() - 3) == QColor(Qt::red);
    };
    // Overflows is the grid's own verdict. The pixel checks show the mark is also painted, and the
    // 4th, which has no sessions, has none.
    EXPECT_TRUE(window->sgdDays->Overflows(CellOf(At(2025, 9, 3)).first, CellOf(At(2025, 9, 3)).second));
    EXPECT_TRUE(redAtCorner(At(2025, 9, 3)));
    EXPECT_FALSE(redAtCorner(At(2025, 9, 4)));
}

TEST_F(CalendarWindowTest, TwentySixWeeksKeepALineOfTextPerWeekAndTheGridScrollsToTheCurrentDay) {
    host.weeks = 26;
    Open();
    // Shrinking the height after Open forces the grid taller than the scroll area.
    window->resize(800, 420);  // 26 week rows of a line each no longer fit
    QApplication::processEvents();
    const int line = QFontMetrics(window->sgdDays->font()).height();
    for (std::size_t r = 1; r < window->sgdDays->RowHeights.size(); ++r)
        EXPECT_GE(window->sgdDays->RowHeights[r], line) << r;
    QApplication::processEvents();
    QScrollBar* bar = window->scrDays->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Down to the last week with the keys: the current day stays in sight.
    window->sgdDays->setFocus();
    for (int i = 0; i < 26; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(window->sgdDays, &down);
    }
    // After 26 presses of the down key the current row stops at 26, the last week row.
    EXPECT_EQ(window->sgdDays->Row, 26);
    // Cell coordinates are in the grid, which is the scroll area's content, so they compare
    // directly with the scroll bar value.
    const QRect cell = window->sgdDays->CellRect(window->sgdDays->Col, window->sgdDays->Row);
    EXPECT_GE(cell.top(), bar->value());
    EXPECT_LE(cell.bottom(), bar->value() + window->scrDays->viewport()->height());
    // The day names stay fixed over the content, so the week must sit below their height, not just
    // inside the viewport.
    EXPECT_GE(cell.top(), bar->value() + window->sgdDays->RowHeights.front());  // below the day names
    // The day names stay in sight at the top and a click there hits them, not a week.
    ASSERT_GT(bar->value(), 0);
    const QRect names = window->sgdDays->CellRect(3, 0);
    const QImage sight = window->scrDays->viewport()->grab().toImage();
    // The sample point lies inside the names cell at the viewport's top edge. It must show the
    // button colour of the header, even though the grid is scrolled.
    EXPECT_EQ(sight.pixelColor(names.x() + 2, names.height() - 2), window->sgdDays->palette().color(QPalette::Button));
    int col = -1;
    int row = -1;
    // Grid y is the scroll value plus 3, which is 3 pixels below the viewport's top where the
    // pinned names lie. CellAt must report row 0 there and not the week scrolled under them.
    ASSERT_TRUE(window->sgdDays->CellAt(QPoint(names.x() + 2, bar->value() + 3), col, row));
    EXPECT_EQ(row, 0);
}

TEST(CalendarCellTest, OnlyACellThatCutsOffPartOfItsTextIsMarked) {
    const QFontMetrics metrics(QApplication::font());
    constexpr int kWidth = 200;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // Lines are joined by \r\n, each a short text that fits on one line in 200 pixels.
    const auto lines = [](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i) list << QStringLiteral("09:0%1 Row").arg(i);
        return list.join(QStringLiteral("\r\n"));
    };
    // The height that holds exactly n lines, the width that holds exactly text on one line.
    const auto heightOf = [&](int n) { return metrics.boundingRect(QRect(0, 0, kWidth, 10000), flags, lines(n)).height(); };
    const QString word = QStringLiteral("Intervals");
    const int wordWidth = metrics.boundingRect(QRect(0, 0, 10000, 10000), flags, word).width();
    QString wide;  // wider than the cell on one line, two lines once wrapped
    while (metrics.horizontalAdvance(wide) <= kWidth) wide += QStringLiteral("row ");
    wide = wide.trimmed();
    ASSERT_EQ(metrics.boundingRect(QRect(0, 0, kWidth, 10000), flags, wide).height(), heightOf(2));
    const struct {
        const char* what;
        QString text;
        QSize cell;
        bool marked;
    } cases[] = {
        {"empty", QString(), QSize(kWidth, heightOf(1)), false},
        {"one line", lines(1), QSize(kWidth, heightOf(1)), false},
        {"exactly as many lines as the cell holds", lines(3), QSize(kWidth, heightOf(3)), false},
        {"one line more than the cell holds", lines(4), QSize(kWidth, heightOf(3)), true},
        {"a text wider than the cell that wraps into it", wide, QSize(kWidth, heightOf(2)), false},
        {"the same text in a cell one line lower", wide, QSize(kWidth, heightOf(1)), true},
        {"a word exactly as wide as the cell", word, QSize(wordWidth, heightOf(1)), false},
        {"a word one pixel wider than the cell", word, QSize(wordWidth - 1, heightOf(1)), true},
    };
    for (const auto& c : cases) {
        // The cell starts at (10, 20), so a result that only holds at the origin would fail.
        EXPECT_EQ(TCalendarGrid::TextOverflows(metrics, QRect(QPoint(10, 20), c.cell), c.text), c.marked) << c.what;
    }
}

TEST_F(CalendarWindowTest, ANameThatIsNotUtf8IsFoundListedAndOpenedByItsBytes) {
    // The name holds the single byte 0xE9, which is not valid UTF-8 on its own. The file must
    // still be found and opened by its exact bytes.
    const std::string latin1 = folder.file("caf\xe9.vtg");
    WriteSession(latin1, At(2025, 9, 11, 10, 0), "Latin");
    Open();
    ShowDay(At(2025, 9, 11));
    window->sgdDaysDblClick();
    EXPECT_EQ(host.opened, std::vector<std::string>{latin1});
    const auto [col, row] = CellOf(At(2025, 9, 11));
    window->pmnCopyDataPopup(col, row);
    // The menu shows that byte as the character 0xDC00 + 0xE9 = 0xDCE9 rather than dropping it.
    EXPECT_EQ(window->pmnCopyData->actions()[0]->text(), QStringLiteral("Copy file \"caf%1.vtg\"").arg(QChar(0xDC00 + 0xE9)));
}

// The day's menu opened by a right click on the day, "Delete file" taken with the arrow
// keys and Return, the question answered with its OK button: the session goes into the
// desktop's trash by its own bytes, with the info file a file manager restores it from.
TEST_F(CalendarWindowTest, DeleteFileInTheDayMenuPutsANameThatIsNotUtf8IntoTheTrash) {
    const std::string latin1 = folder.file("caf\xe9.vtg");
    WriteSession(latin1, At(2025, 9, 11, 10, 0), "Latin");
    const test::TempFolder share;
    const test::ScopedEnv trashHome("XDG_DATA_HOME", share.path().string());
    Open();
    // With the question function emptied, a real QMessageBox asks, and the timer below answers it.
    window->SetQuestion({});
    const std::size_t found = window->Model().Found.size();
    ShowDay(At(2025, 9, 11));
    const auto [col, row] = CellOf(At(2025, 9, 11));
    // A right click at the cell's centre must open pmnCopyData as the active popup.
    test::WindowClick(window->sgdDays, Qt::RightButton, window->sgdDays->CellRect(col, row).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, window->pmnCopyData);
    const QString entry = QStringLiteral("Delete file \"caf%1.vtg\"").arg(QChar(0xDC00 + 0xE9));
    // Steps down at most 20 times until the delete entry for this file is active.
    for (int i = 0; i < 20 && (menu->activeAction() == nullptr || menu->activeAction()->text() != entry); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    ASSERT_EQ(menu->activeAction()->text(), entry);
    QString asked;
    QTimer reply;
    reply.setInterval(5);
    // After Return the message box blocks in its own loop. The timer polls every 5 ms for a
    // visible modal box, stops so it answers only once, keeps the text and clicks OK.
    QObject::connect(&reply, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        reply.stop();
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    reply.start();
    QTest::keyClick(menu, Qt::Key_Return);
    // Waits up to 5000 ms, since the file goes only after the box is answered.
    EXPECT_TRUE(test::PumpUntil([&] { return !fs::exists(latin1); }, 5000));
    EXPECT_EQ(asked, QStringLiteral("Delete file \"%1\"? ").arg(FileNameToQString(latin1)));
    const fs::path trash = share.path() / "Trash";
    EXPECT_TRUE(fs::is_regular_file(trash / "files" / "caf\xe9.vtg"));
    const std::string info = test::FileText(trash / "info" / "caf\xe9.vtg.trashinfo");
    // The trash info file records the original path with the byte escaped as %E9.
    EXPECT_NE(info.find("\nPath=" + folder.file("caf%E9.vtg") + "\n"), std::string::npos) << info;
    // The model forgets exactly one file.
    EXPECT_EQ(window->Model().Found.size(), found - 1);
    EXPECT_TRUE(window->Model().DayText(At(2025, 9, 11)).empty());
}

// The select-training dialog opens as wide as its longest line needs, so no sideways scroll
// bar hides a path's end (it opened 384 pixels wide whatever its lines), and never wider
// than the screen: a line longer than that scrolls.
TEST(SelectTrainingDialogTest, OpensWideEnoughForItsLinesWithinTheScreen) {
    struct Case {
        const char* what;
        int points;
        int length;  // of the second line's path
        bool scrolls;
    };
    const Case cases[] = {
        {"a calendar's lines, 9 pt", 9, 20, false},
        {"a calendar's lines, 12 pt", 12, 20, false},
        {"a line wider than the screen", 9, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ApplicationFont font(c.points);
        TfrmSelectTraining dialog;
        const QStringList lines{QStringLiteral("07:00:00 Morning; Ann; ; ; ; ; /home/ann/a.vtg"),
                                QStringLiteral("12:30:00 Noon; Ann; ; ; ; ; /home/ann/Documents/") +
                                    QString(c.length, QLatin1Char('x')) + QStringLiteral(".vtg")};
        bool scrollBar = false;
        int width = 0;
        // Choose runs the dialog modally, so the timer fires inside it. The two processEvents
        // calls give pending events two turns before the scroll bar and width are read, and reject
        // ends the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::processEvents();
            QApplication::processEvents();
            scrollBar = dialog.lbxTrainings->horizontalScrollBar()->isVisible();
            width = dialog.width();
            dialog.reject();
        });
        // Rejecting makes Choose return -1.
        EXPECT_EQ(dialog.Choose(lines), -1);
        EXPECT_EQ(scrollBar, c.scrolls);
        // For the 400-character path the width stops at the screen's available width, and the
        // scroll bar appears instead.
        EXPECT_LE(width, dialog.screen()->availableGeometry().width());
    }
}

}  // namespace
}  // namespace pelm
