// File-type registration on a Linux desktop, checked with the desktop's own tools in a
// data and a config folder of the test's own: shared-mime-info's database through
// xdg-mime, desktop-file-validate, GLib's launcher starting the entries, and xdg-mime's and
// GLib's answer to which program opens folders.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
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

// exitCode stays -1 and output empty when the tool did not start or did not end within the 60
// seconds RunTool waits.
struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Runs a tool with the data folder as the user's (and, unless given, no system data
// folder); GNOME's way of asking for a file's type is the one that reads the
// shared-mime-info database.
ToolResult RunTool(const QString& tool, const QStringList& arguments, const QString& dataHome,
                   const QString& systemData = {}, const QString& desktop = QStringLiteral("GNOME")) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // The data folder's "none" subfolder is never created by the test, so the system's installed
    // MIME types and entries stay out and only what registration wrote is seen; the folder-default
    // test passes its own system folder instead.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), systemData.isEmpty() ? dataHome + QStringLiteral("/none") : systemData);
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    // Same for configuration, so only the XDG_CONFIG_HOME that the fixture sets in this process,
    // and the child inherits, is read.
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dataHome + QStringLiteral("/none"));
    // Makes gio use only its local file system implementation, without a GVfs daemon.
    env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    process.setProcessEnvironment(env);
    // Error messages then land in output, which the failing assertions print.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // A hung or unstartable tool gives exitCode -1, which fails the exit-code checks instead of
    // blocking the test.
    if (!process.waitForFinished(60000)) return {};
    // trimmed drops the trailing newline, so output compares equal to a bare MIME type such as
    // "application/x-pelm-vtg".
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll()).trimmed()};
}

