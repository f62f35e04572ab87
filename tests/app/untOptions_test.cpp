// The Options dialog on the screen: OK hands every option to the main window and the
// settings file, Cancel changes nothing, "Register now" acts at once, the axes grids'
// editors, and the appearance reaching the open windows.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include "support/accessible_toggle.h"

#include "ui/gridmodel.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>
#include <memory>

#include "app/untMain.h"
#include "app/untOptions.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "support/dark_palette.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "ui/MBar.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

// The Expected settings compare against this value after the ChooseColor stub returns QColor(255,
// 0, 0), so that colour must convert to it.
constexpr TColor kRed = 0x0000FF;

// Each test gets a fresh main window over an emptied settings file. TearDown destroys the window,
// flushes deferred deletions and then removes the file.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        settingsFile = GetIniFileName(1);
        ASSERT_FALSE(settingsFile.empty());
        // Emptying the file means the new main window reads no options stored by an earlier test.
        test::PutText(settingsFile, "");
        main = std::make_unique<TfrmMain>();
        main->SetModalSplash(false);
    }
    void TearDown() override {
        main.reset();
        // Widgets scheduled with deleteLater are destroyed now, before the next test's main window
        // exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::remove(settingsFile.c_str());
    }
    // Runs the Options action; work is done on the shown dialog, then OK or Cancel.
    void RunOptions(const std::function<void(TfrmOptions&)>& work, bool ok) {
        // trigger() runs the dialog modally and only returns after it closes. The work is
        // therefore queued on a zero timer that fires inside the dialog's own event loop. It finds
        // the dialog as the active modal widget, runs the work, and clicks OK or Cancel to end it.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            work(*dialog);
            (ok ? dialog->btbOk : dialog->btbCancel)->click();
        });
        main->ViewOptions->trigger();
        // ran stays false if the timer never found a modal dialog, for example when the action
        // opened nothing.
        EXPECT_TRUE(ran);
    }
    // Every option away from its default through the controls.
    static void ChangeEverything(TfrmOptions& d) {
        // Stubs replace the pickers so no real dialog opens: the font becomes 14-point italic,
        // every colour red, and the chosen folder /srv/calendar.
        d.ChooseFont = [](QFont& font) {
            font.setPointSize(14);
            font.setItalic(true);
            return true;
        };
        d.ChooseColor = [](QColor& color) {
            color = QColor(255, 0, 0);
            return true;
        };
        d.ChooseFolder = [](QString& folder) {
            folder = QStringLiteral("/srv/calendar");
            return true;
        };
        // The default appearance goes off first, because while it is on the font and colour
        // buttons change nothing.
        d.cbxDefault->click();
        for (QPushButton* button : {d.btbFont, d.btbText, d.btbDialog, d.btbWindow}) button->click();
        d.clbTrainingsLegend->item(2)->setCheckState(Qt::Unchecked);
        d.clbTrainingsLegend->item(0)->setCheckState(Qt::Checked);
        d.clbCalendarLegend->item(4)->setCheckState(Qt::Unchecked);
        d.sbrCalendarWeeks->setValue(26);
        d.btbCalendarPath->click();
        d.cbxAutoSave->click();
        d.edtAutoSave->setText(QStringLiteral("/srv/auto/{date}.vtg"));
        // setText does not emit editingFinished, so it is emitted by hand, as leaving the edit
        // would.
        emit d.edtAutoSave->editingFinished();
        d.cbxAutoIncrement->click();
        // Auto close is picked only after auto save is on, since without auto save the choice is
        // forced back to 0.
        d.autoCloseGroup->button(2)->click();
        d.sbrPlaySpeed->setValue(200);
        for (QCheckBox* box : {d.cbxMultipleCopies, d.cbxConfirmExit, d.cbxKORAShortcuts, d.cbxAudibleCatch,
                               d.cbxInverseColor, d.cbxUniqueColor, d.cbxAutoConnect}) {
            box->click();
        }
        d.windowSizeGroup->button(3)->click();
        d.clbFiletypes->item(1)->setCheckState(Qt::Unchecked);
        d.connectTypeGroup->button(3)->click();
        d.edtSyncPath->setText(QStringLiteral("/srv/sync"));
        emit d.edtSyncPath->editingFinished();
    }
    // Builds on the settings before the run, so fields ChangeEverything leaves alone still compare
    // equal. Trainings legend: 0x04 loses item 2 and gains item 0, giving 0x01. Calendar legend:
    // 0x34 loses item 4, giving 0x24.
    static TProgramSettings Expected(const TProgramSettings& before) {
        TProgramSettings v = before;
        v.DefaultAppearance = false;
        v.Font.size = 14;
        v.Font.italic = true;
        v.TextColor = v.DialogColor = v.WindowColor = kRed;
        v.TrainingsLegend = 0x01;
        v.CalendarLegend = 0x24;
        v.CalendarWeeks = 26;
        v.CalendarPath = "/srv/calendar";
        v.AutoSave = true;
        v.AutoPath = "/srv/auto/{date}.vtg";
        v.AutoIncrement = true;
        v.AutoClose = 2;
        v.PlaySpeed = 200;
        // Each of the seven boxes is clicked once and so flips. ConfirmExit starts on and ends
        // off, and the others start off and end on.
        v.MultipleCopies = v.KORAShortcuts = v.AudibleCatch = v.InverseColor = v.UniqueColor = true;
        v.ConfirmExit = false;
        v.AutoConnect = true;
        v.WindowSize = 3;
        // Unchecking file type item 1 shows up as register entry 1.
        v.Register[1] = false;
        v.ConnectType = 3;
        // The sync path gains its trailing separator when editingFinished is emitted.
        v.SyncPath = "/srv/sync/";
        return v;
    }

    std::string settingsFile;
    std::unique_ptr<TfrmMain> main;
};

