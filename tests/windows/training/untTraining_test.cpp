// The training window without a main window: what its pages show, the modified marks,
// workout edits, closing with auto save, and its settings.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/uPelmInfoTip_text.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "core/untVtg.h"
#include "platform/inifile.h"
#include "support/accessible_toggle.h"
#include "support/answering_columns.h"
#include "support/test_support.h"
#include "ui/gridmodel.h"
#include "ui/untFileDialog.h"
#include "ui/untSelectColumns.h"
#include "windows/charts/untChartOptions.h"
#include "windows/files/untBrowse.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using test::TempFolder;

// A host that records every call the window makes: recent files, save count, change notices and
// closed ids. The auto-save answers come from fields that each test sets.
class FakeTrainingHost : public ITrainingHost {
public:
    bool AutoSave() const override { return autoSave; }
    std::string AutoPath() const override { return autoPath; }
    bool AutoIncrement() const override { return autoIncrement; }
    bool InverseColor() const override { return false; }
    std::string LastDir() const override { return lastDir; }
    void SetLastDir(const std::string& folder) override { lastDir = folder; }
    bool CanOpenUserFiles() const override { return true; }
    bool CanChangeOptions() const override { return true; }
    void AddRecentFile(const std::string& fileName) override { recent.push_back(fileName); }
    void FileSaved() override { ++saved; }
    // Counted so that tests can check that refreshes send no change notice and that an edit sends
    // exactly one.
    void TrainingsChanged(TMDIChild*) override { ++changes; }
    // The id passed is the record's DocumentKey, 101 after Open.
    void CloseTraining(int id) override { closed.push_back(id); }

    bool autoSave = false;
    bool autoIncrement = false;
    std::string autoPath;
    std::string lastDir;
    std::vector<std::string> recent;
    int saved = 0;
    int changes = 0;
    std::vector<int> closed;
};

// The save dialog answers with a name typed under one of its filters.
class ScriptedSaveDialog : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    // Records each call and splits the filter string on ";;". It keeps the preselected filter,
    // then reports the filter at chooseFilter; an index out of range gives an empty string. It
    // returns answer, which stays empty, the dialog's cancel, unless a test sets it.
    // selectedFilter must not be null.
    QString getSaveFileName(QWidget*, const QString& title, const QString& proposedName, const QString& filter,
                            QString* selectedFilter, const QString&) override {
        titles << title;
        proposed << proposedName;
        filters = filter.split(QStringLiteral(";;"));
        preselected = *selectedFilter;
        *selectedFilter = filters.value(chooseFilter);
        return answer;
    }
    QString answer;
    int chooseFilter = 0;
    QStringList titles;
    QStringList proposed;
    QStringList filters;
    QString preselected;
};

class BrowseHost : public IBrowseHost {
public:
    bool OpenTrainingFile(const std::string&) override { return false; }
    void ReadProgress(double) override {}
    TColor DialogColor() const override { return 0x00C0C0C0; }
};

class TrainingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildAllParameters();
    }
    // Tests register dialogs that live on their own stack, so the global file dialogs are reset
    // here rather than left pointing at them.
    void TearDown() override { SetFileDialogs(nullptr); }

    // A window holding the training read from file (copied into the temporary folder).
    std::unique_ptr<TfrmTraining> Open(const std::string& fixture, const std::string& copyAs = "run.vtg") {
        // The fixture is copied into the temporary folder so that saves never touch the test data.
        // overwrite_existing allows a test to open the same fixture twice under one name.
        const std::string name = folder.file(copyAs);
        fs::copy_file(fs::path(PELM_TEST_DATA) / fixture, name, fs::copy_options::overwrite_existing);
        auto window = std::make_unique<TfrmTraining>(nullptr, &host);
        EXPECT_TRUE(ReadTrainingFile(name, window->TrainingRecord(), false));
        // A fixed key that the close test expects to see in CloseTraining.
        window->TrainingRecord().DocumentKey = 101;
        window->UpdateTraining();
        return window;
    }

    TempFolder folder;
    // Settings files and the user data folder go to the temporary folder.
    test::ScopedEnv home{"HOME", folder.path().string()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", folder.file("config")};
    RecordingHost messages;
    FakeTrainingHost host;
};

