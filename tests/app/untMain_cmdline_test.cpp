// The command line: what every item means, what the main window does with it (on its
// own start and for a second start's hand-over), the help text and the switches that
// act alone and end the program.
#include <QApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/untCommandLine.h"
#include "app/untInstance.h"
#include "app/untMain.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "main_window_fixture.h"
#include "new_row_answer.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "windows/charts/untRace.h"
#include "windows/charts/untForceCurves.h"
#include "windows/charts/untIntervals.h"
#include "windows/charts/untSession.h"
#include "windows/files/untBrowse.h"
#include "windows/charts/untStrokeData.h"
#include "windows/charts/untSummary.h"
#include "windows/training/untTraining.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;
using A = TCommandAction;

TEST(CommandLineItems, EachItemIsClassifiedByLengthAndSwitch) {
    const QString base = QStringLiteral("/w/run");
    struct Case {
        const char* item;
        A action;
        const char* argument;
        const char* splash;
    };
    const Case cases[] = {
        {"", A::None, "", ""},
        {"x", A::Bad, "", ""},
        {"/", A::Bad, "", ""},
        {"ab", A::Bad, "", ""},
        {"-q", A::Bad, "", ""},
        {"/X", A::Bad, "", ""},
        {"-h", A::Help, "", "Create help window"},
        {"/H", A::Help, "", "Create help window"},
        {"/?", A::Help, "", "Create help window"},
        {"/a", A::Race, "", "Create race window"},
        {"-B", A::Browse, "", "Create browse window"},
        {"/c", A::Calendar, "", "Create calendar window"},
        {"/D", A::StrokeData, "", "Create stroke data window"},
        {"/f", A::ForceCurves, "", "Create force curves window"},
        {"/I", A::Intervals, "", "Create intervals window"},
        {"/n", A::NewTraining, "", "Create new training session"},
        {"/R", A::Row, "", "Create row window"},
        {"/s", A::Summary, "", "Create summary window"},
        {"/T", A::Session, "", "Create session analysis window"},
        {"/b:..", A::Browse, "/w", "Create browse window"},
        {"/b:../data", A::Browse, "/w/data", "Create browse window"},
        {"-Bx", A::Browse, "/w/run", "Create browse window"},
        {"/B:/abs/x", A::Browse, "/abs/x", "Create browse window"},
        {"/R:?", A::Row, "?", "Create row window"},
        {"-r:me.ini", A::Row, "/w/run/me.ini", "Create row window"},
        {"/L:fast", A::Layout, "/w/run/fast.vrl", "Open row layout"},
        {"/l:my.layout", A::Layout, "/w/run/my.vrl", "Open row layout"},
        {"-L:a.b/.x", A::Layout, "/w/run/a.b/.vrl", "Open row layout"},
        // A dot in a folder's name is no extension: only the file's own is replaced.
        {"-L:a.b/fast", A::Layout, "/w/run/a.b/fast.vrl", "Open row layout"},
        {"/X+", A::File, "/X+", "Opening file \"X+\""},
        {"-XD", A::File, "/w/run/-XD", "Opening file \"-XD\""},
        {"abc", A::File, "/w/run/abc", "Opening file \"abc\""},
        // "\" is a file-name character here, not a folder separator.
        {"a\\b.vtg", A::File, "/w/run/a\\b.vtg", "Opening file \"a\\b.vtg\""},
        {"my rows/a b.vtg", A::File, "/w/run/my rows/a b.vtg", "Opening file \"a b.vtg\""},
        // Absolute paths start with "/": without ":" they are files, whatever follows.
        {"/run/media/u/x.vtg", A::File, "/run/media/u/x.vtg", "Opening file \"x.vtg\""},
        {"/root/x.vtg", A::File, "/root/x.vtg", "Opening file \"x.vtg\""},
        {"/lib/x.vtg", A::File, "/lib/x.vtg", "Opening file \"x.vtg\""},
        {"/Bx", A::File, "/Bx", "Opening file \"Bx\""},
    };
    for (const Case& c : cases) {
        const TCommandItem item = ClassifyParameter(QString::fromUtf8(c.item), base);
        EXPECT_EQ(item.action, c.action) << c.item;
        EXPECT_EQ(item.argument.toStdString(), c.argument) << c.item;
        EXPECT_EQ(item.splash.toStdString(), c.splash) << c.item;
    }
}