// The options must reach Settings at OK, survive SaveSettings and a direct reread of the ini file,
// and be read back by a new main window.
TEST_F(OptionsDialog, OkTakesEveryOptionAndTheSettingsFileKeepsThem) {
    const TProgramSettings expected = Expected(main->Settings);
    RunOptions(ChangeEverything, true);
    EXPECT_EQ(main->Settings, expected);
    EXPECT_EQ(main->FileOpen->shortcut(), QKeySequence(Qt::Key_F9)) << "the shortcut set follows at once";

    main->SaveSettings();
    IniFile ini(settingsFile);
    TProgramSettings reread;
    ReadProgramSettings(ini, reread);
    EXPECT_EQ(reread, expected);
    // The first window is gone before the second is made, so the second can only get the options
    // from the settings file.
    main.reset();
    main = std::make_unique<TfrmMain>();
    EXPECT_EQ(main->Settings, expected) << "after a restart";
}

// A radio button an accessibility tool toggles (no click) is the choice OK takes.
TEST_F(OptionsDialog, ARadioButtonToggledByAnAccessibilityToolIsTheOptionTaken) {
    // A Row links a radio group in the dialog with a settings field through member pointers, so
    // one loop handles all three groups.
    struct Row {
        const char* name;
        QButtonGroup* TfrmOptions::*group;
        int id;
        int TProgramSettings::*value;
    };
    const std::vector<Row> rows = {{"auto close", &TfrmOptions::autoCloseGroup, 2, &TProgramSettings::AutoClose},
                                   {"window size", &TfrmOptions::windowSizeGroup, 3, &TProgramSettings::WindowSize},
                                   {"connect type", &TfrmOptions::connectTypeGroup, 3, &TProgramSettings::ConnectType}};
    TProgramSettings expected = main->Settings;
    expected.AutoSave = true;
    // Each group's chosen id is written into its field through the member pointer.
    for (const Row& r : rows) expected.*r.value = r.id;
    RunOptions(
        [&](TfrmOptions& d) {
            d.cbxAutoSave->click();  // the auto close choice is open only with auto save
            for (const Row& r : rows) {
                SCOPED_TRACE(r.name);
                // The toggle arrives without a click signal. For OK to take the choice, the dialog
                // has to follow the group's checked state.
                test::ToggleByAccessibility((d.*r.group)->button(r.id));
                EXPECT_EQ((d.*r.group)->checkedId(), r.id);
            }
        },
        true);
    for (const Row& r : rows) EXPECT_EQ(main->Settings.*r.value, r.id) << r.name;
    EXPECT_EQ(main->Settings, expected);
}

