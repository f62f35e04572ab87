// With automatic saving on, the end of a session saves its training as promised, and
// promises nothing it does not save. An export while the session is rowed writes a file
// that is no training: the training stays unsaved and is saved automatically at the
// session's end as it would be without the export. Every type the save dialog offers
// besides the training file, and the one-stroke export of the force-curve window, is
// exported through File > Save As; the session then ends at its limit with the program
// closing after it, by the row window's close, or by File > Exit. The training file is
// read back from the disk.
#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/qdVersion.h"
#include "core/untFiles.h"
#include "core/untSave.h"
#include "platform/inifile.h"
#include "session_endings.h"
#include "windows/charts/untForceCurves.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using test::BoxAnswers;
using test::SaveAnswer;
using test::SessionEndings;

class AutoSaveEndings : public SessionEndings {
protected:
    // The fatal failures of the test so far.
    static int FatalFailures() {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int count = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).fatally_failed()) ++count;
        return count;
    }
    // The connect settings, and the program closing after a session that reached its limit.
    static void StoreSettings(int autoClose) {
        StoreConnectSettings();
        IniFile ini;
        ASSERT_TRUE(ini.load(GetIniFileName(1)));
        ini.writeInteger("Options", "AutoClose", autoClose);
        ini.updateFile();
    }
    // Analyse > Force curves, with the session's training ticked and chosen.
    void OpenForceCurves() {
        ChooseMenuItem(main_->Analyse1, Qt::Key_A, main_->AnalyseForceCurves);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(test::PumpUntil([this] { return !main_->ForceCurvesWindow.isNull(); }));
        auto* curves = qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data());
        ASSERT_NE(curves, nullptr);
        ASSERT_EQ(main_->ActiveMDIChild(), curves);
        ASSERT_GE(curves->clbTrainings->count(), 1);
        EXPECT_EQ(curves->clbTrainings->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(curves->SelectedIndex(), 0);
    }
};

enum class Ending { LimitThenProgramCloses, RowWindowClosed, FileExit };

TEST_F(AutoSaveEndings, AnExportDuringTheSessionLeavesItsAutomaticSaveAsItWas) {
    struct Export {
        const char* what;
        const char* filter;  // the save dialog's file type; none: the force-curve window's one stroke
        const char* extension;
    };
    const Export exports[] = {
        {"session", "Session (*.ves)", "ves"},
        {"fitlog", "Fitlog export", "fitlog"},
        {"user", "User (*.ini)", "ini"},
        {"stroke data, Excel", "Stroke data, Excel", "xls"},
        {"force curves, QiLo", "Force curves, QiLo", "qlo"},
        {"stroke data, text", "Stroke data, Text", "txt"},
        {"one stroke", nullptr, "vtr"},
    };
    struct End {
        const char* what;
        Ending ending;
    };
    const End ends[] = {
        {"the limit, the program closing after it", Ending::LimitThenProgramCloses},
        {"the row window closed", Ending::RowWindowClosed},
        {"File > Exit", Ending::FileExit},
    };
    constexpr float limitMetres = 60.0f;
    // The box shows the text's line breaks as its own.
    const auto promisesTheSave = [](const std::string& text) {
        return text.starts_with(GetProductName() + " will now close.") &&
               text.ends_with("The training session will be saved automatically.");
    };
    // Each row on its own: a row that fails stops there, and the next one still runs.
    int number = 0;
    const auto runRow = [&](const End& end, const Export& e) {
        const int fatalBefore = FatalFailures();
        const bool limit = end.ending == Ending::LimitThenProgramCloses;
        StoreSettings(limit ? 1 : 0);
        if (FatalFailures() > fatalBefore) return;
        NewMain();
        ShowMain();
        const std::string stem = folder.file("export" + std::to_string(++number));
        const std::string trainingFile = stem + ".vtg";
        const std::string exported = stem + "." + e.extension;
        main_->Settings.ConfirmExit = false;
        main_->Settings.AutoSave = true;
        main_->Settings.AutoPath = trainingFile;
        main_->Settings.AutoIncrement = false;
        main_->Settings.AutoClose = limit ? 1 : 0;
        BoxAnswers answers;
        SaveAnswer saveAs(exported, e.filter != nullptr ? QString::fromUtf8(e.filter) : QString());

        TfrmRow* row = nullptr;
        QPointer<TfrmTraining> training;
        // The force-curve window opens before the rowing, so that the session is far
        // from its limit when the stroke is exported.
        StartSession(row, training, limit ? static_cast<std::int32_t>(limitMetres) : 0, [&] {
            if (e.filter == nullptr) OpenForceCurves();
        });
        if (FatalFailures() > fatalBefore) return;
        ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 2; }));
        ChooseFileItem(main_->FileSaveAs);
        if (FatalFailures() > fatalBefore) return;
        ASSERT_TRUE(fs::exists(exported)) << "nothing exported";
        ASSERT_EQ(training->TrainingRecord().State, 2) << "the session did not go on";
        ASSERT_FALSE(fs::exists(trainingFile));

        switch (end.ending) {
            case Ending::LimitThenProgramCloses:
                ASSERT_TRUE(test::PumpUntil([&] { return training.isNull() || training->TrainingRecord().State == 4; }))
                    << "the limit was not reached";
                ASSERT_TRUE(test::PumpUntil([&] { return !main_->isVisible(); }, 20000)) << "the program stayed";
                break;
            case Ending::RowWindowClosed:
                ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 4; }));
                TMDIMain::SubWindowOf(row)->close();
                break;
            case Ending::FileExit:
                ASSERT_TRUE(test::PumpUntil([&] { return row->Logic().LastStroke() >= 4; }));
                ChooseFileItem(main_->FileExit);
                if (FatalFailures() > fatalBefore) return;
                break;
        }
        ASSERT_TRUE(test::PumpUntil([&] { return fs::exists(trainingFile); }, 10000)) << "nothing saved";
        test::Pump(20);
        EXPECT_EQ(std::count_if(answers.shown.begin(), answers.shown.end(), promisesTheSave), limit ? 1 : 0);
        for (const std::string& text : answers.shown)
            EXPECT_EQ(text.find("Close anyway?"), std::string::npos) << text;

        TTraining saved;
        ASSERT_TRUE(ReadTrainingFile(trainingFile, saved, false));
        EXPECT_GE(StrokeCount(saved), 3);
        if (limit) {
            ExpectSummaryAtTheLimit(saved, limitMetres);
        } else {
            ExpectSummaryOfTheLastStroke(saved);
        }
    };
    for (const End& end : ends) {
        for (const Export& e : exports) {
            SCOPED_TRACE(std::string(e.what) + " export, " + end.what);
            runRow(end, e);
        }
    }
}

