/*
 * Tests the settings and environment helpers. They cover where the settings file is read from and
 * written to, how the documents folder comes from a user-dirs file, how window placement maps to
 * four stored numbers, how a virtual machine is told from firmware and process folders, and how
 * desktop files escape names. SettingsSandbox points HOME at a temporary folder, clears
 * XDG_CONFIG_HOME, sets the program file name and installs a version-info provider; TearDown
 * resets each of these globals, so every test starts alike. Most tests then place files where the
 * user folder or program folder would be. They check the names that GetIniFileName and its
 * relatives return, and which files RunStartupSteps copied or left alone.
 */
#include "core/qdSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untTypes.h"
#include "core/untVtg.h"
#include "platform/inifile.h"
#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

using test::FileText;
using test::ScopedEnv;

// Makes the folders on the way, as a user's tools would have.
void WriteAll(const fs::path& path, const std::string& text) {
    // The parent chain is made first because the targets here, such as ~/.config/user-dirs.dirs or
    // pelm.ini in a user folder, usually lie in folders that do not exist yet; create_directories
    // does nothing for folders already there.
    fs::create_directories(path.parent_path());
    test::PutText(path, text);
}

// A temporary home folder, a program installed in <root>/prog/pelm and a version block
// naming the company "Van/dro" (cleaned to "Vandro") and the product "PELM".
class SettingsSandbox : public ::testing::Test {
protected:
    // The home and program folders both sit under the sandbox root, so every path a test expects
    // can be built from root.
    void SetUp() override {
        fs::create_directories(root / "home");
        fs::create_directories(root / "prog");
        home_.emplace("HOME", (root / "home").string());
        // Cleared for the whole test, so the user-dirs lookup falls back to the sandbox's
        // ~/.config and never reads the machine's own config folder.
        config_.emplace("XDG_CONFIG_HOME", std::nullopt);
        // With the program file at <root>/prog/pelm, the settings name becomes pelm.ini and the
        // program folder becomes <root>/prog.
        SetAppFileName((root / "prog" / "pelm").string());
        SetVersion("Van/dro", "PELM");
    }
    // Undoes SetUp in reverse: the global providers and folders go back to their empty state
    // first, then the environment guards restore HOME and XDG_CONFIG_HOME.
    void TearDown() override {
        SetTrainingTemplateProvider(nullptr);
        SetVersionInfoProvider(nullptr);
        SetAppFileName("");
        SetSystemInfoFolders("", "");
        config_.reset();
        home_.reset();
    }
    // Replaces the company and product names; the other entries stay the compiled-in ones.
    void SetVersion(std::string company, std::string product) {
        // Cleared first so that GetFileVersion in the capture below reads the compiled-in version,
        // and not one captured by an earlier SetVersion call.
        SetVersionInfoProvider(nullptr);
        SetVersionInfoProvider([company, product, fileVersion = GetFileVersion()](
                                   std::string_view name) -> std::string {
            if (name == "CompanyName") return company;
            if (name == "ProductName") return product;
            if (name == "FileVersion") return fileVersion;
            // Any other entry, and any entry not named here, reads as empty text.
            return {};
        });
    }
    // Plain string concatenation, so callers pass the tail with its leading slash and, for
    // folders, the trailing one that the folder getters add.
    std::string HomeText(const std::string& relative) const { return (root / "home").string() + relative; }

    test::TempFolder sandbox;
    // Declared after sandbox, so members are initialised in that order and the temporary folder
    // exists before its path is read.
    const fs::path root = sandbox.path();
    fs::path documents() const { return root / "home" / "Documents"; }
    // The company name in the version block loses its slash when cleaned, which gives this folder
    // name; the product name follows it.
    fs::path userFolder() const { return documents() / "Vandro" / "PELM"; }
    fs::path programFolder() const { return root / "prog"; }

private:
    // Held as optionals so SetUp can start the guards after construction and TearDown can end them
    // at a chosen point, after the providers are reset.
    std::optional<ScopedEnv> home_;
    std::optional<ScopedEnv> config_;
};

// ---- Names and folders ----------------------------------------------------------------