// A desktop font of 12 points widens the dialog, and the Axes page's description wraps
// instead of being cut at the page's edge.
TEST_F(OptionsDialog, ALargerDesktopFontWidensTheDialogAndTheAxesTextShowsWhole) {
    // The application font is process-wide, so it is restored at the end for the tests that
    // follow.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(12);
    QApplication::setFont(large);
    RunOptions(
        [](TfrmOptions& d) {
            EXPECT_GT(d.width(), 420);
            QTest::mouseClick(d.pgcOptions->tabButton(2), Qt::LeftButton);  // Axes
            auto* caption = d.findChild<QLabel*>(QStringLiteral("lblAxes"));
            ASSERT_NE(caption, nullptr);
            ASSERT_TRUE(caption->isVisible());
            // At the label's current width, heightForWidth must not exceed its height, so the
            // wrapped text is shown in full.
            EXPECT_LE(caption->heightForWidth(caption->width()), caption->height());
            EXPECT_TRUE(d.rect().contains(QRect(caption->mapTo(&d, QPoint(0, 0)), caption->size())));
            // Every cell of the summary's axes, the times of the 500 m row too.
            QTableWidget* grid = d.sgdAxes[0];
            for (int row = 0; row < grid->rowCount(); ++row) {
                for (int col = 0; col < grid->columnCount(); ++col) {
                    const QTableWidgetItem* item = grid->item(row, col);
                    // Cells without an item are skipped.
                    if (item == nullptr) continue;
                    // Each column must be at least as wide as GridTextWidth reports for every text
                    // it holds.
                    EXPECT_GE(grid->columnWidth(col), GridTextWidth(grid->font(), item->text())) << item->text().toStdString();
                }
            }
        },
        false);
    QApplication::setFont(before);
}

// At a 9, 11 and 12 point desktop font the Parameters page shows each line whole (no line
// runs past the page's right edge), and each axes grid shows all five columns, "Step" too,
// without a horizontal scroll.
TEST_F(OptionsDialog, TheParametersLinesAndEveryAxesColumnFitTheDialogInAnyDesktopFont) {
    struct Case {
        int points;
    };
    for (const Case c : {Case{9}, Case{11}, Case{12}}) {
        SCOPED_TRACE(testing::Message() << c.points << " pt");
        // The font object is held for this iteration, so each RunOptions runs at that point size.
        const test::ApplicationFont desktop(c.points);
        RunOptions(
            [](TfrmOptions& d) {
                QTest::mouseClick(d.pgcOptions->tabButton(7), Qt::LeftButton);  // Parameters
                // Pending layout events are processed before visibility and scroll ranges are
                // read.
                QApplication::processEvents();
                ASSERT_TRUE(d.memParameters->isVisible());
                EXPECT_FALSE(d.memParameters->toPlainText().isEmpty());
                // A maximum of 0 means no line is wider than the viewport.
                EXPECT_EQ(d.memParameters->horizontalScrollBar()->maximum(), 0);
                QTest::mouseClick(d.pgcOptions->tabButton(2), Qt::LeftButton);  // Axes
                auto* tabs = d.pgcAxes->findChild<QTabBar*>();
                ASSERT_NE(tabs, nullptr);
                for (int g = 0; g < 3; ++g) {
                    // The axes tab is clicked at its centre, so the switch goes through the tab
                    // bar as a user's click would.
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(g).center());
                    QApplication::processEvents();
                    ASSERT_EQ(d.pgcAxes->currentIndex(), g);
                    QTableWidget* grid = d.sgdAxes[static_cast<std::size_t>(g)];
                    ASSERT_TRUE(grid->isVisible());
                    int columns = 0;
                    for (int col = 0; col < grid->columnCount(); ++col) columns += grid->columnWidth(col);
                    // The summed column widths must fit the viewport, which is what leaves the
                    // horizontal scroll range at 0.
                    EXPECT_LE(columns, grid->viewport()->width()) << "grid " << g;
                    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "grid " << g;
                }
            },
            false);
    }
}