TEST_F(TrainingWindowTest, PagesShowHeaderTotalsStrokesAndIntervals) {
    auto window = Open("vtg/zero_counts.vtg");
    EXPECT_EQ(window->TrainingRecord().DocumentKey, 101);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fixture"));
    EXPECT_EQ(window->edtTitle->text(), QStringLiteral("Fixture"));
    EXPECT_EQ(window->cmbName->currentText(), QStringLiteral("Ann Rower"));
    EXPECT_EQ(window->lblTFile->text(), QStringLiteral("run.vtg"));
    EXPECT_EQ(window->edtWeight->text(), QStringLiteral("75"));
    EXPECT_FALSE(window->lblDistance->text().isEmpty());
    EXPECT_EQ(window->lblDistance->text().toStdString(), FormatTrainingParamWithUnit(window->TrainingRecord(), 0));
    const TextGrid& strokes = window->sgdStrokeData.grid();
    ASSERT_EQ(strokes.RowCount(), 2);
    // Column 0 of row 1 is the first stroke's row number, padded to four characters. The grid's
    // two rows are the header and that single stroke.
    EXPECT_EQ(strokes.Cell(0, 1), "   1");
    EXPECT_EQ(window->sgdForceCurves.grid().RowCount(), 2);

    auto intervals = Open("vtg/intervals_raw.vtg", "intervals.vtg");
    EXPECT_EQ(intervals->sgdIntervals.grid().RowCount(), 3);
    // Three rows are the header and two intervals. Column 0 of row 2 holds the second interval's
    // row number, padded like the strokes.
    EXPECT_EQ(intervals->sgdIntervals.grid().Cell(0, 2), "   2");
    // Refreshes never mark the training modified.
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
    EXPECT_EQ(host.changes, 0);
}

