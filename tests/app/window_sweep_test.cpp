// Every window, dialog and page the program has, opened as a user opens them, at a 9 and a
// 12 point desktop font, on a light and a dark desktop and in picked colours: every text
// whole in the room it gets, every control within reach, no scroll bar a window did not
// ask for, every text readable on its ground, every chart line seen on its ground and
// every icon (also under the mouse), check box and line sample seen on its ground.
// The windows come from the program's own menus (every "..." item), so a window added to
// a menu later is swept without a test of its own; what a menu alone does not reach (a
// training's pages and results, the browse views, the row window's pages and dialogs,
// the update offer) is in the table of openers below. All faults go into one list.
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "app/untOptions.h"
#include "app/untUpdate.h"
#include "core/qdSettings.h"
#include "core/untVtg.h"
#include "main_window_fixture.h"
#include "support/dark_palette.h"
#include "support/modal_guard.h"
#include "support/qt_wait.h"
#include "support/text_fit.h"
#include "support/window_input.h"
#include "support/window_sweep.h"
#include "windows/charts/untSummary.h"
#include "windows/row/untRow.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

enum class Picked { None, Dark, Light };

struct Desktop {
    const char* name;
    int points;
    bool dark;
    Picked picked;
};

// gtest names a failed case by this, not by the struct's bytes.
void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

// Colours as the colour dialog gives them; the text colour left as it was.
const QColor kDarkDialog(0x2B, 0x2B, 0x33);
const QColor kDarkWindow(0x1E, 0x1E, 0x24);
const QColor kLightDialog(0xF0, 0xE6, 0xD2);
const QColor kLightWindow(0xFF, 0xFB, 0xE8);

// Menu items that ask for a file or a name (the file dialogs are the desktop's) or check
// the network, and View > Row, whose new-session dialog is answered below; the update
// offer itself is opened from the table below.
const std::set<QString> kNotSwept = {
    QStringLiteral("FileOpen"),     QStringLiteral("FileSaveAs"), QStringLiteral("FileSaveChart"),
    QStringLiteral("FileSaveDesktop"), QStringLiteral("LayoutSaveAs"), QStringLiteral("HelpUpdate"),
    QStringLiteral("ViewRow"),
};

