// The new-session dialog: its record work with no widget (combo items, edits to and from
// the record, taking a user file over) and the dialog on the offscreen platform (the
// user-file choice, a weight that is no integer, the user level, every showing starting
// from the template).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

#include "core/untFiles.h"
#include "core/untSave.h"
#include "platform/datetime.h"
#include "support/test_support.h"
#include "ui/untFileDialog.h"
#include "windows/row/new_row_logic.h"
#include "windows/row/untNewRow.h"

namespace pelm {
namespace {

TEST(NewRowRecord, ComboItemsLeaveOutTheDashSoTheIndexIsTheStoredValue) {
    // Entries named "-" are dropped, so each item's index is the value stored in the record, as
    // with Female for gender 1.
    EXPECT_EQ(ValueTableItems(GenderNames), (std::vector<std::string>{"Male", "Female"}));
    EXPECT_EQ(ValueTableItems(SprocketNames), (std::vector<std::string>{"Small left", "Big right"}));
    const std::vector<std::string> boats = ValueTableItems(BoatTypeNames);
    ASSERT_EQ(boats.size(), 8u);
    EXPECT_EQ(boats.front(), "1X");
    EXPECT_EQ(boats.back(), "8+");
    // A table without "-" is listed whole.
    EXPECT_EQ(ValueTableItems(DisplayModeNames), (std::vector<std::string>{"Normal", "Conconi"}));
}

TEST(NewRowRecord, ANewSessionIsALiveVtgNeverSavedAndUnmodified) {
    TTraining t;
    t.Header.Modified = 1;
    // Modified is set first to show that preparing clears it; the file name "?" marks a session
    // never saved.
    PrepareNewSessionRecord(t);
    EXPECT_EQ(t.Header.FileType, FileTypeVtg);
    EXPECT_EQ(t.Header.ContentType, ContentRow);
    EXPECT_EQ(t.Header.FileName.str(), "?");
    EXPECT_EQ(t.Header.Modified, 0);
}

TEST(NewRowRecord, EditsSetTheModifiedFlagOnlyWhenAValueChanges) {
    TTraining base;
    PrepareNewSessionRecord(base);
    base.Header.Title.set("Morning");
    base.Header.Name.set("Ann");
    base.Ini.Weight = 70;
    base.Ini.Gender = 1;
    base.Ini.BoatType = 3;
    base.Ini.Sprocket = 0;
    struct Row {
        const char* name;
        void (*change)(NewRowEdits&);
        bool modified;
    };
    // Each row changes one field from the base record; a weight with a leading blank that parses
    // to the same 70 counts as no change.
    const std::vector<Row> rows = {
        {"nothing", [](NewRowEdits&) {}, false},
        {"same weight spelled with blanks", [](NewRowEdits& e) { e.Weight = " 70"; }, false},
        {"title", [](NewRowEdits& e) { e.Title = "Evening"; }, true},
        {"name", [](NewRowEdits& e) { e.Name = "Bob"; }, true},
        {"weight", [](NewRowEdits& e) { e.Weight = "71"; }, true},
        {"gender", [](NewRowEdits& e) { e.Gender = 0; }, true},
        {"boat", [](NewRowEdits& e) { e.Boat = 7; }, true},
        {"sprocket", [](NewRowEdits& e) { e.Sprocket = 1; }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TTraining t = base;
        // Edits carry the weight as text, here "70".
        NewRowEdits e = EditsFromRecord(t);
        EXPECT_EQ(e.Weight, "70");
        r.change(e);
        ApplyEdits(t, e);
        EXPECT_EQ(t.Header.Modified, r.modified ? 1 : 0);
        // A round trip through ApplyEdits and EditsFromRecord keeps the title and boat type.
        EXPECT_EQ(EditsFromRecord(t).Title, e.Title);
        EXPECT_EQ(t.Ini.BoatType, e.Boat);
    }
}

TEST(NewRowRecord, AWeightThatIsNoIntegerChangesNothing) {
    TTraining t;
    PrepareNewSessionRecord(t);
    t.Ini.Weight = 70;
    NewRowEdits e = EditsFromRecord(t);
    e.Title = "changed";
    // The empty text, a decimal, a word and a number too large for an int must each throw
    // ConvertError; the title set before must stay unwritten, so the weight is converted before
    // any field is taken.
    for (const char* bad : {"", "70.5", "seventy", "99999999999"}) {
        e.Weight = bad;
        EXPECT_THROW(ApplyEdits(t, e), ConvertError) << bad;
        EXPECT_EQ(t.Ini.Weight, 70);
        EXPECT_NE(t.Header.Title.str(), "changed");
        EXPECT_EQ(t.Header.Modified, 0);
    }
}

TEST(NewRowRecord, AWeightOutsideARowersIsRefusedWithTheFieldAndTheRange) {
    struct Case {
        const char* typed;
        bool taken;
    };
    // The accepted range is 20 to 250 kg inclusive; 19 and 251 are the nearest refused values and
    // -20 must raise the range error, not a conversion error.
    const Case cases[] = {{"19", false}, {"20", true}, {"250", true}, {"251", false}, {"-20", false}};
    for (const Case& c : cases) {
        TTraining t;
        PrepareNewSessionRecord(t);
        t.Ini.Weight = 70;
        NewRowEdits e = EditsFromRecord(t);
        e.Title = "changed";
        e.Weight = c.typed;
        if (c.taken) {
            ApplyEdits(t, e);
            EXPECT_EQ(t.Ini.Weight, std::stoi(c.typed));
            EXPECT_EQ(t.Header.Title.str(), "changed");
            continue;
        }
        try {
            ApplyEdits(t, e);
            ADD_FAILURE() << c.typed << " was taken";
        } catch (const WeightRangeError& error) {
            // The message names the field and both limits.
            EXPECT_STREQ(error.what(), "Weight must be between 20 and 250 kg.");
        }
        EXPECT_EQ(t.Ini.Weight, 70) << c.typed;
        EXPECT_NE(t.Header.Title.str(), "changed") << c.typed;
        EXPECT_EQ(t.Header.Modified, 0) << c.typed;
    }
}

// Files written in a folder of the test's own.
class UserFiles : public ::testing::Test {
protected:
    // Writes a record with known values; recorded adds strokes, curves and a distance and saves it
    // as a training, otherwise as an empty user file; a failed save is reported but the path is
    // still returned.
    std::string Save(const std::string& name, bool recorded) {
        TTraining t;
        InitTraining(t);
        t.Header.Title.set("From file");
        t.Header.Name.set("Carla");
        t.Ini.Weight = 64;
        t.Ini.Gender = 1;
        t.Ini.BoatType = 4;
        t.Ini.Sprocket = 0;
        if (recorded) {
            t.Strokes.resize(4);
            t.Curves.resize(4);
            t.Workout.Distance = 30;
        }
        const std::string path = folder.file(name);
        EXPECT_TRUE(SaveTrainingAs(path, t, recorded ? ContentTraining : ContentUser));
        return path;
    }

    test::TempFolder folder;
    test::RecordingHost host;
};

TEST_F(UserFiles, TakingAUserFileOverKeepsTheRecordsIdentity) {
    const std::string path = Save("user.vtg", false);
    TTraining record;
    PrepareNewSessionRecord(record);
    // Magic, version, document key and client are set to odd values so it can be seen that taking
    // the file over keeps them.
    std::memcpy(record.Magic, "ABCD", 4);
    record.Version = 1234;
    record.DocumentKey = 55;
    record.Client.Address = "10.0.0.2";
    record.Client.Port = 4000;
    const TDateTime before = Now();
    // Takes over the user fields, marks the record modified and gives it a date no earlier than
    // now.
    ASSERT_TRUE(TakeOverUserFile(record, path, false));
    EXPECT_EQ(std::string(record.Magic, 4), "ABCD");
    EXPECT_EQ(record.Version, 1234u);
    EXPECT_EQ(record.DocumentKey, 55);
    EXPECT_EQ(record.Client.Address, "10.0.0.2");
    EXPECT_EQ(record.Client.Port, 4000);
    EXPECT_EQ(record.Header.Title.str(), "From file");
    EXPECT_EQ(record.Ini.Weight, 64);
    EXPECT_EQ(record.Header.FileType, FileTypeVtg);
    EXPECT_EQ(record.Header.ContentType, ContentRow);
    EXPECT_EQ(record.Header.Modified, 1);
    const double recorded = record.Header.Date;  // packed: copied before comparing
    EXPECT_GE(recorded, before);
    // The file's folder is given with a trailing slash.
    EXPECT_EQ(FolderOfFile(path), folder.path().string() + "/");

    // A file that cannot be read leaves the record as it was.
    EXPECT_FALSE(TakeOverUserFile(record, folder.file("missing.vtg"), false));
    EXPECT_EQ(record.Header.Title.str(), "From file");
}

// Stands in for the file dialogs: each open call records its title and start folder and returns
// answer, where an empty list means the user cancelled; save always returns nothing.
class ChosenFile : public IFileDialogs {
public:
    QStringList getOpenFileNames(QWidget*, const QString& title, const QString& folder, const QString&,
                                 const QString&) override {
        titles << title;
        folders << folder;
        return answer;
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            const QString&) override {
        return {};
    }
    QStringList answer;
    QStringList titles;
    QStringList folders;
};

class NewRowDialog : public UserFiles {
protected:
    // The fake is installed for the fixture's lifetime and removed on destruction, so no test sees
    // another's fake.
    NewRowDialog() { SetFileDialogs(&dialogs); }
    ~NewRowDialog() override { SetFileDialogs(nullptr); }
    // The last folder lives in lastDir, and allowed decides whether the user level may open user
    // files.
    NewRowSeams Seams() {
        NewRowSeams s;
        s.LastDir = [this] { return lastDir; };
        s.SetLastDir = [this](const std::string& f) { lastDir = f; };
        s.CanOpenUserFiles = [this] { return allowed; };
        return s;
    }
    ChosenFile dialogs;
    std::string lastDir = "/start/here/";
    bool allowed = true;
};

TEST_F(NewRowDialog, OpenTakesAnEmptyUserFileAndRefusesARecordedTraining) {
    TfrmNewRow d(nullptr, Seams());
    d.show();
    EXPECT_EQ(d.windowTitle(), "New row window");
    const std::string recorded = Save("rowed.vtg", true);
    dialogs.answer = {QString::fromStdString(recorded)};
    d.btnOpen->click();
    // The recorded training is refused with one error, and neither the edits nor the Modified flag
    // change.
    EXPECT_EQ(host.errors, std::vector<std::string>{"File \"" + recorded + "\" is not a valid User file."});
    EXPECT_NE(d.edtName->text(), "Carla");
    EXPECT_EQ(d.Record().Header.Modified, 0);
    EXPECT_EQ(dialogs.titles.value(0), "Open user file");
    EXPECT_EQ(dialogs.folders.value(0), "/start/here/");

    const std::string user = Save("user.vtg", false);
    dialogs.answer = {QString::fromStdString(user)};
    d.btnOpen->click();
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(d.edtName->text(), "Carla");
    EXPECT_EQ(d.edtWeight->text(), "64");
    EXPECT_EQ(d.cmbGender->currentText(), "Female");
    EXPECT_EQ(d.cmbBoat->currentText(), "4+");
    EXPECT_EQ(d.cmbSprocket->currentText(), "Small left");
    // Opening a user file stores its folder as the last folder.
    EXPECT_EQ(lastDir, folder.path().string() + "/");

    // Cancel in the open dialog changes nothing.
    dialogs.answer.clear();
    d.btnOpen->click();
    EXPECT_EQ(d.edtName->text(), "Carla");
    d.reject();
}

TEST_F(NewRowDialog, OkTakesTheEditsAndABadWeightKeepsTheDialogOpen) {
    TfrmNewRow d(nullptr, Seams());
    d.show();
    d.edtTitle->setText(QStringLiteral("Intervals"));
    d.edtName->setText(QStringLiteral("Dirk"));
    // The weight holds a letter O, not a zero.
    d.edtWeight->setText(QStringLiteral("8O"));
    d.cmbBoat->setCurrentIndex(7);
    d.btbOk->click();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "'8O' is not a valid integer value");
    EXPECT_TRUE(d.isVisible());
    // The result stays 0 while the dialog remains open for correction.
    EXPECT_EQ(d.result(), 0);

    d.edtWeight->setText(QStringLiteral("80"));
    d.btbOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Record().Header.Title.str(), "Intervals");
    EXPECT_EQ(d.Record().Header.Name.str(), "Dirk");
    EXPECT_EQ(d.Record().Ini.Weight, 80);
    EXPECT_EQ(d.Record().Ini.BoatType, 7);
    EXPECT_EQ(d.Record().Header.Modified, 1);