// A recorded training's workout cannot be changed: its fields must not look like the
// white edits beside them.
TEST_F(TrainingWindowTest, DisabledWorkoutFieldsShowTheWindowGroundAndGreyText) {
    auto window = Open("vtg/zero_counts.vtg");
    ASSERT_FALSE(IsUserContent(window->TrainingRecord()));
    const TColor list = 0x00FFFFFF;
    const TColor form = 0x00C0C0C0;
    // TColor puts blue in the third byte, so this value is expected as QColor(0, 0, 0x80) below.
    const TColor text = 0x00800000;
    // Passes the user's font and colours: text, the window ground (form) and the edits' list
    // colour.
    window->UpdateAppearance(QFont(QStringLiteral("DejaVu Sans"), 9), text, form, list);
    window->resize(640, 520);
    window->show();
    window->pclTraining->setCurrentWidget(window->tshWorkout);
    QApplication::processEvents();
    // A recorded training's weight is locked while its title stays editable. This gives one
    // disabled and one enabled edit to compare.
    ASSERT_FALSE(window->edtWeight->isEnabled());
    ASSERT_TRUE(window->edtTitle->isEnabled());
    const QPalette disabled = window->edtWeight->palette();
    // A disabled edit takes the form colour as its base, so it looks like the window ground, not a
    // white field.
    EXPECT_EQ(disabled.color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(disabled.color(QPalette::Disabled, QPalette::Text),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    // The enabled states keep the user's list colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(disabled.color(group, QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
        EXPECT_EQ(disabled.color(group, QPalette::Text), QColor(0, 0, 0x80));
    }
    // And on the screen: the inside of the disabled edit is not the list colour.
    const QImage weight = window->edtWeight->grab().toImage();
    const QImage title = window->edtTitle->grab().toImage();
    // Sampled 4 pixels in from the right edge at half height, inside the frame and clear of the
    // left-aligned text.
    const QPoint inside(weight.width() - 4, weight.height() / 2);
    EXPECT_EQ(title.pixelColor(title.width() - 4, title.height() / 2), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_NE(weight.pixelColor(inside), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(TrainingWindowTest, EditingTheTitleMarksEveryGroupOnce) {
    auto window = Open("vtg/zero_counts.vtg");
    // setText does not emit textEdited, so a programmatic change must leave Modified at 0.
    window->edtTitle->setText(QStringLiteral("never a user edit"));  // programmatic: no change
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
    // Emitting textEdited stands for a user's keystrokes, the path that marks the training
    // modified.
    emit window->edtTitle->textEdited(QStringLiteral("Morning row"));
    EXPECT_EQ(window->TrainingRecord().Header.Title.str(), "Morning row");
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morning row"));
    // Two refreshes after the edit check that the " (*)" mark is not appended again on each
    // update.
    window->UpdateTraining();
    window->UpdateTraining();
    for (QGroupBox* group : window->MarkedGroups()) {
        EXPECT_TRUE(group->title().endsWith(QStringLiteral(" (*)"))) << group->title().toStdString();
        EXPECT_EQ(group->title().count(QStringLiteral(" (*)")), 1) << group->title().toStdString();
    }
    // Exactly one change notice for the one edit, however many refreshes follow.
    EXPECT_EQ(host.changes, 1);
}

TEST_F(TrainingWindowTest, WorkoutEditWithoutAnIntegerChangesNothing) {
    auto window = Open("vtg/zero_counts.vtg");
    // Only user content has editable workout fields. The reset empties the record, and Modified is
    // cleared so that only the edits below can set it.
    window->TrainingRecord().Header.ContentType = ContentUser;
    ResetTraining(window->TrainingRecord());  // empty: the reset guard does not ask
    window->TrainingRecord().Header.Modified = 0;
    window->UpdateTraining();
    window->edtWeight->setText(QStringLiteral("7x"));
    // The exit handler is called directly, as leaving the field would call it.
    window->edtEditExit(window->edtWeight);
    EXPECT_EQ(window->TrainingRecord().Ini.Weight, 75);
    // After a refused entry the typed text stays in the edit, unlike the range refusal below,
    // which restores it. One error is reported and the training stays unmodified.
    EXPECT_EQ(window->edtWeight->text(), QStringLiteral("7x"));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
    window->edtWeight->setText(QStringLiteral("70"));
    window->edtEditExit(window->edtWeight);
    EXPECT_EQ(window->TrainingRecord().Ini.Weight, 70);
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 1);
}

TEST_F(TrainingWindowTest, AWeightNoRowerHasIsRefusedWithTheRangeAndChangesNothing) {
    auto window = Open("vtg/zero_counts.vtg");
    window->TrainingRecord().Header.ContentType = ContentUser;
    ResetTraining(window->TrainingRecord());  // empty: the reset guard does not ask
    window->TrainingRecord().Header.Modified = 0;
    window->UpdateTraining();
    // Typing goes through 2 and 25 on its way to 251: none of them is taken while typing.
    for (const char* typed : {"2", "25", "251"}) {
        window->edtWeight->setText(QString::fromUtf8(typed));
        emit window->edtWeight->textEdited(window->edtWeight->text());
    }
    EXPECT_EQ(window->TrainingRecord().Ini.Weight, 75);
    EXPECT_TRUE(messages.errors.empty());
    emit window->edtWeight->editingFinished();  // leaving the edit
    // The range is 20 to 250 kg: 251 is refused on leaving the edit, and 250 below is the highest
    // value taken.
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Weight must be between 20 and 250 kg."});
    EXPECT_EQ(window->TrainingRecord().Ini.Weight, 75);
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 0);
    // The edit is refilled with the training's value, so the refused 251 does not stay on screen.
    EXPECT_EQ(window->edtWeight->text(), QStringLiteral("75"));  // what the training still has
    EXPECT_EQ(host.changes, 0);

    window->edtWeight->setText(QStringLiteral("250"));
    emit window->edtWeight->editingFinished();
    EXPECT_EQ(window->TrainingRecord().Ini.Weight, 250);
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 1);
}

TEST_F(TrainingWindowTest, ClosingWithAutoSaveAndIncrementWritesTheNextNumberedFile) {
    auto window = Open("vtg/zero_counts.vtg");
    host.autoSave = true;
    host.autoIncrement = true;
    // Answers yes to the save question that closing asks.
    messages.confirmAnswer = true;
    emit window->edtTitle->textEdited(QStringLiteral("Saved title"));
    const std::vector<std::uint8_t> before = test::FileBytes(folder.file("run.vtg"));
    ASSERT_TRUE(window->close());
    EXPECT_EQ(host.closed, std::vector<int>{101});
    // With auto increment, the save goes to run{1}.vtg next to the original, which must stay byte
    // for byte as it was.
    ASSERT_TRUE(fs::exists(folder.file("run{1}.vtg")));
    EXPECT_EQ(test::FileBytes(folder.file("run.vtg")), before);
    TTraining back;
    ASSERT_TRUE(ReadTrainingFile(folder.file("run{1}.vtg"), back, false));
    EXPECT_EQ(back.Header.Title.str(), "Saved title");
    EXPECT_EQ(back.Strokes.size(), window->TrainingRecord().Strokes.size());
    // The record written to disk carries Modified 0, so reading it back shows it unmodified.
    EXPECT_EQ(back.Header.Modified, 0);
    ASSERT_EQ(messages.infos.size(), 1u);
    EXPECT_NE(messages.infos[0].find("run{1}.vtg  [Saved]"), std::string::npos);
    // The question quotes the edited title and ends with a space.
    EXPECT_EQ(messages.questions.front(), "Training session \"Saved title\" is about to be saved. Continue? ");
}

TEST_F(TrainingWindowTest, AFailedAutoSaveKeepsTheWindowOpenAndTheOldFile) {
    auto window = Open("vtg/zero_counts.vtg");
    host.autoSave = true;
    // A plain file named blocker sits where the path below needs a folder, so writing
    // blocker/run.vtg fails.
    test::PutText(folder.file("blocker"), "a file where a folder should be");
    window->TrainingRecord().Header.FileName.set(folder.file("blocker") + "/run.vtg");
    emit window->edtTitle->textEdited(QStringLiteral("Changed"));
    const std::vector<std::uint8_t> before = test::FileBytes(folder.file("run.vtg"));
    messages.confirmAnswer = true;  // save: yes
    // The close question after the failure is answered by the same host: answer No there.
    struct NoToClose : RecordingHost {
        bool confirm(const std::string& text) override {
            questions.push_back(text);
            // Yes only to the save question, so the close-anyway question that follows the failure
            // is answered no.
            return text.find("about to be saved") != std::string::npos;
        }
    } answers;
    EXPECT_FALSE(window->close());
    // The refused close leaves the window open and not closing, with no close reported to the host
    // and the training still modified.
    EXPECT_FALSE(window->Closing());
    EXPECT_TRUE(host.closed.empty());
    EXPECT_EQ(window->TrainingRecord().Header.Modified, 1);
    EXPECT_EQ(test::FileBytes(folder.file("run.vtg")), before);
    ASSERT_EQ(answers.infos.size(), 1u);
    EXPECT_NE(answers.infos[0].find("[Failure]"), std::string::npos);
    ASSERT_EQ(answers.questions.size(), 2u);
    EXPECT_EQ(answers.questions[1], "Training session \"Changed\" is modified. Close anyway? ");
    // The failed save leaves each group's mark in place, still exactly once.
    for (QGroupBox* group : window->MarkedGroups()) EXPECT_EQ(group->title().count(QStringLiteral(" (*)")), 1);
}

TEST_F(TrainingWindowTest, SettingsRoundTripAndBadWidthListsAreSkipped) {
    auto window = Open("vtg/zero_counts.vtg");
    const std::string desktop = folder.file("desk.ved");
    // The width list holds an unreadable entry between two numbers. Widths are placed from column
    // 1 on, so 150 and 170 land in columns 1 and 3 around the skipped x.
    test::PutText(desktop, "[run.vtg]\nSplitType=1\nSplitDistance=9\nStrokeColumns=150 x 170\nSplitCustom=250\n");
    window->LoadSettings(desktop, wsmDefault, folder.file("run.vtg"));
    EXPECT_EQ(window->SplitType, 1);
    EXPECT_EQ(window->SplitCustom, 250);
    EXPECT_EQ(window->SplitFactor, 4);
    EXPECT_EQ(window->cmbSplits->currentIndex(), 3);  // a choice beyond the list shows the fourth entry
    EXPECT_EQ(window->sgdStrokeData.grid().colWidths[1], 150);
    EXPECT_EQ(window->sgdStrokeData.grid().colWidths[3], 170);

    // Saving writes back the loaded split distance and type, and the stroke widths starting with
    // 150.
    window->SaveSettings(desktop, "run.vtg");
    IniFile ini(desktop);
    EXPECT_EQ(ini.readInteger("run.vtg", "SplitDistance", -1), 9);
    EXPECT_EQ(ini.readInteger("run.vtg", "SplitType", -1), 1);
    EXPECT_EQ(ini.readString("run.vtg", "StrokeColumns", "").substr(0, 4), "150 ");
}

using test::AnsweringColumns;

// An accessibility tool toggles a split type without clicking it: the choices are that
// type's, and the settings keep it.
TEST_F(TrainingWindowTest, ASplitTypeToggledByAnAccessibilityToolIsTheOneShownAndKept) {
    auto window = Open("vtg/zero_counts.vtg");
    struct Step {
        QRadioButton* button;
        int type;
    };
    // The sequence returns to Distance at the end to check that switching back works, not just a
    // first toggle.
    for (const Step& s : std::vector<Step>{{window->rbtDistance, 1}, {window->rbtTime, 2},
                                           {window->rbtStrokes, 0}, {window->rbtDistance, 1}}) {
        SCOPED_TRACE(s.button->text().toStdString());
        // Toggles the button the way an accessibility tool does, without a click. The split type
        // and the choice list must follow it anyway.
        test::ToggleByAccessibility(s.button);
        EXPECT_TRUE(s.button->isChecked());
        EXPECT_EQ(window->SplitType, s.type);
        const auto choices = SplitChoiceList(s.type);
        // The combo is refilled with the list for the new type, checked by its count and first
        // entry.
        ASSERT_EQ(window->cmbSplits->count(), static_cast<int>(choices.size()));
        EXPECT_EQ(window->cmbSplits->itemText(0).toStdString(), choices.front());
    }
    const std::string desktop = folder.file("desk.ved");
    window->SaveSettings(desktop, "run.vtg");
    // The last type toggled, Distance (1), is the one saved.
    EXPECT_EQ(IniFile(desktop).readInteger("run.vtg", "SplitType", -1), 1);
}

TEST_F(TrainingWindowTest, SelectColumnsHidesColumnsOfTheFocusedTableAndTheSettingsKeepThem) {
    AnsweringColumns dialog;
    // The column dialog is registered before the window is made and unregistered at the end,
    // because it is a local of this test.
    SetSelectColumnsDialog(&dialog);
    auto window = Open("vtg/zero_counts.vtg");
    const std::string desktop = folder.file("desk.ved");
    test::PutText(desktop, "[run.vtg]\nStrokeColumns=150 160 170\n");
    window->LoadSettings(desktop, wsmDefault, folder.file("run.vtg"));
    EXPECT_TRUE(window->SelectColumns->isEnabled());
    const std::vector<int> intervalWidths = window->sgdIntervals.grid().colWidths;
    // The second box unchecked: the column it stands for must be hidden, the others kept.
    dialog.checks = {true, false, true};

    window->SelectColumns->trigger();
    EXPECT_TRUE(dialog.offered.empty());  // no table has the focus: nothing asked

    window->sgdStrokeData.view->setFocus();
    window->SelectColumns->trigger();
    const TextGrid& strokes = window->sgdStrokeData.grid();
    ASSERT_GE(dialog.offered.size(), 3u);
    // Offered captions are the header cells of columns 1 and 2 (row 0), all checked at first.
    EXPECT_EQ(dialog.offered[0], (ColumnChoice{strokes.Cell(1, 0), true}));
    EXPECT_EQ(dialog.offered[1], (ColumnChoice{strokes.Cell(2, 0), true}));
    EXPECT_EQ(strokes.colWidths[1], 150);
    // A hidden column is stored as width -1. The neighbours keep their loaded widths.
    EXPECT_EQ(strokes.colWidths[2], -1);
    EXPECT_EQ(strokes.colWidths[3], 170);
    EXPECT_TRUE(window->sgdStrokeData.view->isColumnHidden(2));
    EXPECT_EQ(window->sgdIntervals.grid().colWidths, intervalWidths);  // only the focused table

    window->SaveSettings(desktop, "run.vtg");
    // The -1 is saved in place, so the next window that loads these settings hides the same
    // column.
    EXPECT_EQ(IniFile(desktop).readString("run.vtg", "StrokeColumns", "").substr(0, 11), "150 -1 170 ");
    auto next = Open("vtg/zero_counts.vtg");
    next->LoadSettings(desktop, wsmDefault, folder.file("run.vtg"));
    EXPECT_EQ(next->sgdStrokeData.grid().colWidths[2], -1);
    EXPECT_TRUE(next->sgdStrokeData.view->isColumnHidden(2));

    // Cancel changes nothing.
    dialog.ok = false;
    dialog.checks = {false, false, false};
    next->sgdStrokeData.view->setFocus();
    next->SelectColumns->trigger();
    EXPECT_EQ(next->sgdStrokeData.grid().colWidths[1], 150);
    SetSelectColumnsDialog(nullptr);
}

// The fake dialog raises the pen width only on OK. The test shows that the window marks the
// training modified after either answer.
TEST_F(TrainingWindowTest, ChartOptionsChangeTheRecordsPenAndMarkItModifiedEvenOnCancel) {
    struct Answer : IChartOptionsDialog {
        bool Execute(QWidget*, TTraining& t) override {
            if (ok) t.Header.PenWidth = 3;
            return ok;
        }
        bool ok = false;
    } answer;
    SetChartOptionsDialog(&answer);
    auto window = Open("vtg/zero_counts.vtg");
    ASSERT_TRUE(window->btnOptions->isEnabled());
    const TVtgHeader& h = window->TrainingRecord().Header;
    const std::int32_t width = h.PenWidth;
    window->btnOptions->click();
    std::int32_t now = h.PenWidth;  // packed fields are read into locals
    EXPECT_EQ(now, width);          // Cancel changes nothing else
    // Even a cancelled options dialog leaves the training marked modified.
    EXPECT_EQ(h.Modified, 1);
    answer.ok = true;
    window->btnOptions->click();
    now = h.PenWidth;
    EXPECT_EQ(now, 3);
    SetChartOptionsDialog(nullptr);
}

TEST_F(TrainingWindowTest, SaveAsAsksWithTheSaveFiltersAndAnExportLeavesTheTrainingUnsaved) {
    auto window = Open("vtg/zero_counts.vtg");
    ScriptedSaveDialog dialogs;
    SetFileDialogs(&dialogs);
    emit window->edtTitle->textEdited(QStringLiteral("Evening"));
    const std::string own = folder.file("run.vtg");
    const auto ownBytes = test::FileBytes(own);

    fs::create_directory(folder.file("out"));  // the dialog takes only folders that exist
    dialogs.answer = QString::fromStdString(folder.file("out/strokes"));  // no extension typed
    dialogs.chooseFilter = 9;  // "Stroke data, Text files"
    // An empty name makes SaveTrainingAs ask through the file dialog.
    EXPECT_TRUE(window->SaveTrainingAs(std::string()));
    ASSERT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(dialogs.titles[0], QStringLiteral("Export training session"));
    // The proposed name is the training's own path without its extension.
    EXPECT_EQ(dialogs.proposed[0].toStdString(), folder.file("run"));
    ASSERT_EQ(dialogs.filters.size(), 14);
    // The dialog offers 14 filters and preselects the training format. Choosing the text filter
    // makes the save an export.
    EXPECT_EQ(dialogs.preselected, QStringLiteral("Trainings (*.vtg)"));
    EXPECT_EQ(dialogs.filters[9], QStringLiteral("Stroke data, Text files (*.txt)"));
    // The export gets the chosen filter's .txt extension, because none was typed.
    const std::string exported = folder.file("out/strokes.txt");
    EXPECT_EQ(test::FileText(exported).substr(0, 6), "Number");
    const TVtgHeader& h = window->TrainingRecord().Header;
    EXPECT_EQ(h.Modified, 1);
    // After an export the training still belongs to its own file and stays modified. Only the
    // OrgFileName field and the label above it point to the export.
    EXPECT_EQ(h.FileName.str(), own);
    EXPECT_EQ(h.OrgFileName.str(), exported);
    EXPECT_EQ(window->lblTFile->text(), QStringLiteral("run.vtg"));
    EXPECT_EQ(window->lblOFile->text(), QStringLiteral("strokes.txt"));
    EXPECT_EQ(test::FileBytes(own), ownBytes);
    // The host hears of the export as a recent file and as a save, and the last folder is stored
    // with a trailing slash.
    EXPECT_EQ(host.recent, std::vector<std::string>{exported});
    EXPECT_EQ(host.saved, 1);
    EXPECT_EQ(host.lastDir, folder.file("out") + "/");

    // Save writes the training's own file and clears the modified marks.
    EXPECT_TRUE(window->SaveTrainingAs(GetTrainingFileName(window->TrainingRecord())));
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(h.Modified, 0);
    TTraining back;
    ASSERT_TRUE(ReadTrainingFile(own, back, false));
    EXPECT_EQ(back.Header.Title.str(), "Evening");
    for (QGroupBox* group : window->MarkedGroups()) EXPECT_FALSE(group->title().endsWith(QStringLiteral(" (*)")));
}

// The General page's size is the size of the file the training lies in, the one the
// browse window and the shell's info tip show for that file: the stored size of the data
// (the record's size in memory) says something else.
TEST_F(TrainingWindowTest, TheGeneralPageShowsTheSizeOfTheSavedFileOnDisk) {
    auto window = Open("vtg/intervals_raw.vtg", "intervals.vtg");
    ScriptedSaveDialog dialogs;
    SetFileDialogs(&dialogs);
    const std::string saved = folder.file("first-session.vtg");
    dialogs.answer = QString::fromStdString(saved);
    ASSERT_TRUE(window->SaveTrainingAs(std::string()));
    ASSERT_EQ(dialogs.titles.size(), 1);
    ASSERT_TRUE(fs::exists(saved));
    const std::string onDisk = std::to_string(fs::file_size(saved)) + " bytes";
    // The header's DataSize must differ from the file size, or the checks below could not tell
    // which one a view shows.
    ASSERT_NE(static_cast<std::uintmax_t>(window->TrainingRecord().Header.DataSize), fs::file_size(saved));
    EXPECT_EQ(window->lblTFile->text(), QStringLiteral("first-session.vtg"));
    EXPECT_EQ(window->lblTSize->text().toStdString(), onDisk);

    // Opened again from that file.
    TfrmTraining again(nullptr, &host);
    ASSERT_TRUE(ReadTrainingFile(saved, again.TrainingRecord(), false));
    // Tells the window which file the record came from. The General page's size is taken from that
    // file.
    again.SetReadFileName(saved);
    again.UpdateTraining();
    EXPECT_EQ(again.lblTSize->text().toStdString(), onDisk);

    // The browse window's panel, from the whole file (preview) and from its header alone.
    BrowseHost browseHost;
    TfrmBrowse browse(nullptr, browseHost);
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "header");
        // Clicked only when the state differs, because a click toggles the box.
        if (browse.cbxPreview->isChecked() != preview) browse.cbxPreview->click();
        browse.UpdateFileInfo(saved);
        EXPECT_EQ(browse.lblTSize->text().toStdString(), onDisk);
    }
    // The shell's info tip.
    const auto tip = BuildFileInfoLines(saved, true, false, {});
    ASSERT_TRUE(tip.has_value());
    EXPECT_NE(std::find(tip->begin(), tip->end(), "Training Size: " + onDisk), tip->end());

    // A training not yet in a file has no size to show.
    TfrmTraining fresh(nullptr, &host);
    InitTraining(fresh.TrainingRecord());
    fresh.UpdateTraining();
    // A record that was never read from or saved to a file shows "-" for its size.
    EXPECT_EQ(fresh.lblTSize->text(), QStringLiteral("-"));
}