// A session on a user file read from a foreign format keeps that file as the one its
// training came from, and such a training is never saved automatically: the program's
// close after the limit promises no save and asks "Close anyway?" once; No keeps the
// training and with it the program.
TEST_F(AutoSaveEndings, ASessionNotSavedAutomaticallyIsPromisedNothingAndAskedAboutOnce) {
    StoreSettings(1);
    if (HasFatalFailure()) return;
    TTraining user;
    InitTraining(user);
    const std::string userFile = folder.file("rower.ini");
    ASSERT_TRUE(SaveTrainingAs(userFile, user, ContentUser));
    NewMain();
    ShowMain();
    const std::string trainingFile = folder.file("session.vtg");
    main_->Settings.ConfirmExit = false;
    main_->Settings.AutoSave = true;
    main_->Settings.AutoPath = trainingFile;
    main_->Settings.AutoClose = 1;
    BoxAnswers answers;

    test::AnswerNewRow(*main_);
    ASSERT_TRUE(main_->ShowRow(userFile));
    auto* row = dynamic_cast<TfrmRow*>(main_->RowWindow.data());
    ASSERT_NE(row, nullptr);
    const QPointer<TfrmTraining> training = dynamic_cast<TfrmTraining*>(row->TrainingWindow());
    ASSERT_FALSE(training.isNull());
    training->TrainingRecord().Ini.LimitKind = 2;
    training->TrainingRecord().Ini.LimitDistance = 30;
    test::AnswerConnect();
    test::ClickMiddle(row->btnConnect);
    ASSERT_TRUE(test::PumpUntil([&] { return main_->RowWindow.isNull(); }, 10000)) << "the row window stayed";
    ASSERT_TRUE(test::PumpUntil([&] {
        return std::count_if(answers.shown.begin(), answers.shown.end(), [](const std::string& text) {
                   return text.find("Close anyway?") != std::string::npos;
               }) >= 1;
    }));
    test::Pump(200);

    EXPECT_EQ(std::count(answers.shown.begin(), answers.shown.end(), GetProductName() + " will now close."), 1);
    for (const std::string& text : answers.shown) EXPECT_EQ(text.find("saved automatically"), std::string::npos) << text;
    EXPECT_EQ(std::count_if(answers.shown.begin(), answers.shown.end(),
                            [](const std::string& text) { return text.find("Close anyway?") != std::string::npos; }),
              1);
    EXPECT_TRUE(main_->isVisible());
    ASSERT_FALSE(training.isNull()) << "the training was not kept";
    EXPECT_FALSE(training->Closing());
    EXPECT_FALSE(fs::exists(trainingFile));
}

}  // namespace
}  // namespace pelm