// Nine pages: at the dialog's own size every tab is in sight, none covers another, and a
// click or Ctrl+Tab shows its page.
TEST_F(OptionsDialog, EveryTabIsInSightAndAClickOrCtrlTabShowsItsPage) {
    RunOptions(
        [](TfrmOptions& d) {
            TPageControl& pages = *d.pgcOptions;
            ASSERT_EQ(pages.count(), 9);
            // The nine tabs need more than one row at the dialog's own size.
            EXPECT_GT(pages.rowCount(), 1);
            std::vector<QRect> seen;
            for (int i = 0; i < pages.count(); ++i) {
                QAbstractButton* tab = pages.tabButton(i);
                ASSERT_NE(tab, nullptr);
                // The tab's rectangle in dialog coordinates, so it can be checked against the
                // dialog and against earlier tabs.
                const QRect r(tab->mapTo(&d, QPoint(0, 0)), tab->size());
                SCOPED_TRACE(pages.tabText(i).toStdString());
                EXPECT_TRUE(tab->isVisible());
                EXPECT_TRUE(d.rect().contains(r));
                EXPECT_GE(tab->width(), tab->sizeHint().width());  // the caption whole
                // Each tab is checked against every earlier one, so all pairs are covered.
                for (const QRect& other : seen) EXPECT_FALSE(other.intersects(r));
                seen.push_back(r);
                // Above the page, not over it.
                EXPECT_LE(r.bottom(), pages.currentWidget()->mapTo(&d, QPoint(0, 0)).y());
            }
            const int connect = 8;
            EXPECT_EQ(pages.tabText(connect), QStringLiteral("Co&nnect"));
            QTest::mouseClick(pages.tabButton(connect), Qt::LeftButton);
            EXPECT_EQ(pages.currentIndex(), connect);
            EXPECT_TRUE(d.cbxAutoConnect->isVisible());
            EXPECT_TRUE(d.rgpConnectType->isVisible());
            d.cbxAutoConnect->setFocus();
            // Ctrl+Tab from the last page wraps to the first, and Ctrl+Shift+Backtab from the
            // first wraps back to the last.
            QTest::keyClick(d.cbxAutoConnect, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(pages.currentIndex(), 0);  // past the last page to the first
            QTest::keyClick(d.cbxDefault, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(pages.currentIndex(), connect);
        },
        false);
}

// The calendar's base path chosen with its button: a short one shows whole, a long one is
// shortened in its middle within the dialog's width, its last folder in sight, the whole
// path in the tip and for a screen reader; the dialog keeps its width.
TEST_F(OptionsDialog, TheCalendarPathShowsWholeOrShortenedInItsMiddleWithinTheDialog) {
    struct Case {
        const char* name;
        QString path;
        bool whole;
    };
    const QString longPath = QStringLiteral(
        "/home/rower/a folder with a rather long name for the trainings of this winter"
        "/and another one below it for the club's evening sessions/calendar");
    for (const Case& c : {Case{"short", QStringLiteral("/srv/calendar"), true}, Case{"long", longPath, false}}) {
        SCOPED_TRACE(c.name);
        RunOptions(
            [&](TfrmOptions& d) {
                TPageControl& pages = *d.pgcOptions;
                // The page holding the calendar button is found by ancestry rather than by a fixed
                // index, and its tab is clicked.
                for (int i = 0; i < pages.count(); ++i) {
                    if (!pages.widget(i)->isAncestorOf(d.btbCalendarPath)) continue;
                    QTest::mouseClick(pages.tabButton(i), Qt::LeftButton);
                }
                ASSERT_TRUE(d.btbCalendarPath->isVisible());
                const int width = d.width();
                // The stub captures the case by reference, which is valid because it runs only
                // within this iteration's RunOptions.
                d.ChooseFolder = [&](QString& folder) {
                    folder = c.path;
                    return true;
                };
                QTest::mouseClick(d.btbCalendarPath, Qt::LeftButton);
                QApplication::processEvents();
                TPathLabel& label = *d.lblCalendarPath;
                EXPECT_EQ(d.width(), width);
                EXPECT_TRUE(d.rect().contains(QRect(label.mapTo(&d, QPoint(0, 0)), label.size())));
                // The displayed text's width must fit the label's contents, whether whole or
                // shortened.
                EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
                // Only the short path may appear unchanged; the long one must differ.
                EXPECT_EQ(label.text() == c.path, c.whole) << label.text().toStdString();
                EXPECT_TRUE(label.text().endsWith(QStringLiteral("/calendar")));
                EXPECT_EQ(label.toolTip(), c.path);
                EXPECT_EQ(label.accessibleName(), c.path);
            },
            false);
    }
}

// An accessibility tool chooses a page through its tab's accessible toggle action, which
// checks the tab without a click: the page shows, as after a click.
TEST_F(OptionsDialog, ATabChosenByAnAccessibilityToolShowsItsPage) {
    struct Row {
        const char* caption;
        int tab;
        std::function<QWidget*(TfrmOptions&)> shown;  // a control of the page
    };
    const std::vector<Row> rows = {
        {"Co&nnect", 8, [](TfrmOptions& d) { return d.cbxAutoConnect; }},
        {"A&xes", 2, [](TfrmOptions& d) { return d.pgcAxes; }},
        {"&File types", 6, [](TfrmOptions& d) { return d.clbFiletypes; }},
        {"&Appearance", 0, [](TfrmOptions& d) { return d.cbxDefault; }},
    };
    RunOptions(
        [&](TfrmOptions& d) {
            TPageControl& pages = *d.pgcOptions;
            for (const Row& r : rows) {
                SCOPED_TRACE(r.caption);
                ASSERT_EQ(pages.tabText(r.tab), QString::fromUtf8(r.caption));
                // processEvents lets the page switch that follows the checked tab take effect
                // before it is checked.
                test::ToggleByAccessibility(pages.tabButton(r.tab));
                QApplication::processEvents();
                EXPECT_TRUE(pages.tabButton(r.tab)->isChecked());
                EXPECT_EQ(pages.currentIndex(), r.tab);
                EXPECT_TRUE(r.shown(d)->isVisible());
            }
        },
        false);
}

// Cancel must leave the settings and the StrokeParameters catalogue as they were. "Register now"
// must still have called the registrar exactly once with the list as it stood at the click.
TEST_F(OptionsDialog, CancelChangesNeitherTheOptionsNorTheAxesButRegisterNowHasActed) {
    std::vector<std::array<bool, kRegisterTypes>> registered;
    main->FileTypeRegistrar = [&registered](const std::array<bool, kRegisterTypes>& types) {
        registered.push_back(types);
    };
    const TProgramSettings before = main->Settings;
    // A copy of the catalogue entry, to compare with after Cancel.
    const ParameterType axis = StrokeParameters[3];
    RunOptions(
        [](TfrmOptions& d) {
            ChangeEverything(d);
            QTableWidget* grid = d.sgdAxes[2];
            // Grid rows are entry index plus one, with row 0 holding the headers, so entry 3 shows
            // in row 4. Mode text "2" selects Manual, and column 3 (Max) shows 99 as "99.0".
            d.AxesEdited(AxesGrid::StrokeData, 3, 1, QStringLiteral("2"));
            d.AxesEdited(AxesGrid::StrokeData, 3, 3, QStringLiteral("99"));
            EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("Manual"));
            EXPECT_EQ(grid->item(4, 3)->text(), QStringLiteral("99.0"));
            d.btnRegisterNow->click();
        },
        false);
    EXPECT_EQ(main->Settings, before);
    EXPECT_EQ(StrokeParameters[3].AxisMode, axis.AxisMode);
    EXPECT_EQ(StrokeParameters[3].Max, axis.Max);
    ASSERT_EQ(registered.size(), 1u);
    // Entry 1 is false because ChangeEverything unchecked file type item 1 before the click.
    EXPECT_EQ(registered[0], (std::array<bool, 8>{true, false, true, true, true, true, true, true}));
}

TEST_F(OptionsDialog, OkPutsTheAxesScalingIntoTheCatalogues) {
    RunOptions(
        [](TfrmOptions& d) {
            // Column 1 "2" selects Manual, and column 2 holds Min, which OK must put into
            // IntervalParameters.
            d.AxesEdited(AxesGrid::Intervals, 1, 1, QStringLiteral("2"));
            d.AxesEdited(AxesGrid::Intervals, 1, 2, QStringLiteral("120"));
        },
        true);
    EXPECT_EQ(IntervalParameters[1].AxisMode, AxisModeManual);
    EXPECT_EQ(IntervalParameters[1].Min, 120.0f);
}

TEST_F(OptionsDialog, WithoutARegistrarRegisterNowIsOff) {
    // A dialog made on its own has no registrar, so the button starts disabled until SetRegistrar
    // supplies one.
    TfrmOptions dialog;
    EXPECT_FALSE(dialog.btnRegisterNow->isEnabled());
    dialog.SetRegistrar([](const std::array<bool, kRegisterTypes>&) {});
    EXPECT_TRUE(dialog.btnRegisterNow->isEnabled());
}

TEST_F(OptionsDialog, RegisterNowOfTheMainWindowsDialogRegistersTheCheckedTypesForThisUser) {
    test::TempFolder data;
    // XDG_DATA_HOME points at a temporary folder, so the mime package and the desktop entry are
    // written there and read back below.
    const test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().string());
    RunOptions(
        [](TfrmOptions& d) {
            EXPECT_TRUE(d.btnRegisterNow->isEnabled());
            EXPECT_TRUE(d.btnRegisterNow->toolTip().isEmpty());
            // The list's order: qlo, ved, ves, vtg, ...; the training type alone stays checked.
            for (int i = 0; i < d.clbFiletypes->count(); ++i) {
                d.clbFiletypes->item(i)->setCheckState(i == 3 ? Qt::Checked : Qt::Unchecked);
            }
            d.btnRegisterNow->click();
        },
        false);
    // Only the vtg type was checked, so the package must hold its glob and not the qlo one, and
    // the desktop entry must list only its mime type.
    const std::string package = test::FileText(data.file("mime/packages/pelm.xml"));
    EXPECT_NE(package.find("<glob pattern=\"*.vtg\"/>"), std::string::npos);
    EXPECT_EQ(package.find("<glob pattern=\"*.qlo\"/>"), std::string::npos);
    EXPECT_NE(test::FileText(data.file("applications/pelm.desktop")).find("\nMimeType=application/x-pelm-vtg;\n"),
              std::string::npos);
}