// A copied, renamed or moved training keeps the name it was saved under in its header.
// The file list, the General page and the shell's info tip all show the size on disk of
// the file they were given, never the stored size of the data.
TEST_F(TrainingWindowTest, EveryViewShowsTheSizeOnDiskOfACopiedRenamedOrMovedTraining) {
    auto window = Open("vtg/intervals_raw.vtg", "intervals.vtg");
    ScriptedSaveDialog dialogs;
    SetFileDialogs(&dialogs);
    const std::string original = folder.file("B.vtg");
    dialogs.answer = QString::fromStdString(original);
    ASSERT_TRUE(window->SaveTrainingAs(std::string()));
    const std::string copy = folder.file("B_copy.vtg");
    const std::string renamed = folder.file("B_renamed.vtg");
    fs::create_directory(folder.file("elsewhere"));
    const std::string moved = folder.file("elsewhere/B.vtg");

    struct Case {
        const char* what;
        std::function<void()> make;  // what the user did to the files
        std::string file;            // the file every view is given
    };
    // Each step works on the file the previous one made: the copy is renamed, then the renamed
    // file is moved. So the cases must run in this order.
    const Case cases[] = {
        {"original", [] {}, original},
        {"copied", [&] { fs::copy_file(original, copy); }, copy},
        {"renamed", [&] { fs::rename(copy, renamed); }, renamed},
        {"moved to another folder", [&] { fs::rename(renamed, moved); }, moved},
    };
    BrowseHost browseHost;
    TfrmBrowse browse(nullptr, browseHost);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string onDisk = std::to_string(fs::file_size(c.file)) + " bytes";
        TVtgHeader header;
        std::uint32_t version = 0;
        ASSERT_TRUE(ReadFileHeader(c.file, header, version, false));
        // Whichever file is given, its header still holds the name the training was saved under.
        ASSERT_EQ(header.FileName.str(), original);  // saved as B.vtg
        // As above, guards that the stored data size cannot pass for the size on disk.
        ASSERT_NE(std::to_string(header.DataSize) + " bytes", onDisk);

        const auto tip = BuildFileInfoLines(c.file, true, false, {});
        ASSERT_TRUE(tip.has_value());
        const auto tipSize = std::find_if(tip->begin(), tip->end(),
                                          [](const std::string& line) { return line.starts_with("Training Size: "); });
        ASSERT_NE(tipSize, tip->end());
        EXPECT_EQ(*tipSize, "Training Size: " + onDisk) << "info tip";
        for (const bool preview : {true, false}) {
            if (browse.cbxPreview->isChecked() != preview) browse.cbxPreview->click();
            browse.UpdateFileInfo(c.file);
            EXPECT_EQ(browse.lblTSize->text().toStdString(), onDisk) << (preview ? "browse preview" : "browse header");
        }
        TfrmTraining opened(nullptr, &host);
        ASSERT_TRUE(ReadTrainingFile(c.file, opened.TrainingRecord(), false));
        opened.SetReadFileName(c.file);
        opened.UpdateTraining();
        EXPECT_EQ(opened.lblTSize->text().toStdString(), onDisk) << "General page";
    }
}