class WindowSweep : public test::MainWindowTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        const std::string settings = GetIniFileName(1);
        ASSERT_FALSE(settings.empty());
        // Colours picked on an earlier run are stored: the windows that take the stored
        // dialog colour (the options, the About box) show them as well.
        std::string stored;
        if (GetParam().picked != Picked::None) {
            const bool dark = GetParam().picked == Picked::Dark;
            stored = "[Options]\r\nDefault=0\r\nDialog=" +
                     std::to_string(QColorToColor(dark ? kDarkDialog : kLightDialog)) + "\r\nWindow=" +
                     std::to_string(QColorToColor(dark ? kDarkWindow : kLightWindow)) + "\r\n";
        }
        test::PutText(settings, stored);
        font_.emplace(GetParam().points);
        if (GetParam().dark) dark_.emplace();
        test::MainWindowTest::SetUp();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(test::PumpUntil([&] { return main_->isVisible(); }));
    }
    void TearDown() override {
        test::MainWindowTest::TearDown();
        // The results dialog is kept for the run; its choice list would keep the size
        // hint of an earlier case's larger font (the list caches it), so the next case
        // makes its own.
        delete &ResultsDialog();
        dark_.reset();
        font_.reset();
    }

    std::string Where(const std::string& window) const { return std::string(GetParam().name) + " | " + window; }

    // Runs the event loop while open() runs; a modal window that shows meanwhile is swept
    // (or given to answer) and closed with Escape unless answer closed it.
    void WithModal(const std::function<void()>& open, const std::string& where,
                   const std::function<void(QWidget*)>& answer = {}) {
        QPointer<QWidget> before = QApplication::activeModalWidget();
        std::set<QWidget*> handled;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == before || handled.count(modal) != 0 || !modal->isVisible()) return;
            handled.insert(modal);
            poll.stop();
            test::SweepWindow(modal, Where(where + " (" + modal->windowTitle().toStdString() + ")"), findings_);
            QPointer<QWidget> guard = modal;
            if (answer) answer(modal);
            if (guard && guard->isVisible()) QTest::keyClick(guard, Qt::Key_Escape);
            poll.start();
        });
        poll.start();
        open();
        poll.stop();
        QApplication::processEvents();
        if (handled.empty()) modalless_ = true;
    }

    // Chooses the item from its menu as a user does: a click on the menu's title in the
    // menu bar (its Alt key may belong to a control of a window as well), Down to the
    // item, Return.
    void ChooseFromMenu(QAction* item) {
        QAction* top = nullptr;
        for (QAction* a : main_->menuBar()->actions())
            if (a->menu() != nullptr && a->menu()->actions().contains(item)) top = a;
        ASSERT_NE(top, nullptr) << item->objectName().toStdString();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        QMenuBar* bar = main_->menuBar();
        test::WindowClick(bar, Qt::LeftButton, bar->actionGeometry(top).center());
        ASSERT_TRUE(test::PumpUntil([&] { return QApplication::activePopupWidget() == top->menu(); }, 5000))
            << top->text().toStdString();
        QMenu* menu = top->menu();
        for (int i = 0; i < 80 && menu->activeAction() != item; ++i) QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item) << item->objectName().toStdString();
        QTest::keyClick(menu, Qt::Key_Return);
    }

    static std::string Name(QWidget* w) {
        const std::string title = w->windowTitle().toStdString();
        return std::string(w->metaObject()->className()) + (title.empty() ? "" : " \"" + title + "\"");
    }

    void Maximise(QMdiSubWindow* sub) {
        if (!sub->isMaximized()) test::DoubleClickTitle(sub);
    }

    // An interval training of 150 strokes in six intervals, with force curves, saved as a
    // training file.
    std::string IntervalTrainingFile(const std::string& name, const char* title, TColor colour) {
        TTraining t;
        EmptyTraining(t);
        InitTrainingHeader(t.Header);
        InitTrainingSettings(t.Ini);
        t.Header.Color = colour;  // the user's own pen, kept apart from the program's black
        t.Header.Active = 1;      // ticked in the analysis windows' lists
        t.Header.Date = 45353.75;
        t.Header.PenWidth = 2;
        t.Header.ContentType = ContentTraining;
        t.Header.Title.set(title);
        t.Header.Name.set("Anyone");
        t.Header.Description.set("Six intervals");
        t.Ini.LimitKind = 4;
        t.Ini.LimitIntervals = 6;
        t.Ini.IntervalBy = 0;
        t.Ini.WorkStrokes = 25;
        t.Ini.WorkValue = 25;
        for (int i = 0; i < 150; ++i) {
            TVtgStrokeData s{};
            s.StrokeNumber = static_cast<std::uint16_t>(i + 1);
            s.Power = 180.0f + static_cast<float>((i * 37) % 90);
            s.AveragePower = 220.0f;
            s.StrokeRate = 24.0f + static_cast<float>(i % 5);
            s.Time = 2.5f * static_cast<float>(i + 1);
            s.StrokeLength = 140.0f;
            s.Distance = 10.5f * static_cast<float>(i + 1);
            s.Time500 = 118.0f;
            s.Energy = 550.0f;
            s.EnergySum = 0.55f * static_cast<float>(i + 1);
            s.Pulse = 130.0f + static_cast<float>(i % 30);
            s.WorkPerPulse = 4.0f;
            s.PeakForce = 600.0f + static_cast<float>(i % 40);
            s.PeakForcePos = 50.0f;
            s.PeakForceRel = 35.0f;
            s.DriveRecoveryRatio = 0.5f;
            s.KValue = 1.1f;
            s.IntervalNumber = static_cast<std::uint16_t>(i / 25 + 1);
            s.IntervalCountdown = static_cast<std::uint16_t>(25 - i % 25);
            s.IntervalPower = 220;
            s.DriveTime = 0.8f;
            s.DistancePerStroke = 1050.0f;
            t.Strokes.push_back(s);
            TVtgForceCurve c{};
            c.StrokeNumber = s.StrokeNumber;
            c.HasData = 1;
            for (int k = 0; k < CurveSampleCount; ++k)
                c.Samples[k] = static_cast<std::uint16_t>(k < 60 ? 620 - (k - 30) * (k - 30) / 2 : 0);
            t.Curves.push_back(c);
        }
        for (int n = 0; n < 6; ++n) {
            TVtgInterval in{};
            in.Number = static_cast<std::uint16_t>(n + 1);
            in.AveragePower = static_cast<std::uint16_t>(210 + 7 * n);
            in.AverageRate = 26;
            in.Time = 62;
            in.Distance = 262;
            in.AveragePulse = 140;
            in.Curve = t.Curves[static_cast<std::size_t>(n * 25)];
            in.Stroke = t.Strokes[static_cast<std::size_t>(n * 25 + 12)];
            in.Stroke.StrokeNumber = 25;
            t.Intervals.push_back(in);
        }
        const TVtgStrokeData& last = t.Strokes.back();
        t.Workout.Distance = last.Distance;
        t.Workout.Time = last.Time;
        t.Workout.Energy = last.EnergySum;
        t.Workout.AveragePower = 220.0f;
        const std::string file = folder.file(name);
        EXPECT_TRUE(WriteVtgFile(file, t, false));
        return file;
    }

    // A modal window is measured page by page, each icon under the mouse, before it is
    // answered: on a busy machine that takes longer than an unanswered window is given.
    test::ScopedModalPatience patience_{std::chrono::seconds(60)};
    std::optional<test::ApplicationFont> font_;
    std::optional<test::DarkPalette> dark_;
    test::SweepFindings findings_;
    bool modalless_ = false;
};