// The dialog is shown on its own, not modal, and loaded with the main window's settings, so tests
// reach its controls directly. TearDown destroys it before the main window.
class OptionsGrid : public OptionsDialog {
protected:
    void SetUp() override {
        OptionsDialog::SetUp();
        dialog = std::make_unique<TfrmOptions>();
        dialog->SetValues(main->Settings);
        dialog->show();
    }
    void TearDown() override {
        dialog.reset();
        OptionsDialog::TearDown();
    }
    // Opens a persistent editor on the cell and returns the widget the delegate created. Tests can
    // then drive it and push its value with setModelData.
    QWidget* Editor(QTableWidget* grid, int row, int column) {
        grid->openPersistentEditor(grid->item(row, column));
        return grid->indexWidget(grid->model()->index(row, column));
    }
    std::unique_ptr<TfrmOptions> dialog;
};

// Row 6 holds entry 5, whose mode is Range. Its editor offers three modes without Range and so
// starts with no current index. Choosing index 1 writes "Double", and column 4 keeps "-".
TEST_F(OptionsGrid, ARangeRowShowsRangeAndItsModeEditorOffersTheOtherThree) {
    QTableWidget* grid = dialog->sgdAxes[0];
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Scaling"));
    EXPECT_EQ(grid->item(6, 0)->text(), QString::fromStdString(TrainingParameters[5].ShortName));
    EXPECT_EQ(grid->item(6, 1)->text(), QStringLiteral("Range"));
    auto* box = qobject_cast<QComboBox*>(Editor(grid, 6, 1));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("Manual"));
    EXPECT_EQ(box->currentIndex(), -1);
    box->setCurrentIndex(1);
    grid->itemDelegate()->setModelData(box, grid->model(), grid->model()->index(6, 1));
    EXPECT_EQ(grid->item(6, 1)->text(), QStringLiteral("Double"));
    EXPECT_EQ(grid->item(6, 4)->text(), QStringLiteral("-"));
}