TEST_F(TrainingWindowTest, ACancelledSaveAsChangesNothing) {
    auto window = Open("vtg/zero_counts.vtg");
    ScriptedSaveDialog dialogs;  // answers Cancel
    SetFileDialogs(&dialogs);
    emit window->edtTitle->textEdited(QStringLiteral("Evening"));
    const TVtgHeader before = window->TrainingRecord().Header;
    EXPECT_FALSE(window->SaveTrainingAs(std::string()));
    // The header is compared byte for byte with its copy from before the cancelled dialog.
    EXPECT_TRUE(test::SameBytes(window->TrainingRecord().Header, before));
    EXPECT_TRUE(host.recent.empty());
    EXPECT_EQ(host.saved, 0);
}

// The tables' popup menu of the training window and the results dialog.
TEST(CopyDataMenuTest, EntriesComeInOrderAndEachCallsItsHandlerWithItsTag) {
    QWidget owner;
    int selected = 0;
    std::vector<int> copied;
    const CopyDataMenu menu = MakeCopyDataMenu(
        &owner, QStringLiteral("&Select columns ..."), [&] { ++selected; }, [&](int tag) { copied.push_back(tag); });
    QStringList captions;
    for (const QAction* action : menu.menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Select columns ..."), QStringLiteral("-"),
                                     QStringLiteral("Copy &All"), QStringLiteral("Copy &Data"),
                                     QStringLiteral("Copy &Row")}));
    menu.row->trigger();
    menu.all->trigger();
    menu.data->trigger();
    menu.selectColumns->trigger();
    // The entries carry tags 1 (All), 2 (Data) and 3 (Row). Triggering Row, All, Data records 3,
    // 1, 2, and Select columns calls its own handler once.
    EXPECT_EQ(copied, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace pelm