TEST_P(WindowSweep, EveryWindowAndPageIsWholeWithinReachAndReadable) {
    // Colours first: every window then opens in them.
    if (GetParam().picked != Picked::None) {
        const bool dark = GetParam().picked == Picked::Dark;
        WithModal([&] { ChooseFromMenu(main_->ViewOptions); }, "Options (picking colours)", [&](QWidget* modal) {
            auto* d = qobject_cast<TfrmOptions*>(modal);
            ASSERT_NE(d, nullptr);
            if (d->cbxDefault->isChecked())
                QTest::mouseClick(d->cbxDefault, Qt::LeftButton, {}, QPoint(6, d->cbxDefault->height() / 2));
            for (const auto& [button, colour] : {std::pair{d->btbDialog, dark ? kDarkDialog : kLightDialog},
                                                 std::pair{d->btbWindow, dark ? kDarkWindow : kLightWindow}}) {
                d->ChooseColor = [colour = colour](QColor& c) {
                    c = colour;
                    return true;
                };
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QTest::mouseClick(d->btbOk, Qt::LeftButton);
        });
        ASSERT_FALSE(main_->Settings.DefaultAppearance);
    }
    test::SweepWindow(main_.get(), Where("main window"), findings_);

    // Two interval trainings of more than a hundred strokes.
    for (const auto& [file, title, colour] : {std::tuple{"first.vtg", "First session", TColor{0x000000C0}},
                                              std::tuple{"second.vtg", "Second session", TColor{0x00A06000}}}) {
        const std::string name = IntervalTrainingFile(file, title, colour);
        ASSERT_NE(main_->OpenFile("", name), nullptr) << name;
    }
    QApplication::processEvents();
    for (int i = 0; i < main_->TrainingCount(); ++i)
        findings_.dataColours.push_back(ColorToQColor(main_->TrainingRef(i)->Header.Color));
    auto* training = TrainingWindows().front();
    main_->ActivateMDIChild(training);
    QApplication::processEvents();
    test::SweepWindow(training, Where("training window"), findings_);
    // The results dialog: a click on the Workout page's totals.
    QTabBar* tabs = training->pclTraining->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(training->pclTraining->indexOf(training->tshWorkout)).center());
    QApplication::processEvents();
    modalless_ = false;
    WithModal([&] { test::WindowClick(training->gbxTotals, Qt::LeftButton, training->gbxTotals->rect().center()); },
              "results");
    if (modalless_) findings_.Add(Where("results"), "-", QString(), "a click on the totals opened no dialog");

    // Every item of the menus that opens a window ("..."), as the user chooses it.
    std::set<QWidget*> swept{training};
    for (QAction* top : main_->menuBar()->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->isSeparator() || item->menu() != nullptr || !item->isVisible()) continue;
            if (!item->text().endsWith(QLatin1String("...")) || kNotSwept.count(item->objectName()) != 0) continue;
            main_->UpdateActions();
            if (!item->isEnabled()) continue;
            const std::string what = QString(item->text()).remove(QLatin1Char('&')).toStdString();
            modalless_ = false;
            WithModal([&] { ChooseFromMenu(item); }, what);
            if (!modalless_) continue;
            QApplication::processEvents();
            QWidget* active = main_->MdiArea()->activeSubWindow() != nullptr
                                  ? main_->MdiArea()->activeSubWindow()->widget()
                                  : nullptr;
            if (active == nullptr || swept.count(active) != 0) continue;
            swept.insert(active);
            test::SweepWindow(active, Where(what), findings_);
        }
    }

    // The summary with its Z axis (a line over the bars) and its marks on, as the user
    // ticks them.
    if (auto* summary = qobject_cast<TfrmSummary*>(main_->SummaryWindow.data())) {
        main_->ActivateMDIChild(summary);
        for (QCheckBox* box : {summary->cbxZ, summary->cbxMarks})
            if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QApplication::processEvents();
        test::SweepWindow(summary, Where("summary, Z axis and marks"), findings_);
    } else {
        findings_.Add(Where("summary"), "-", QString(), "Analyse > Summary opened no window");
    }

    // The browse window in each of its views.
    if (auto* browse = main_->BrowseWindow.data()) {
        main_->ActivateMDIChild(browse);
        for (const char* view : {"Show large icons", "Show small icons", "Show listview", "Show filedetails"}) {
            QToolButton* button = nullptr;
            for (QToolButton* b : browse->findChildren<QToolButton*>())
                if (b->toolTip() == QLatin1String(view)) button = b;
            if (button == nullptr) {
                findings_.Add(Where("browse"), view, QString(), "no such view button");
                continue;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            test::SweepWindow(browse, Where(std::string("browse, ") + view), findings_);
        }
    } else {
        findings_.Add(Where("browse"), "-", QString(), "File > Browse opened no window");
    }

    // Every document window maximised in turn: it fills the document area exactly.
    for (QMdiSubWindow* sub : main_->MdiArea()->subWindowList()) {
        if (sub->widget() == nullptr) continue;
        main_->ActivateMDIChild(sub->widget());
        Maximise(sub);
        QApplication::processEvents();
        const std::string where = Where("main window, " + Name(sub->widget()) + " maximised");
        test::sweep::CheckScrollBars(main_.get(), where, findings_);
        test::SweepWindow(sub->widget(), where, findings_);
    }
    if (QMdiSubWindow* sub = main_->MdiArea()->activeSubWindow()) sub->showNormal();
    QApplication::processEvents();

    // The row window: View > Row, the new-session dialog answered with OK; its pages one
    // after the other by a click on its status bar; the connect dialog and a value's options.
    WithModal([&] { ChooseFromMenu(main_->ViewRow); }, "new session",
              [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    if (auto* row = qobject_cast<TfrmRow*>(main_->RowWindow.data())) {
        QApplication::processEvents();
        for (int page = 0; page < row->pgcRow->count(); ++page) {
            test::SweepWindow(row, Where("row window, page " + std::to_string(page)), findings_);
            QTest::mouseClick(row->StatusBar, Qt::LeftButton);
            QApplication::processEvents();
        }
        WithModal([&] { QTest::mouseClick(row->btnConnect, Qt::LeftButton); }, "connect");
        QWidget* cell = nullptr;
        for (QWidget* w : row->findChildren<QWidget*>())
            if (QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("TValueCell")) &&
                w->isVisible()) {
                cell = w;
                break;
            }
        if (cell != nullptr)
            WithModal([&] { QTest::mouseDClick(cell, Qt::LeftButton); }, "value options");
        else
            findings_.Add(Where("row window"), "-", QString(), "no value cell to open the value options from");
    } else {
        findings_.Add(Where("row window"), "-", QString(), "View > Row opened no row window");
    }

    // The update offer as a check finds one.
    {
        const TUpdateInformation offer(
            "Version=99.0.0\r\nName=PELM\r\nDescription=Rowing faster\r\nDate=2026-12-01\r\n"
            "Homepage=https://www.vandro.nl/\r\n");
        TfrmUpdate dialog(offer, false, main_->UpdateEnvironment(), main_.get());
        dialog.show();
        QApplication::processEvents();
        test::SweepWindow(&dialog, Where("update"), findings_);
    }

    EXPECT_TRUE(findings_.Empty()) << findings_.Count() << " faults:\n" << findings_.Text();
}

std::string DesktopName(const ::testing::TestParamInfo<Desktop>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowSweep,
    ::testing::Values(Desktop{"9pt light", 9, false, Picked::None}, Desktop{"12pt light", 12, false, Picked::None},
                      Desktop{"9pt dark", 9, true, Picked::None}, Desktop{"12pt dark", 12, true, Picked::None},
                      Desktop{"9pt light, dark colours picked", 9, false, Picked::Dark},
                      Desktop{"12pt light, dark colours picked", 12, false, Picked::Dark},
                      Desktop{"9pt dark, light colours picked", 9, true, Picked::Light},
                      Desktop{"12pt dark, light colours picked", 12, true, Picked::Light}),
    DesktopName);

}  // namespace
}  // namespace pelm