// The design widths (55 pixels) cut "Maximum" and the longer parameter names.
TEST_F(OptionsGrid, TheAxesGridsShowTheirHeadersAndParameterNamesWhole) {
    for (QTableWidget* grid : dialog->sgdAxes) {
        SCOPED_TRACE(grid->objectName().toStdString());
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* header = grid->item(0, column);
            ASSERT_NE(header, nullptr);
            EXPECT_GE(grid->columnWidth(column), GridTextWidth(grid->font(), header->text()))
                << header->text().toStdString();
        }
        for (int row = 1; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* name = grid->item(row, 0);
            if (name == nullptr) continue;
            EXPECT_GE(grid->columnWidth(0), GridTextWidth(grid->font(), name->text())) << name->text().toStdString();
        }
    }
}

// The host records the warnings the dialog raises. Entry 2, in row 3, is made Manual so its column
// 3 is editable. Typing "fast" must raise one warning quoting it and leave the cell's text as it
// was.
TEST_F(OptionsGrid, ABadTypedValueShowsAWarningAndTheCellKeepsItsValue) {
    test::RecordingHost host;
    QTableWidget* grid = dialog->sgdAxes[1];
    dialog->AxesEdited(AxesGrid::Intervals, 2, 1, QStringLiteral("2"));
    const QString before = grid->item(3, 3)->text();
    auto* edit = qobject_cast<QLineEdit*>(Editor(grid, 3, 3));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("fast"));
    grid->itemDelegate()->setModelData(edit, grid->model(), grid->model()->index(3, 3));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("'fast'"), std::string::npos) << host.warnings[0];
    EXPECT_EQ(grid->item(3, 3)->text(), before);
    // Row 2 is entry 1, still in Auto, so its column 2 must not be editable.
    EXPECT_FALSE(grid->item(2, 2)->flags() & Qt::ItemIsEditable) << "an Auto row has no values to type";
}