    // The next showing starts from the template again.
    d.show();
    EXPECT_NE(d.edtName->text(), "Dirk");
    EXPECT_EQ(d.Record().Header.Modified, 0);
    d.reject();
}

TEST_F(NewRowDialog, ANegativeWeightKeepsTheDialogOpenWithTheRange) {
    TfrmNewRow d(nullptr, Seams());
    d.show();
    d.edtWeight->setText(QStringLiteral("-20"));
    d.btbOk->click();
    // The negative weight reaches the range check and is reported with the range.
    EXPECT_EQ(host.errors, std::vector<std::string>{"Weight must be between 20 and 250 kg."});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_NE(d.Record().Ini.Weight, -20);
    d.reject();
}

TEST_F(NewRowDialog, OkIsVisibleBesideOpenAndTheWeightLabelLeadsToTheEdit) {
    // At the size the dialog opens with, with the design font and with a large one.
    for (const int points : {0, 16}) {
        TfrmNewRow d(nullptr, Seams());
        if (points > 0) {
            QFont big = d.font();
            big.setPointSize(points);
            // Applies the large font with white for both colours.
            d.UpdateAppearance(big, 0, 0xFFFFFF, 0xFFFFFF);
        }
        d.show();
        QApplication::processEvents();
        SCOPED_TRACE(points);
        const QRect dialog = d.rect();
        const auto placed = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
        for (QPushButton* b : {d.btbOk, d.btbCancel, d.btnOpen}) {
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(dialog.contains(placed(b))) << b->objectName().toStdString();
            EXPECT_GE(b->height(), 25) << b->objectName().toStdString();
        }
        EXPECT_FALSE(placed(d.btnOpen).intersects(placed(d.btbOk)));
        EXPECT_FALSE(placed(d.btnOpen).intersects(placed(d.btbCancel)));
        // widgetAt checks that nothing covers OK at its centre.
        EXPECT_EQ(QApplication::widgetAt(d.btbOk->mapToGlobal(d.btbOk->rect().center())), d.btbOk);
        d.reject();
    }
    TfrmNewRow d(nullptr, Seams());
    ASSERT_NE(d.lblWeight, nullptr);
    EXPECT_EQ(d.lblWeight->text(), QStringLiteral("&Weight"));
    // The label's buddy makes its & shortcut move focus to the weight edit.
    EXPECT_EQ(d.lblWeight->buddy(), d.edtWeight);
}

TEST_F(NewRowDialog, AUserFileHandedInBeforeShowingStaysForThatShowing) {
    TfrmNewRow d(nullptr, Seams());
    // A file opened before showing fills that one showing only; the next showing starts from the
    // template.
    ASSERT_TRUE(d.OpenUserFile(Save("user.vtg", false)));
    d.show();
    EXPECT_EQ(d.edtName->text(), "Carla");
    d.reject();
    d.show();
    EXPECT_NE(d.edtName->text(), "Carla");
    d.reject();
}

TEST_F(NewRowDialog, AUserLevelWithoutUserFilesDisablesTheFieldsButOkStillAccepts) {
    // With user files not allowed, every field and Open is disabled, yet OK accepts and leaves the
    // record unmodified.
    allowed = false;
    TfrmNewRow d(nullptr, Seams());
    d.show();
    for (QWidget* w : std::initializer_list<QWidget*>{d.edtTitle, d.edtName, d.edtWeight, d.cmbGender, d.cmbBoat,
                                                      d.cmbSprocket, d.btnOpen})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    const std::string title = d.Record().Header.Title.str();
    d.btbOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Record().Header.Title.str(), title);
    EXPECT_EQ(d.Record().Header.Modified, 0);
}

}  // namespace
}  // namespace pelm