TEST_F(SettingsSandbox, SettingsNamesFollowTheProgramFile) {
    // Only the last extension is replaced: Pelm.Bin.exe becomes Pelm.Bin.ini. The program folder
    // is given with a trailing slash.
    EXPECT_EQ(GetExeIniName(), (programFolder() / "pelm.ini").string());
    EXPECT_EQ(GetSettingsFileName(), "pelm.ini");
    EXPECT_EQ(GetProgramFolder(), programFolder().string() + "/");
    SetAppFileName((root / "prog" / "Pelm.Bin.exe").string());
    EXPECT_EQ(GetSettingsFileName(), "Pelm.Bin.ini");
}

// Each case writes at most one user-dirs file and checks the documents folder derived from it; a
// relative path or a missing variable falls back to ~/Documents.
TEST_F(SettingsSandbox, DocumentsFolderComesFromUserDirsOrFallsBackToHomeDocuments) {
    struct Case {
        const char* what;
        std::optional<std::string> userDirs;  // no file when empty
        bool configElsewhere;       // file under XDG_CONFIG_HOME instead of ~/.config
        std::string expected;
    };
    // Contains a blank, to show that a quoted absolute path keeps it whole.
    const std::string other = (root / "srv docs").string();
    const Case cases[] = {
        {"no user-dirs file", std::nullopt, false, HomeText("/Documents/")},
        {"$HOME expanded", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         false, HomeText("/Dokumente/")},
        {"${HOME} expanded", "XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"\n", false, HomeText("/Docs/")},
        {"absolute path with blank", "XDG_DOCUMENTS_DIR=\"" + other + "\"\n", false, other + "/"},
        {"comments and blanks", "# XDG_DOCUMENTS_DIR=\"/nowhere\"\n\n  XDG_DOCUMENTS_DIR = \"$HOME/D\"\n",
         false, HomeText("/D/")},
        {"relative path ignored", "XDG_DOCUMENTS_DIR=\"Documents2\"\n", false, HomeText("/Documents/")},
        {"other variable only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", false, HomeText("/Documents/")},
        {"read from XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", true,
         HomeText("/Elsewhere/")},
    };
    // Both possible config folders are wiped each round, so a file from an earlier case cannot
    // decide a later one.
    for (const Case& c : cases) {
        fs::remove_all(root / "home" / ".config");
        fs::remove_all(root / "config");
        // Lives for one case only; outside it, XDG_CONFIG_HOME stays cleared as SetUp left it.
        std::optional<ScopedEnv> config;
        if (c.configElsewhere) config.emplace("XDG_CONFIG_HOME", (root / "config").string());
        if (c.userDirs)
            WriteAll((c.configElsewhere ? root / "config" : root / "home" / ".config") / "user-dirs.dirs",
                     *c.userDirs);
        EXPECT_EQ(GetDocumentsFolder(), c.expected) << c.what;
    }
    // The last case's file lies under root/config, which is no longer searched once its guard
    // ends. Without HOME there is also no ~/Documents to fall back on, so the result is empty.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(GetDocumentsFolder(), "");
}

TEST_F(SettingsSandbox, AUserDirsFileThatIsAPipeIsNotWaitedOn) {
    fs::create_directories(root / "home" / ".config");
    const std::string pipe = (root / "home" / ".config" / "user-dirs.dirs").string();
    // A FIFO at the user-dirs path: opening it for reading would block until some writer appeared,
    // so the lookup has to avoid reading it.
    ASSERT_TRUE(test::MakeIrregular(test::Irregular::Pipe, pipe));
    std::string folder;
    // EndsWithoutWaiting runs the lookup and reports whether it returned without hanging on the
    // pipe.
    EXPECT_TRUE(test::EndsWithoutWaiting(pipe, [&] { folder = GetDocumentsFolder(); }));
    // The pipe is treated like a missing file, so the result is the home fallback.
    EXPECT_EQ(folder, HomeText("/Documents/"));
}

// GetAppFolder appends the cleaned company and product names to a base folder. The first argument
// decides whether the folders are created.
TEST_F(SettingsSandbox, AppFolderAddsCompanyAndProductOnlyWhenBothAreNamed) {
    struct Case {
        const char* company;
        const char* product;
        AppFolderVariant variant;
        const char* expectedTail;  // after "<base>/"; nullptr: empty result
    };
    // Cleaning drops characters such as the slash and the asterisk. For the Program variant, a
    // missing name leaves the base folder itself; for ShellExtension it gives an empty result.
    const Case cases[] = {
        {"Van/dro", "PE*LM", AppFolderVariant::Program, "Vandro/PELM/"},
        {"", "PELM", AppFolderVariant::Program, ""},
        {"Vandro", "", AppFolderVariant::Program, ""},
        {"./", "PELM", AppFolderVariant::Program, ""},  // nothing left after cleaning
        {"Vandro", "PELM", AppFolderVariant::ShellExtension, "Vandro/PELM/"},
        {"", "PELM", AppFolderVariant::ShellExtension, nullptr},
    };
    const std::string base = (root / "base").string();
    for (const Case& c : cases) {
        SetVersion(c.company, c.product);
        // A non-null tail is appended to base plus "/"; an empty tail gives the base with just its
        // slash.
        const std::string expected = c.expectedTail ? base + "/" + c.expectedTail : std::string();
        EXPECT_EQ(GetAppFolder(false, base, c.variant), expected) << c.company << "|" << c.product;
        // A base that already ends in a slash must not get a second one.
        EXPECT_EQ(GetAppFolder(false, base + "/", c.variant), expected);
    }
    // An empty base gives an empty result.
    EXPECT_EQ(GetAppFolder(false, ""), "");
    // Every call above passed false, so none of them may have created a folder.
    EXPECT_FALSE(fs::exists(root / "base"));
    SetVersion("Vandro", "PELM");
    // With true, the whole chain base/company/product is created.
    GetAppFolder(true, base);
    EXPECT_TRUE(fs::is_directory(root / "base" / "Vandro" / "PELM"));
}

// ---- Where the settings file lives -----------------------------------------------------

TEST_F(SettingsSandbox, FirstStartCreatesUserFolderAndEmptySettingsFileOnlyForWriting) {
    // Before any file exists, the read lookup finds nothing.
    EXPECT_EQ(GetIniFileName(0), "");
    EXPECT_FALSE(fs::exists(documents()));  // reading creates nothing
    // Asking for a place to write creates the user folder and an empty pelm.ini there, so the name
    // returned is known to be writable.
    const std::string writeName = GetIniFileName(1);
    EXPECT_EQ(writeName, (userFolder() / "pelm.ini").string());
    ASSERT_TRUE(fs::is_regular_file(writeName));
    EXPECT_EQ(fs::file_size(writeName), 0u);
    // From then on, reading finds the file that the write lookup created.
    EXPECT_EQ(GetIniFileName(0), writeName);
    EXPECT_EQ(GetUserDataFolder(), userFolder().string() + "/");
}

// An older pelm.ini beside the program is read until RunStartupSteps copies it into the user
// folder.
TEST_F(SettingsSandbox, SettingsFileInProgramFolderIsTakenOverByTheUserFolderWithItsContent) {
    const std::string content = "[Main]\r\nLeft=10\r\n";
    WriteAll(programFolder() / "pelm.ini", content);
    EXPECT_EQ(GetIniFileName(0), (programFolder() / "pelm.ini").string());
    RunStartupSteps();
    EXPECT_EQ(FileText(userFolder() / "pelm.ini"), content);
    EXPECT_EQ(GetIniFileName(0), (userFolder() / "pelm.ini").string());
    // The old file is neither deleted nor changed, and not read again.
    EXPECT_EQ(FileText(programFolder() / "pelm.ini"), content);
    // A second start must not overwrite the user's newer file with the old copy.
    WriteAll(userFolder() / "pelm.ini", "newer");
    RunStartupSteps();
    EXPECT_EQ(FileText(userFolder() / "pelm.ini"), "newer");
}

// When both files exist, the start-up step leaves both untouched and reading prefers the user's.
TEST_F(SettingsSandbox, FileInBothPlacesStaysAndTheUserOneIsUsed) {
    WriteAll(programFolder() / "pelm.ini", "old");
    WriteAll(userFolder() / "pelm.ini", "new");
    RunStartupSteps();
    EXPECT_EQ(FileText(programFolder() / "pelm.ini"), "old");
    EXPECT_EQ(FileText(userFolder() / "pelm.ini"), "new");
    EXPECT_EQ(GetIniFileName(0), (userFolder() / "pelm.ini").string());
}

// Without a company name there is no subfolder, so the documents folder itself becomes the user
// data folder.
TEST_F(SettingsSandbox, WithoutCompanyNameTheDocumentsFolderItselfHoldsTheSettings) {
    SetVersion("", "PELM");
    EXPECT_EQ(GetUserDataFolder(), documents().string() + "/");
    EXPECT_EQ(GetIniFileName(1), (documents() / "pelm.ini").string());
    EXPECT_FALSE(fs::exists(documents() / "PELM"));
}

// A plain file stands where the documents folder should be, so no user folder can be made.
TEST_F(SettingsSandbox, UnwritableUserFolderLeavesNoPlaceToWriteAndNothingMoves) {
    WriteAll(documents(), "a file where the documents folder should be");
    WriteAll(programFolder() / "pelm.ini", "kept");
    // Writing is not offered beside the program either, even though a file exists there.
    EXPECT_EQ(GetIniFileName(1), "");
    EXPECT_EQ(GetIniFileName(0), (programFolder() / "pelm.ini").string());  // still read
    RunStartupSteps();
    // With nowhere to copy to, the start-up step leaves the old file as it was.
    EXPECT_EQ(FileText(programFolder() / "pelm.ini"), "kept");
}

TEST_F(SettingsSandbox, NoWritablePlaceGivesTheEmptyName) {
    WriteAll(documents(), "a file where the documents folder should be");
    WriteAll(root / "blocked", "a file where the program folder should be");
    // This path goes through a plain file, so the program folder cannot exist.
    SetAppFileName((root / "blocked" / "pelm").string());
    EXPECT_EQ(GetIniFileName(1), "");
    EXPECT_EQ(GetIniFileName(0), "");
    RunStartupSteps();  // nothing to do, nothing breaks
}

// Settings files are matched without regard to letter case, and the name returned keeps the
// spelling found on disk.
TEST_F(SettingsSandbox, LookupIgnoresLetterCaseAndKeepsTheStoredSpelling) {
    WriteAll(programFolder() / "PELM.INI", "upper");
    EXPECT_EQ(GetIniFileName(0), (programFolder() / "PELM.INI").string());
    WriteAll(userFolder() / "Pelm.Ini", "mixed");
    // Once the user folder holds a match, it wins over the program folder.
    EXPECT_EQ(GetIniFileName(0), (userFolder() / "Pelm.Ini").string());
    // Writing goes to the same file, not to a new pelm.ini beside it.
    EXPECT_EQ(GetIniFileName(1), (userFolder() / "Pelm.Ini").string());
    // Neither lookup may create a lower-case twin beside a differently spelled file.
    EXPECT_FALSE(fs::exists(userFolder() / "pelm.ini"));
    EXPECT_FALSE(fs::exists(programFolder() / "pelm.ini"));
}

// Wherever the user's settings can or cannot go, the program's folder is only read:
// nothing there is created, changed or deleted, whoever runs the program.
TEST_F(SettingsSandbox, NothingIsWrittenBesideTheProgram) {
    struct Case {
        const char* what;
        bool oldFile;           // pelm.ini of an older version beside the program
        const char* documents;  // "folder", "blocked" (a file in its place) or "unknown" (no $HOME)
        bool userFile;          // a settings file of the user's exists
        const char* writeTo;    // relative to the user folder; "" for no place to write
        const char* userText;   // the user's settings file after the start-up step; nullptr: none
    };
    const Case cases[] = {
        {"first start", false, "folder", false, "pelm.ini", ""},
        {"older file taken over", true, "folder", false, "pelm.ini", "[Toolbars]\r\nFile=0 26 1\r\n"},
        {"newer user file kept", true, "folder", true, "pelm.ini", "[Toolbars]\r\nFile=90 0 1\r\n"},
        {"documents folder blocked", true, "blocked", false, "", nullptr},
        {"documents folder unknown", true, "unknown", false, "", nullptr},
    };
    // Each case rebuilds home and the program folder from scratch, so nothing carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "home");
        fs::create_directories(root / "home");
        // The program folder is recreated by WriteAll when there is an old file, and by
        // create_directories otherwise.
        fs::remove_all(programFolder());
        if (c.oldFile) WriteAll(programFolder() / "pelm.ini", "[Toolbars]\r\nFile=0 26 1\r\n");
        fs::create_directories(programFolder());
        if (c.userFile) WriteAll(userFolder() / "pelm.ini", "[Toolbars]\r\nFile=90 0 1\r\n");
        if (std::string_view(c.documents) == "blocked") WriteAll(documents(), "a file");
        std::optional<ScopedEnv> noHome;
        if (std::string_view(c.documents) == "unknown") noHome.emplace("HOME", std::nullopt);
        // The listing is taken before the folder is made read-only, and compared after both calls
        // have run.
        const auto listing = test::FolderSnapshot(programFolder());
        // Read-only as an installed program is; root could still write.
        fs::permissions(programFolder(), fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        // Both the start-up step and the write lookup run while the program folder is read-only.
        RunStartupSteps();
        const std::string writeName = GetIniFileName(1);
        // Owner rights come back right after the calls, so the next round's remove_all and the
        // temporary folder's cleanup can delete the contents.
        fs::permissions(programFolder(), fs::perms::owner_all, fs::perm_options::add);
        // An empty writeTo means no place to write, so the expected name is empty.
        EXPECT_EQ(writeName, *c.writeTo ? (userFolder() / c.writeTo).string() : std::string());
        if (c.userText)
            EXPECT_EQ(FileText(userFolder() / "pelm.ini"), c.userText);
        else
            EXPECT_FALSE(fs::exists(userFolder() / "pelm.ini"));
        EXPECT_EQ(test::FolderSnapshot(programFolder()), listing);
    }
}

// Masks use * and ?, ignore letter case, skip folders and return the first match in byte order of
// the names, searching the user data folder before the program folder.
TEST_F(SettingsSandbox, AMaskFindsTheFirstMatchingFileByNameUserFolderFirst) {
    WriteAll(programFolder() / "b.vrl", "");
    WriteAll(programFolder() / "C.VRL", "");
    WriteAll(programFolder() / "a.vrl.bak", "");
    WriteAll(programFolder() / "x.vr", "");
    fs::create_directories(programFolder() / "0.vrl");  // a folder is no file
    struct Case {
        const char* mask;
        std::string found;
    };
    const Case cases[] = {
        {"*.vrl", (programFolder() / "C.VRL").string()},  // byte order: upper case first
        {"*.VRL", (programFolder() / "C.VRL").string()},
        {"b.*", (programFolder() / "b.vrl").string()},
        {"?.vr", (programFolder() / "x.vr").string()},
        {"??.vrl", ""},
        {"*.vrl*", (programFolder() / "C.VRL").string()},
        {"*.bak", (programFolder() / "a.vrl.bak").string()},
        {"a*", (programFolder() / "a.vrl.bak").string()},
        {"*x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LocateSettingsFile(0, c.mask), c.found) << c.mask;
    // The user data folder comes first; a mask names no place to write.
    WriteAll(userFolder() / "z.vrl", "");
    // z.vrl sorts after C.VRL, yet it is found first because the user data folder is searched
    // first.
    EXPECT_EQ(LocateSettingsFile(0, "*.vrl"), (userFolder() / "z.vrl").string());
    EXPECT_EQ(LocateSettingsFile(1, "*.vrl"), "");
}

// MoveSettingsFile returns false and keeps the source whenever the move cannot finish safely.
TEST_F(SettingsSandbox, MoveNeverDeletesTheOnlyCopy) {
    WriteAll(programFolder() / "pelm.ini", "content");
    fs::create_directories(root / "alias");
    // The alias is a symbolic link to the very file that is being moved.
    fs::create_symlink(programFolder() / "pelm.ini", root / "alias" / "pelm.ini");
    // Two names for one file: copying onto itself and deleting would lose it.
    EXPECT_FALSE(MoveSettingsFile((programFolder() / "pelm.ini").string(),
                                  (root / "alias" / "pelm.ini").string()));
    EXPECT_EQ(FileText(programFolder() / "pelm.ini"), "content");
    // A target that cannot be written leaves the source in place.
    WriteAll(root / "blocked", "x");
    // The target lies under a plain file, so it cannot be created.
    EXPECT_FALSE(MoveSettingsFile((programFolder() / "pelm.ini").string(),
                                  (root / "blocked" / "pelm.ini").string()));
    EXPECT_EQ(FileText(programFolder() / "pelm.ini"), "content");
    // A missing source moves nothing.
    EXPECT_FALSE(MoveSettingsFile((root / "none.ini").string(), (root / "new.ini").string()));
    // A failed move also creates nothing at the target.
    EXPECT_FALSE(fs::exists(root / "new.ini"));
}

// A training template saved in the user data folder, named after the product, becomes the starting
// record once the provider is installed.
TEST_F(SettingsSandbox, NewTrainingsTakeTheTemplateFromTheUserDataFolder) {
    TTraining source;
    InitTraining(source);
    source.Header.ContentType = ContentUser;
    source.Header.Name.set("Template rower");
    fs::create_directories(userFolder());
    // Written with the product name from the version block, which is the name the template
    // provider looks for.
    ASSERT_TRUE(WriteVtgFile((userFolder() / "PELM.vtg").string(), source, false));

    TTraining fresh;
    EXPECT_FALSE(InitTraining(fresh));  // no provider yet: the default record
    // InstallTrainingTemplateProvider makes InitTraining read the template; TearDown removes the
    // provider again.
    InstallTrainingTemplateProvider();
    EXPECT_TRUE(InitTraining(fresh));
    EXPECT_EQ(fresh.Header.Name.str(), "Template rower");
}

// ---- Window placement ------------------------------------------------------------------

TEST(FormPlacement, ConventionMapsStoredValuesToWindowActions) {
    struct Case {
        FormPlacement stored;
        PlacementAction expected;
    };
    // Four -1s mean maximised and four 0s mean minimised; any other mix, even a single nonzero
    // value, is a window position and size.
    const Case cases[] = {
        {{-1, -1, -1, -1}, PlacementAction::Maximize},
        {{0, 0, 0, 0}, PlacementAction::Minimize},
        {{-1, -1, 800, 600}, PlacementAction::SetBounds},  // only all four -1 maximises
        {{0, 0, 0, 1}, PlacementAction::SetBounds},
        {{10, 20, 800, 600}, PlacementAction::SetBounds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPlacementAction(c.stored), c.expected)
            << c.stored.Left << "," << c.stored.Top << "," << c.stored.Width << "," << c.stored.Height;
}

TEST(FormPlacement, WindowStateGivesTheStoredValues) {
    // The first flag yields the minimised marker and the second the maximised one; with neither
    // set, position and size pass through as stored.
    EXPECT_EQ(PlacementOfWindow({false, true, 5, 6, 700, 500}), (FormPlacement{-1, -1, -1, -1}));
    EXPECT_EQ(PlacementOfWindow({true, false, 5, 6, 700, 500}), (FormPlacement{0, 0, 0, 0}));
    EXPECT_EQ(PlacementOfWindow({false, false, 5, 6, 700, 500}), (FormPlacement{5, 6, 700, 500}));
}

// Writes placements with the default and with custom key names, reloads them from text and reads
// them back.
TEST(FormPlacement, FourKeysRoundTripThroughTheSettingsFile) {
    IniFile ini;
    ASSERT_TRUE(SetFormPlacement(ini, "Main", {-1, -1, 800, 600}));
    // Custom key names replace the default four, in the order left, top, width, height.
    ASSERT_TRUE(SetFormPlacement(ini, "Chart", {1, 2, 3, 4}, {"ChartLeft", "ChartTop", "ChartW", "ChartH"}));
    IniFile reread;
    // Reloaded from its text, so the test reads what a file on disk would hold.
    reread.loadFromString(ini.toString());
    EXPECT_EQ(GetFormPlacement(reread, "Main", {}), (FormPlacement{-1, -1, 800, 600}));
    EXPECT_EQ(GetFormPlacement(reread, "Chart", {}, {"ChartLeft", "ChartTop", "ChartW", "ChartH"}),
              (FormPlacement{1, 2, 3, 4}));
    // Each value is stored as decimal text under its key.
    EXPECT_EQ(reread.readString("Main", "Width", ""), "800");
    // Missing or unreadable keys keep the defaults.
    reread.writeString("Other", "Left", "abc");
    EXPECT_EQ(GetFormPlacement(reread, "Other", {7, 8, 9, 10}), (FormPlacement{7, 8, 9, 10}));
}

// ---- Environment -----------------------------------------------------------------------

TEST_F(SettingsSandbox, VirtualMachineIsNamedFromFirmwareIdsInTestOrder) {
    struct Case {
        const char* vendor;
        const char* product;
        const char* expected;
    };
    // The last case matches two different probes; the probe tested earlier decides the result.
    const Case cases[] = {
        {"Dell Inc.", "OptiPlex 7050", ""},
        {"Parallels Software International Inc.", "Parallels Virtual Platform", "Parallels"},
        {"VMware, Inc.", "VMware Virtual Platform", "VMWare"},
        {"innotek GmbH", "VirtualBox", "VirtualBox"},
        {"Microsoft Corporation", "Virtual Machine", ""},  // the VirtualPC probe is not built
        {"Parallels", "VirtualBox", "Parallels"},           // the first test wins
    };
    // An empty process folder, so only the firmware names can point to a virtual machine.
    fs::create_directories(root / "proc");
    for (const Case& c : cases) {
        // Written with a trailing newline, as system firmware files end.
        WriteAll(root / "dmi" / "sys_vendor", std::string(c.vendor) + "\n");
        WriteAll(root / "dmi" / "product_name", std::string(c.product) + "\n");
        SetSystemInfoFolders((root / "dmi").string(), (root / "proc").string());
        // Starts as "stale" to show that the name is overwritten, and emptied when no machine is
        // found.
        std::string name = "stale";
        // The call returns true exactly when a name is expected.
        EXPECT_EQ(GetVirtualMachineName(name), *c.expected != '\0') << c.vendor;
        EXPECT_EQ(name, c.expected) << c.vendor;
    }
    // These three answers do not depend on the fake folders.
    EXPECT_FALSE(IsWine());
    EXPECT_FALSE(IsVirtualPC());
    EXPECT_TRUE(IsWinNT());
}

// ListProcesses takes each numeric entry of the process folder and records its program path, or
// its short name when there is no program link.
TEST_F(SettingsSandbox, ProcessListReadsProgramPathsAndSkipsWhatCannotBeRead) {
    const fs::path proc = root / "proc";
    fs::create_directories(proc / "12");
    fs::create_symlink("/usr/sbin/VBoxService", proc / "12" / "exe");
    fs::create_directories(proc / "7");
    // The replaced-program mark is cut off, as ProgramPathFromLink does.
    fs::create_symlink("/opt/pelm/pelm (deleted)", proc / "7" / "exe");
    WriteAll(proc / "3" / "comm", "kthreadd\n");        // no program path: its short name
    fs::create_directories(proc / "40");                 // vanished: nothing readable
    fs::create_directories(proc / "self" / "exe");       // not a process id
    // A plain file, like a name that is not a number, is no process.
    WriteAll(proc / "uptime", "1 2\n");
    SetSystemInfoFolders((root / "dmi").string(), proc.string());

    // The list already holds an entry, to show that ListProcesses appends to it and does not clear
    // it.
    std::vector<std::string> list = {"kept"};
    ListProcesses(list);
    // Entries come in numeric order of the process ids, 3, 7 and 12; plain text order would put 12
    // first.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "kthreadd", "/opt/pelm/pelm", "/usr/sbin/VBoxService"}));

    struct Case {
        const char* name;
        bool fullPath;
        bool expected;
    };
    // Without fullPath, the name is matched against the file-name part of each entry; with it,
    // against the whole entry. Both ignore letter case.
    const Case cases[] = {
        {"vboxservice", false, true},
        {"/USR/SBIN/VBOXSERVICE", true, true},
        {"VBoxService", true, false},  // the whole entry is the full path
        {"pelm", false, true},
        {"KTHREADD", false, true},
        {"VBoxService.exe", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsProcessRunning(c.name, c.fullPath), c.expected) << c.name;
    std::string name;
    // No firmware files exist under root/dmi in this test, so the running guest-service process
    // alone is enough to name the machine.
    EXPECT_TRUE(GetVirtualMachineName(name));
    EXPECT_EQ(name, "VirtualBox");
}

}  // namespace
}  // namespace pelm

namespace pelm {
namespace {

// A desktop file holds a name as text only where it gives it back exactly; any other name
// goes escaped, and comes back whole from that.
TEST(DesktopNames, ANameIsKeptAsTextOnlyWhereTheFileGivesItBackElseEscaped) {
    struct Case {
        const char* what;
        std::string name;
        bool heldAsText;
        std::string escaped;
    };
    // A name is held as text only when a read returns it unchanged. Blanks or tabs at either end,
    // a surrounding pair of quotes, a line break or bytes that are not UTF-8 fail that; a single
    // quote or an inner tab pass.
    const Case cases[] = {
        {"plain", "/rows/a b.vtg", true, "/rows/a%20b.vtg"},
        {"Cyrillic", "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", true, "%D1%82%D0%B5%D1%81%D1%82.vtg"},
        {"a per cent sign", "50%.vtg", true, "50%25.vtg"},
        {"one quote", "'half.vtg", true, "%27half.vtg"},
        {"a byte that is not UTF-8", "caf\xe9.vtg", false, "caf%E9.vtg"},
        {"a blank in front", " lead.vtg", false, "%20lead.vtg"},
        {"a blank behind", "trail.vtg ", false, "trail.vtg%20"},
        {"a pair of quotes", "'q.vtg'", false, "%27q.vtg%27"},
        {"a pair of double quotes", "\"q.vtg\"", false, "%22q.vtg%22"},
        {"a line break", "a\nb.vtg", false, "a%0Ab.vtg"},
        {"a tab inside", "a\tb.vtg", true, "a%09b.vtg"},
        {"a tab behind", "a.vtg\t", false, "a.vtg%09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three functions must agree: the flag, the percent form with upper-case hex, and
        // unescaping back to the original name.
        EXPECT_EQ(DesktopHoldsName(c.name), c.heldAsText);
        EXPECT_EQ(DesktopEscapedName(c.name), c.escaped);
        EXPECT_EQ(DesktopUnescapedName(c.escaped), c.name);
        // What the file gives back after a write and a read.
        IniFile written;
        written.writeString("Windows", "0", c.name);
        written.writeString("Windows", "Path0", c.escaped);
        // A multibyte entry in another section, to check that the written name left the rest of
        // the file readable.
        written.writeString("Cyrillic", "0", "\xd1\x82");
        IniFile read;
        read.loadFromString(written.toString());
        // Reading the plain key gives back the exact name in precisely the held-as-text cases.
        EXPECT_EQ(read.readString("Windows", "0", "") == c.name, c.heldAsText);
        // The escaped form always comes back whole, whatever the name.
        EXPECT_EQ(DesktopUnescapedName(read.readString("Windows", "Path0", "")), c.name);
        // A name not held as text must not spoil the rest of the file.
        if (c.heldAsText) {
            EXPECT_EQ(read.readString("Cyrillic", "0", ""), "\xd1\x82");
        }
    }
}

TEST(DesktopNames, APerCentSignWithoutTwoHexDigitsOrForAZeroByteStaysAsItIs) {
    struct Case {
        const char* text;
        std::string name;
    };
    // Each %XX is decoded only once: %2541 gives %41, not a second decode. In %%41 the first sign
    // lacks digits and stays, then %41 gives A. Lower-case hex digits are read too.
    const Case cases[] = {{"%", "%"},           {"a%4", "a%4"},   {"%zz", "%zz"},         {"%00x", "%00x"},
                          {"%e9", "\xe9"},      {"%E9%", "\xe9%"}, {"%2541", "%41"},       {"%%41", "%A"}};
    for (const Case& c : cases) EXPECT_EQ(DesktopUnescapedName(c.text), c.name) << c.text;
}

}  // namespace
}  // namespace pelm