TEST_F(OptionsGrid, TheSyncPathGetsItsSeparatorWhenTheEditIsLeft) {
    dialog->edtSyncPath->setText(QStringLiteral("/srv/rowing"));
    emit dialog->edtSyncPath->editingFinished();
    // Both the edit and the working copy must show the added separator.
    EXPECT_EQ(dialog->edtSyncPath->text(), QStringLiteral("/srv/rowing/"));
    EXPECT_EQ(dialog->Values().SyncPath, "/srv/rowing/");
}

TEST_F(OptionsGrid, UncheckingAutoSaveSetsDoNotAndDisablesTheChoice) {
    dialog->cbxAutoSave->click();
    dialog->autoCloseGroup->button(1)->click();
    // The auto close choice is enabled only while auto save is on. Unchecking auto save disables
    // it and checks button 0.
    EXPECT_TRUE(dialog->rgpAutoClose->isEnabled());
    dialog->cbxAutoSave->click();
    EXPECT_FALSE(dialog->rgpAutoClose->isEnabled());
    EXPECT_TRUE(dialog->autoCloseGroup->button(0)->isChecked());
    EXPECT_EQ(dialog->Values().AutoClose, 0);
}

// TakeOptions must restyle windows already open and windows opened afterwards. Returning to the
// default appearance brings back the system message font and drops the red ground.
TEST_F(OptionsDialog, TheAppearanceReachesTheOpenWindowsAndTheOnesOpenedLater) {
    main->show();
    TfrmTraining* first = main->NewTraining("");
    ASSERT_NE(first, nullptr);
    TProgramSettings values = main->Settings;
    values.DefaultAppearance = false;
    values.Font.size = 15;
    values.DialogColor = kRed;
    main->TakeOptions(values);
    for (TfrmTraining* window : {first, main->NewTraining("")}) {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->font().pointSize(), 15);
        EXPECT_EQ(window->palette().color(QPalette::Window), QColor(255, 0, 0));
    }
    EXPECT_EQ(main->font().pointSize(), 15);

    values.DefaultAppearance = true;
    main->TakeOptions(values);
    EXPECT_EQ(first->font().pointSize(), SystemMessageFont().pointSize());
    EXPECT_NE(first->palette().color(QPalette::Window), QColor(255, 0, 0));
}