TEST(CommandLineItems, TheHelpTextHasItsTwentyFiveLines) {
    const std::string product = GetProductName();
    const QStringList lines = QString::fromStdString(GetCommandLineHelp()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[0], QStringLiteral("Optional command line parameters:"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[2], QStringLiteral(" /?, /H  Show this helpmessage"));
    EXPECT_EQ(lines[13].toStdString(), " /L:Layout  Open row layout (only valid when preceded by the /R option)");
    EXPECT_EQ(lines[15].toStdString(), " /X  Register current " + product + " file types");
    EXPECT_EQ(lines[17].toStdString(), " /X-  Unregister all " + product + " file types");
    EXPECT_TRUE(lines[18].isEmpty());
    EXPECT_EQ(lines[22].toStdString(), "The \"vrl\" extension for Row layout files in not mandatory.");
    EXPECT_EQ(lines[24].toStdString(), "Relative paths are allowed for the Browse and Row window option.");
}

class CommandLine : public test::MainWindowTest {
protected:
    void SetUp() override {
        SetAppFileName(folder.file("bin/pelm"));
        fs::create_directories(folder.path() / "bin");
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetAppFileName({});
    }
    std::string Training(const std::string& name) {
        const std::string file = folder.file(name);
        fs::create_directories(fs::path(file).parent_path());
        fs::copy_file(fs::path(PELM_TEST_DATA) / "vtg/zero_counts.vtg", file);
        return file;
    }
    std::vector<std::string> OpenedFiles() const {
        std::vector<std::string> names;
        for (int i = main_->MDIChildCount() - 1; i >= 0; --i)
            if (auto* w = dynamic_cast<TfrmTraining*>(main_->MDIChildren(i)))
                names.push_back(w->TrainingRecord().Header.FileName.str());
        return names;
    }
    QString Folder() const { return QString::fromStdString(folder.path().string()); }

};

TEST_F(CommandLine, EveryItemIsCarriedOutOrSaysWhyNot) {
    const std::string backslash = Training("a\\b.vtg");
    const std::string spaced = Training("my rows/a b.vtg");
    const QStringList items = {"",     "-h",  "-q",   "/A",   "/B",   "/b:..", "/C",  "/D",      "/F",
                               "/I",   "/N",  "/R",   "/R:?", "/S",   "/T",    "/X",  "/L:fast", "a\\b.vtg",
                               "my rows/a b.vtg", "/X+"};
    // "/R" asks for the new session; "/R:?" then finds the row window there.
    test::AnswerNewRow(*main_);
    for (const QString& item : items) main_->ProcessParameter(item, Folder());

    ASSERT_EQ(messages.infos.size(), 1u);
    EXPECT_EQ(messages.infos[0].rfind(GetProductName() + " " + GetFileVersion() + "\n", 0), 0u);
    EXPECT_NE(messages.infos[0].find("\n\n" + GetCommandLineHelp()), std::string::npos);
    const std::vector<std::string> expected = {
        "Bad parameter : \"-q\", use \"-h\" for help",
        "Bad parameter : \"/X\", use \"-h\" for help",
        "File \"/X+\" not found.",
    };
    EXPECT_EQ(messages.errors, expected);
    EXPECT_EQ(main_->RowLayoutFileName, folder.file("fast.vrl"));
    // "/R" opened the row window over a training of its own.
    EXPECT_FALSE(main_->RowWindow.isNull());
    // "/S" opened the summary window.
    EXPECT_NE(qobject_cast<TfrmSummary*>(main_->SummaryWindow.data()), nullptr);
    // "/D" opened the stroke data window.
    EXPECT_NE(qobject_cast<TfrmStrokeData*>(main_->StrokeDataWindow.data()), nullptr);
    // "/I" opened the intervals window.
    EXPECT_NE(qobject_cast<TfrmIntervals*>(main_->IntervalsWindow.data()), nullptr);
    // "/C" opened the calendar.
    EXPECT_NE(main_->CalendarWindow.data(), nullptr);
    // "/B" and "/b:.." opened one browse window, in the folder above.
    auto* browse = qobject_cast<TfrmBrowse*>(main_->BrowseWindow.data());
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->lvwFiles->Directory(), folder.path().parent_path().string() + "/");
    // "/T" opened the session window.
    EXPECT_NE(qobject_cast<TfrmSession*>(main_->SessionWindow.data()), nullptr);
    // "/A" opened the race window.
    EXPECT_NE(qobject_cast<TfrmRace*>(main_->RaceWindow.data()), nullptr);
    // "/F" opened the force curves window.
    EXPECT_NE(qobject_cast<TfrmForceCurves*>(main_->ForceCurvesWindow.data()), nullptr);
    // The new training, the row window's training, then the two files, named as they are on disk.
    const std::vector<std::string> opened = OpenedFiles();
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[2], backslash);
    EXPECT_EQ(opened[3], spaced);
}