// RegisterFileTypesXdg runs in this process and reads XDG_DATA_HOME and XDG_CONFIG_HOME, which the
// members below point into the test's folder; RunTool hands the tools the same data folder, so
// both sides see one set of files.
class XdgRegistrar : public ::testing::Test {
protected:
    void SetUp() override {
        // A host without these tools skips the tests instead of failing them.
        for (const char* tool : {"update-mime-database", "xdg-mime", "desktop-file-validate", "gio"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
            }
        }
        fs::create_directories(folder.path() / "data");
        fs::create_directories(folder.path() / "files");
        // The contents are not real files; the names' extensions are what the registered globs
        // must match.
        test::PutText(folder.file("files/x.vtg"), "not really a training");
        test::PutText(folder.file("files/x.ves"), "not really a session");
    }
    QString DataHome() const { return QString::fromStdString(folder.file("data")); }
    // The result is whatever xdg-mime printed, a MIME type on success or an error text otherwise;
    // tests only compare it for equality.
    QString TypeOf(const char* name) const {
        return RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"),
                                                 QString::fromStdString(folder.file(std::string("files/") + name))},
                   DataHome())
            .output;
    }
    std::string Entry(const char* name) const { return folder.file(std::string("data/applications/") + name); }
    std::string ServiceMenu() const { return folder.file(std::string("data/") + kFolderEntryFolder + "/" + kFolderEntryName); }
    // Creates missing parent folders first, for paths such as data/mime/packages that SetUp does
    // not make.
    static void Put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        test::PutText(path, text);
    }
    // Every path below the data folder, sorted.
    std::vector<std::string> DataFiles() const {
        // The iterator yields folders as well as files, so an empty result means the data folder
        // holds nothing at all, and a folder name such as "kio" can be looked for.
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data"))
            paths.push_back(fs::relative(entry.path(), folder.path() / "data").string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // folder must be declared before the ScopedEnv members, which are initialised from
    // folder.file(); being destroyed first, they restore the environment before the folder goes.
    test::TempFolder folder;
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", folder.file("data")};
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", folder.file("config")};
};

// Index 3 is the vtg type, as registration_host's "vtg" choice also sets; with index 0 the entry
// lists qlo and vtg, and .ves stays unregistered.
constexpr TFileTypeFlags kTrainingAndQiLo{true, false, false, true, false, false, false, false};

TEST_F(XdgRegistrar, RegisteredTypesAreKnownToTheDesktopAndUnregisteringForgetsThem) {
    // Unknown before registering, so the check after it shows registration made the type known.
    EXPECT_NE(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    EXPECT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    EXPECT_EQ(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    // .ves is not among the chosen types and must stay unknown.
    EXPECT_NE(TypeOf("x.ves"), QStringLiteral("application/x-pelm-ves"));
    {
        // The service menu is KDE's own kind of entry, which the validator does not know.
        const ToolResult check = RunTool(QStringLiteral("desktop-file-validate"),
                                         {QString::fromStdString(Entry(kDesktopEntryName))}, DataHome());
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        // Requires no output at all, so warnings and hints fail the test as well as errors.
        EXPECT_TRUE(check.output.isEmpty()) << check.output.toStdString();
    }
    // The newlines on both sides make this a whole line: exactly these two types, in this order,
    // each followed by ";".
    EXPECT_NE(test::FileText(Entry(kDesktopEntryName)).find("\nMimeType=application/x-pelm-qlo;application/x-pelm-vtg;\n"),
              std::string::npos);

    // Empty flags unregister every type.
    EXPECT_EQ(RegisterFileTypesXdg(TFileTypeFlags{}, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    EXPECT_NE(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    // What registering made is gone with the databases that now describe nothing.
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(XdgRegistrar, UnregisteringLeavesWhatOtherProgramsKeepThere) {
    // Another program's MIME package and entry, and an earlier version's folder entry among
    // the applications.
    Put(folder.file("data/mime/packages/other.xml"),
                  "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"application/x-other\"><glob pattern=\"*.ves\"/></mime-type>\n</mime-info>\n");
    Put(Entry("other.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\nMimeType=application/x-other;\n");
    // A folder entry among the applications under kFolderEntryName; registering must remove it and
    // write the service menu instead.
    Put(Entry(kFolderEntryName), "[Desktop Entry]\nType=Application\nName=Old\nExec=true %f\n"
                                           "MimeType=inode/directory;\n");
    // ASSERT, since nothing after it means anything if registering failed.
    ASSERT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Entry(kFolderEntryName)));
    EXPECT_TRUE(fs::exists(ServiceMenu()));
    ASSERT_EQ(RegisterFileTypesXdg(TFileTypeFlags{}, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
    // The other package also claims *.ves and, with PELM's package gone, decides its type.
    EXPECT_EQ(TypeOf("x.ves"), QStringLiteral("application/x-other"));
    EXPECT_NE(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    const std::vector<std::string> files = DataFiles();
    // While another package and entry remain, the caches are rebuilt rather than deleted.
    for (const char* kept : {"mime/packages/other.xml", "mime/mime.cache", "mime/application/x-other.xml",
                             "applications/other.desktop", "applications/mimeinfo.cache"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), kept), files.end()) << kept;
    }
    // "kio" is a top-level folder of the data folder, which must not stay behind.
    for (const char* gone : {"mime/packages/pelm.xml", "mime/application/x-pelm-vtg.xml", "applications/pelm.desktop",
                             "kio"}) {
        EXPECT_EQ(std::find(files.begin(), files.end(), gone), files.end()) << gone;
    }
}

TEST_F(XdgRegistrar, RegisteringAndUnregisteringLeaveTheProgramThatOpensFoldersAlone) {
    // A file manager of the system's, and for the second desktop the user's own choice.
    const QString system = QString::fromStdString(folder.file("system"));
    Put(folder.file("system/applications/files.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\nMimeType=inode/directory;\n");
    Put(folder.file("system/applications/other-files.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=true %U\nMimeType=inode/directory;\n");
    // Builds the mimeinfo.cache of the system applications folder, from which both tools learn the
    // folder handlers.
    ASSERT_EQ(RunTool(QStringLiteral("update-desktop-database"), {system + QStringLiteral("/applications")}, DataHome())
                  .exitCode,
              0);
    // With no user mimeapps.list the default is files.desktop; with a stored default it is the
    // stored other-files.desktop.
    const struct {
        const char* what;
        const char* mimeapps;  // the user's mimeapps.list, nullptr for none
        const char* expected;
    } desktops[] = {
        {"no stored default", nullptr, "files.desktop"},
        {"a stored default", "[Default Applications]\ninode/directory=other-files.desktop\n", "other-files.desktop"},
    };
    for (const auto& d : desktops) {
        // Cleared before each case so the first one starts without any user mimeapps.list.
        fs::remove_all(folder.path() / "config");
        if (d.mimeapps != nullptr) Put(folder.file("config/mimeapps.list"), d.mimeapps);
        // xdg-open's own answer, and GLib's (GNOME's) one: "Default application for ...: X".
        auto defaults = [&] {
            // A desktop name xdg-mime has no own path for, so its answer comes from its generic
            // lookup.
            const QString xdg = RunTool(QStringLiteral("xdg-mime"),
                                        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")},
                                        DataHome(), system, QStringLiteral("X-Generic"))
                                    .output;
            const QString gio =
                RunTool(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("inode/directory")}, DataHome(), system)
                    .output.section(QLatin1Char('\n'), 0, 0);
            // Takes the text after the last ": " of gio's first line, e.g. "Default application
            // for 'inode/directory': files.desktop" gives "files.desktop".
            return std::vector<std::string>{xdg.toStdString(), gio.section(QStringLiteral(": "), -1).toStdString()};
        };
        const std::vector<std::string> expected(2, d.expected);
        ASSERT_EQ(defaults(), expected) << d.what << ": before";
        ASSERT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
        EXPECT_EQ(defaults(), expected) << d.what << ": registered";
        ASSERT_EQ(RegisterFileTypesXdg(TFileTypeFlags{}, "PELM", "/usr/bin/pelm"), std::vector<std::string>{});
        EXPECT_EQ(defaults(), expected) << d.what << ": unregistered";
        // Compared byte for byte: registration must neither store a folder default nor touch a
        // stored one; in the first case the expected text is empty.
        EXPECT_EQ(test::FileText(folder.file("config/mimeapps.list")), d.mimeapps != nullptr ? d.mimeapps : "")
            << d.what;
    }
}

TEST_F(XdgRegistrar, TheEntriesStartTheProgramWhereverItLiesWithSeveralFilesOrAFolder) {
    fs::create_directories(folder.path() / "a folder");
    const std::string notes = folder.file("args.txt");
    // The folder verb's command, in an application entry GLib can start the same way.
    auto verbAsApplication = [&] {
        const std::string menu = test::FileText(ServiceMenu());
        // Searching from the action's header skips Exec lines of sections above it.
        const std::size_t exec = menu.find("\nExec=", menu.find("[Desktop Action browse]"));
        // The whole "Exec=..." line, from after its newline up to the next, without line ends.
        const std::string line = menu.substr(exec + 1, menu.find('\n', exec + 1) - exec - 1);
        const std::string path = folder.file("verb.desktop");
        // Wrapped in a minimal application entry, which gio launch can start.
        test::PutText(path, "[Desktop Entry]\nType=Application\nName=Verb\n" + line + "\n");
        return path;
    };
    // Programs in folders whose names need quoting; a stand-in notes its arguments, one a line.
    for (const char* programFolder : {"my prog", "50% \"done\""}) {
        const std::string program = folder.file(std::string(programFolder) + "/pelm");
        fs::create_directories(fs::path(program).parent_path());
        // Writes a .part file and renames it, so the wait for args.txt never reads a half-written
        // list.
        test::PutText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + notes +
                                   ".part'\nmv '" + notes + ".part' '" + notes + "'\n");
        // Sets exactly the owner's read, write and execute bits, making the script runnable.
        fs::permissions(program, fs::perms::owner_all);
        ASSERT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", program), std::vector<std::string>{});
        const struct {
            std::string entry;
            std::vector<std::string> arguments;
            std::string expected;
        } launches[] = {
            {verbAsApplication(), {folder.file("a folder")}, "/B:" + folder.file("a folder") + "\n"},
            {Entry(kDesktopEntryName),
             {folder.file("files/x.vtg"), folder.file("files/x.ves")},
             folder.file("files/x.vtg") + "\n" + folder.file("files/x.ves") + "\n"},
        };
        for (const auto& l : launches) {
            // Removed first, so the wait below ends only on this launch's notes.
            fs::remove(notes);
            QStringList arguments{QStringLiteral("launch"), QString::fromStdString(l.entry)};
            for (const std::string& a : l.arguments) arguments << QString::fromStdString(a);
            const ToolResult launch = RunTool(QStringLiteral("gio"), arguments, DataHome());
            ASSERT_EQ(launch.exitCode, 0) << programFolder << " " << l.entry << ": " << launch.output.toStdString();
            // gio launch may return before the program has run; waits up to 200 × 50 ms = 10 s.
            for (int i = 0; i < 200 && !fs::exists(notes); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(test::FileText(notes), l.expected) << programFolder << " " << l.entry;
        }
    }
}

TEST_F(XdgRegistrar, WithoutTheMimeToolTheFilesAreWrittenAndTheMissingPackageIsNamed) {
    // PATH names a folder the test never creates, so no tool can be found.
    const test::ScopedEnv path("PATH", folder.file("empty"));
    // The only error names the missing tool and its package; registration still writes its files.
    EXPECT_EQ(RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm"),
              std::vector<std::string>{"update-mime-database was not found (package shared-mime-info): the desktop does "
                                       "not know the file types yet."});
    EXPECT_TRUE(fs::exists(folder.file("data/mime/packages/pelm.xml")));
    EXPECT_TRUE(fs::exists(Entry(kDesktopEntryName)));
}

TEST_F(XdgRegistrar, AFileThatCannotBeWrittenIsNamedAndTheRestIsStillDone) {
    // The applications folder is a file: the desktop entry cannot go there.
    test::PutText(folder.file("data/applications"), "in the way");
    const std::vector<std::string> errors = RegisterFileTypesXdg(kTrainingAndQiLo, "PELM", "/usr/bin/pelm");
    // The one error names that folder, while the MIME database and the service menu are still
    // done.
    EXPECT_EQ(errors, std::vector<std::string>{"Could not create the folder \"" + folder.file("data/applications") + "\""});
    EXPECT_EQ(TypeOf("x.vtg"), QStringLiteral("application/x-pelm-vtg"));
    EXPECT_TRUE(fs::exists(ServiceMenu()));
}

}  // namespace
}  // namespace pelm