// The user's own colours picked in the Options dialog (default off, a dark dialog colour,
// white text): the menu bar, the toolbar's pictures and the status bar write in white on
// the dark ground; default on again, they follow the palette as before. On both palettes.
TEST_F(OptionsDialog, TheBarsWriteInTheUsersTextColourOnTheirDialogColour) {
    const QColor ground(0x20, 0x30, 0x40);
    const QColor white(Qt::white);
    for (const bool darkDesktop : {false, true}) {
        SCOPED_TRACE(darkDesktop ? "dark palette" : "light palette");
        // The dark palette exists only in the second round and is released at the end of its
        // iteration.
        std::optional<test::DarkPalette> dark;
        if (darkDesktop) dark.emplace();
        main->show();
        QApplication::processEvents();
        QToolBar* toolbar = nullptr;
        for (QToolBar* bar : main->MenuBar->Toolbars())
            if (bar->widgetForAction(main->ViewOptions) != nullptr) toolbar = bar;
        ASSERT_NE(toolbar, nullptr);
        QWidget* optionsButton = toolbar->widgetForAction(main->ViewOptions);
        // Opens the dialog through its toolbar button, using the same queued-timer pattern as
        // RunOptions. The default box is clicked only when its state differs from the wanted one,
        // at a point near its left end.
        const auto pick = [&](bool userColours) {
            QTimer::singleShot(0, [&, userColours] {
                auto* d = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                if (d->cbxDefault->isChecked() == userColours)
                    QTest::mouseClick(d->cbxDefault, Qt::LeftButton, {}, QPoint(6, d->cbxDefault->height() / 2));
                if (userColours) {
                    for (const auto& [button, colour] : {std::pair{d->btbDialog, ground}, std::pair{d->btbText, white}}) {
                        // The init-capture copies the colour, since C++17 lambdas cannot capture a
                        // structured binding directly.
                        d->ChooseColor = [colour = colour](QColor& c) {
                            c = colour;
                            return true;
                        };
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
                }
                QTest::mouseClick(d->btbOk, Qt::LeftButton);
            });
            QTest::mouseClick(optionsButton, Qt::LeftButton);
            QApplication::processEvents();
        };
        pick(true);
        ASSERT_FALSE(main->Settings.DefaultAppearance);
        ASSERT_EQ(ColorToQColor(main->Settings.TextColor), white);
        QStatusBar* status = main->statusBar();
        for (QWidget* bar : {static_cast<QWidget*>(main->menuBar()), static_cast<QWidget*>(status)}) {
            const QImage image = bar->grab().toImage();
            // More than half the pixels must be exactly the ground, and more than 20 must be near
            // white for the texts.
            EXPECT_GT(test::CountNear(image, ground, 0), image.width() * image.height() / 2)
                << bar->metaObject()->className() << ": its ground";
            EXPECT_GT(test::CountNear(image, white, 60), 20) << bar->metaObject()->className() << ": its texts";
        }
        const QImage picture = optionsButton->grab().toImage();
        EXPECT_GT(test::CountNear(picture, white, 60), 10) << "the toolbar's picture";
        // Not a single near-black pixel may remain in the picture, so it is drawn in the text
        // colour.
        EXPECT_EQ(test::CountNear(picture, Qt::black, 60), 0) << "the toolbar's picture";

        pick(false);
        ASSERT_TRUE(main->Settings.DefaultAppearance);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        // With the default appearance back on, the menu bar's button text must match the
        // application palette's again.
        EXPECT_EQ(main->menuBar()->palette().color(QPalette::ButtonText), QApplication::palette().color(QPalette::ButtonText));
        EXPECT_GT(test::CountNear(optionsButton->grab().toImage(), text, 60), 10) << "the picture follows the palette";
    }
}

}  // namespace
}  // namespace pelm