// A window manager maximises the main window only after the first windows opened: the file
// named on the command line keeps filling the client area (the default placement, "fill"),
// instead of staying small in its corner.
TEST_F(CommandLine, AFileOfTheCommandLineFillsTheAreaTheMainWindowReachesAfterwards) {
    const std::string file = Training("morning.vtg");
    main_->SetCommandLineItems({QString::fromStdString(file)}, Folder());
    main_->resize(700, 500);
    main_->show();
    ASSERT_TRUE(test::PumpUntil([&] { return OpenedFiles().size() == 1; }));
    QWidget* training = main_->MDIChildren(0);
    ASSERT_EQ(TMDIMain::SubWindowOf(training)->geometry(),
              QRect(0, 0, main_->ClientAreaWidth(), main_->ClientAreaHeight()));
    main_->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_GT(main_->ClientAreaWidth(), 1000);
    EXPECT_EQ(TMDIMain::SubWindowOf(training)->geometry(),
              QRect(0, 0, main_->ClientAreaWidth(), main_->ClientAreaHeight()));
}

TEST_F(CommandLine, ASecondStartsItemsGoThroughTheSameTable) {
    const std::string relative = Training("in\\here.vtg");
    THandOver handOver;
    handOver.folder = Folder();
    // As the second start sends them: relative file names already carry its folder.
    handOver.items = ExpandCommandLineItems({"-q", "in\\here.vtg", "", "/N"}, handOver.folder);
    main_->ProcessInstanceCommandLine(handOver);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Bad parameter : \"-q\", use \"-h\" for help"});
    const std::vector<std::string> opened = OpenedFiles();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], relative);
}

TEST_F(CommandLine, ALoneRegistrationSwitchRegistersTheTypesStampsTheReadmeAndEnds) {
    const test::ScopedEnv dataHome("XDG_DATA_HOME", folder.file("data"));
    const std::string package = folder.file("data/mime/packages/pelm.xml");
    const std::string entry = folder.file("data/applications/pelm.desktop");
    const std::string readme = folder.file("bin/readme.txt");
    EXPECT_FALSE(main_->HandleRegisterSwitches({"/X", "a.vtg"}));
    EXPECT_FALSE(main_->HandleRegisterSwitches({"/Y"}));
    EXPECT_FALSE(fs::exists(readme));
    EXPECT_FALSE(fs::exists(package));

    // "/X": the types chosen in the options (here vtg and mki).
    main_->Settings.Register = {false, false, false, true, false, false, false, true};
    EXPECT_TRUE(main_->HandleRegisterSwitches({"/X"}));
    EXPECT_EQ(test::FileText(readme), GetProductName() + " " + GetFileVersion() + "\r\n");
    const std::string chosen = test::FileText(package);
    EXPECT_NE(chosen.find("<glob pattern=\"*.vtg\"/>"), std::string::npos);
    EXPECT_NE(chosen.find("<glob pattern=\"*.mki\"/>"), std::string::npos);
    EXPECT_EQ(chosen.find("<glob pattern=\"*.qlo\"/>"), std::string::npos);
    EXPECT_NE(test::FileText(entry).find("\nMimeType=application/x-pelm-vtg;application/x-pelm-mki;\n"),
              std::string::npos);
    // "/X+": every type, whatever the options say.
    EXPECT_TRUE(main_->HandleRegisterSwitches({"-x+"}));
    for (const char* ext : {"qlo", "ved", "ves", "mks", "vtg", "vtr", "mkr", "mki"}) {
        EXPECT_NE(test::FileText(package).find(std::string("<glob pattern=\"*.") + ext + "\"/>"), std::string::npos)
            << ext;
    }
    // "/X-": none, so everything goes.
    EXPECT_TRUE(main_->HandleRegisterSwitches({"/X-"}));
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(messages.errors, std::vector<std::string>{});
    EXPECT_EQ(messages.warnings, std::vector<std::string>{});
}

TEST_F(CommandLine, ALoneXDSwitchStampsTheReadmeAndEndsOtherwiseNothingHappens) {
    const std::string readme = folder.file("bin/readme.txt");
    EXPECT_FALSE(StampReadme(false, true, {}));
    EXPECT_FALSE(StampReadme(false, true, {"-XD", "a.vtg"}));
    EXPECT_FALSE(StampReadme(false, true, {"XD"}));
    EXPECT_FALSE(fs::exists(readme));
    EXPECT_TRUE(StampReadme(false, true, {"-xd"}));
    EXPECT_EQ(test::FileText(readme), GetProductName() + " " + GetFileVersion() + "\r\n");
    // An existing readme keeps its text and gets the time of now.
    test::PutText(readme, "kept");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(readme, old);
    EXPECT_TRUE(StampReadme(false, true, {"/XD"}));
    EXPECT_EQ(test::FileText(readme), "kept");
    EXPECT_GT(fs::last_write_time(readme), old + std::chrono::hours(47));
    EXPECT_FALSE(StampReadme(false, false, {"/XD"}));
}

}  // namespace
}  // namespace pelm
