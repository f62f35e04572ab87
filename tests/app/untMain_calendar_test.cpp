// The main window and its calendar: File > Calendar, "/C" and a desktop's "Calendar" entry
// open one calendar over the calendar folder; a day's session chosen there opens in a
// training window, and a new session on an empty day is a training recorded that day.
#include <QApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/untMain.h"
#include "main_window_fixture.h"
#include "support/calendar_sessions.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "windows/files/untCalendar.h"
#include "windows/files/untSelectTraining.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::At;

class MainCalendar : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fs::create_directories(folder.path() / "rows" / "week");
        main_->Settings.CalendarPath = folder.file("rows");
    }
    TfrmCalendar* Calendar() const { return qobject_cast<TfrmCalendar*>(main_->CalendarWindow.data()); }
    int CalendarCount() const {
        int n = 0;
        for (int i = 0; i < main_->MDIChildCount(); ++i) n += qobject_cast<TfrmCalendar*>(main_->MDIChildren(i)) != nullptr;
        return n;
    }
    // The calendar searched and showing day, its cell the current one.
    void ShowDay(TfrmCalendar& calendar, TDateTime day) {
        calendar.SearchFiles();
        ASSERT_TRUE(test::PumpUntil([&] { return !calendar.Searching(); }));
        calendar.Model().ShownDate = day;
        calendar.UpdateCalendar();
    }
};

TEST_F(MainCalendar, FileCalendarOpensOneCalendarWhoseChosenSessionOpensInATrainingWindow) {
    test::WriteSession(folder.file("rows/evening.vtg"), At(2025, 9, 17, 18, 0), "Evening");
    test::WriteSession(folder.file("rows/week/morning.vtg"), At(2025, 9, 17, 7, 0), "Morning");
    main_->UpdateActions();
    ASSERT_TRUE(main_->FileCalendar->isEnabled());
    main_->FileCalendar->trigger();
    TfrmCalendar* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    ShowDay(*calendar, At(2025, 9, 17));
    EXPECT_EQ(calendar->lbxTrainings->count(), 2);
    // Two sessions that day: the dialog lets the user take the evening one.
    QTimer::singleShot(0, [] {
        TfrmSelectTraining& dialog = SelectTrainingDialog();
        dialog.lbxTrainings->setCurrentRow(1);
        dialog.btbOk->click();
    });
    calendar->sgdDaysDblClick();
    auto windows = TrainingWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->TrainingRecord().Header.FileName.str(), folder.file("rows/evening.vtg"));
    EXPECT_EQ(windows[0]->TrainingRecord().Header.Title.str(), "Evening");
    // The list's other line opens the morning.
    calendar->lbxTrainings->setCurrentRow(0);
    calendar->lbxTrainingsDblClick();
    windows = TrainingWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->TrainingRecord().Header.Title.str(), "Morning");
    // A second File > Calendar brings the same window to the front.
    main_->FileCalendar->trigger();
    EXPECT_EQ(Calendar(), calendar);
    EXPECT_EQ(CalendarCount(), 1);
    EXPECT_EQ(main_->ActiveMDIChild(), calendar);
    EXPECT_EQ(main_->DesktopEntry(calendar, folder.file("d.ved")).value, "Calendar");
}

TEST_F(MainCalendar, ANewSessionOnAnEmptyDayIsATrainingRecordedThatDayShownOnItsGeneralPage) {
    ASSERT_TRUE(main_->ShowCalendar(GetIniFileName(0)));
    TfrmCalendar* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    calendar->SetQuestion([](const QString&) { return true; });
    ShowDay(*calendar, At(2025, 9, 19));
    calendar->sgdDaysDblClick();
    const auto windows = TrainingWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_DOUBLE_EQ(static_cast<double>(windows[0]->TrainingRecord().Header.Date), At(2025, 9, 19));
    EXPECT_EQ(windows[0]->pclTraining->currentWidget(), windows[0]->tshGeneral);
    EXPECT_EQ(windows[0]->TrainingRecord().DocumentKey, main_->LastTrainingId());
}

TEST_F(MainCalendar, SlashCAndADesktopsCalendarEntryOpenTheCalendarAndOptionsRebuildIt) {
    main_->ProcessParameter(QStringLiteral("/C"), QString());
    ASSERT_NE(Calendar(), nullptr);
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_TRUE(TMDIMain::SubWindowOf(Calendar())->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Calendar(), nullptr);

    const std::string desktop = folder.file("calendar.ved");
    test::PutText(desktop, "[Windows]\r\n0=cAlEnDaR\r\n");
    main_->OpenAnyFile(desktop);
    ASSERT_NE(Calendar(), nullptr);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(Calendar()->Model().RowCount(), 7);

    TProgramSettings options = main_->Settings;
    options.CalendarWeeks = 8;
    main_->TakeOptions(options);
    EXPECT_EQ(Calendar()->Model().RowCount(), 9);
    EXPECT_EQ(Calendar()->sgdDays->RowHeights.size(), 9u);
}

}  // namespace
}  // namespace pelm
