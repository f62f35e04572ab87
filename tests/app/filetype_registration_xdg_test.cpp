// File-type registration on a Linux desktop, checked with the desktop's own tools in a
// data folder of the test's own: shared-mime-info's database through xdg-mime,
// desktop-file-validate, and GLib's launcher starting the folder entry.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/filetype_registration_xdg.h"
#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Runs a tool with the data folder as the only one a desktop looks in; GNOME's way of
// asking for a file's type is the one that reads the shared-mime-info database.
ToolResult RunTool(const QString& tool, const QStringList& arguments, const QString& dataHome) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dataHome + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll()).trimmed()};
}

class XdgRegistrar : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"update-mime-database", "xdg-mime", "desktop-file-validate", "gio"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        fs::create_directories(folder.path() / "data");
        fs::create_directories(folder.path() / "files");
        test::PutText(folder.file("files/x.vtg"), "not really a training");
        test::PutText(folder.file("files/x.ves"), "not really a session");
    }
    QString DataHome() const { return QString::fromStdString(folder.file("data")); }
    QString TypeOf(const char* name) const {
        return RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"),
                                                 QString::fromStdString(folder.file(std::string("files/") + name))},
                   DataHome())
            .output;
    }
    std::string Entry(const char* name) const { return folder.file(std::string("data/applications/") + name); }

    test::TempFolder folder;
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", folder.file("data")};
};

constexpr TFileTypeFlags kTrainingAndQiLo{true, false, false, true, false, false, false, false};

TEST_F(XdgRegistrar, RegisteredTypesAreKnownToTheDesktopAndUnregisteringForgetsThem) {
    EXPECT_NE(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    EXPECT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    EXPECT_EQ(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    EXPECT_NE(TypeOf("x.ves"), QStringLiteral("application/x-pelm-ves"));
    for (const char* entry : {kDesktopEntryName, kFolderEntryName}) {
        const ToolResult check =
            RunTool(QStringLiteral("desktop-file-validate"), {QString::fromStdString(Entry(entry))}, DataHome());
        EXPECT_EQ(check.exitCode, 0) << entry << ": " << check.output.toStdString();
        EXPECT_TRUE(check.output.isEmpty()) << entry << ": " << check.output.toStdString();
    }
    EXPECT_NE(test::FileText(Entry(kDesktopEntryName)).find("\nMimeType=application/x-pelm-qlo;application/x-pelm-vtg;\n"),
              std::string::npos);

    EXPECT_EQ(RegisterFileTypesXdg(TFileTypeFlags{}, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    EXPECT_NE(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    EXPECT_FALSE(fs::exists(folder.file("data/mime/packages/pelm.xml")));
    EXPECT_FALSE(fs::exists(Entry(kDesktopEntryName)));
    EXPECT_FALSE(fs::exists(Entry(kFolderEntryName)));
}

TEST_F(XdgRegistrar, TheFolderEntryStartsTheBrowseWindowInAFolderWithBlanksInItsName) {
    // A stand-in program in a folder with a blank notes its arguments, one a line.
    fs::create_directories(folder.path() / "my prog");
    fs::create_directories(folder.path() / "a folder");
    const std::string program = folder.file("my prog/pelm");
    const std::string notes = folder.file("args.txt");
    test::PutText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + notes + ".part'\nmv '" +
                               notes + ".part' '" + notes + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", program), std::vector<std::string>{});
    for (const auto& [entry, argument, expected] :
         {std::tuple{kFolderEntryName, folder.file("a folder"), "/B:" + folder.file("a folder") + "\n"},
          std::tuple{kDesktopEntryName, folder.file("files/x.vtg"), folder.file("files/x.vtg") + "\n"}}) {
        fs::remove(notes);
        const ToolResult launch = RunTool(QStringLiteral("gio"),
                                      {QStringLiteral("launch"), QString::fromStdString(Entry(entry)),
                                       QString::fromStdString(argument)},
                                      DataHome());
        ASSERT_EQ(launch.exitCode, 0) << launch.output.toStdString();
        for (int i = 0; i < 200 && !fs::exists(notes); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(test::FileText(notes), expected) << entry;
    }
}

TEST_F(XdgRegistrar, WithoutTheMimeToolTheFilesAreWrittenAndTheMissingPackageIsNamed) {
    const test::ScopedEnv path("PATH", folder.file("empty"));
    EXPECT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"),
              std::vector<std::string>{"update-mime-database was not found (package shared-mime-info): the desktop does "
                                       "not know the file types yet."});
    EXPECT_TRUE(fs::exists(folder.file("data/mime/packages/pelm.xml")));
    EXPECT_TRUE(fs::exists(Entry(kDesktopEntryName)));
}

TEST_F(XdgRegistrar, AFileThatCannotBeWrittenIsNamedAndTheRestIsStillDone) {
    // The applications folder is a file: no entry can go there.
    test::PutText(folder.file("data/applications"), "in the way");
    const std::vector<std::string> errors = RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Could not create the folder \"" + folder.file("data/applications") + "\"");
    EXPECT_EQ(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
}

}  // namespace
}  // namespace pelm
