// The list's file operations on real folders: nothing is overwritten, a folder never goes
// into itself, the trash is the desktop's and the new-folder names count up.
#include "windows/files/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// XDG_DATA_HOME points at the trash folder for each test, so MoveToTrash writes under trash/Trash.
// Members initialize in declaration order, so trash exists before dataHome_ reads its path, and
// the constructor body's mkdir calls run after both.
class FileOperations : public ::testing::Test {
protected:
    FileOperations() : dataHome_("XDG_DATA_HOME", trash.path().string().c_str()) {
        ::mkdir(folder.file("from").c_str(), 0700);
        ::mkdir(folder.file("to").c_str(), 0700);
    }
    std::string From(const std::string& name) const { return folder.file("from/" + name); }
    std::string To(const std::string& name) const { return folder.file("to/" + name); }

    test::TempFolder folder;
    test::TempFolder trash;
    test::ScopedEnv dataHome_;
};

TEST_F(FileOperations, CopyAndMoveRefuseExistingTargetsAndKeepBoth) {
    test::PutText(From("a.vtg"), "new");
    test::PutText(From("b.vtg"), "bee");
    test::PutText(To("a.vtg"), "old");
    struct Case {
        bool move;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        // Copy and move are each refused with a single "exists already" error, and both files keep
        // their text.
        const FileOperationResult result = PasteFiles({From("a.vtg")}, folder.file("to"), c.move);
        ASSERT_EQ(result.errors.size(), 1u) << c.move;
        EXPECT_NE(result.errors[0].find("exists already"), std::string::npos) << result.errors[0];
        EXPECT_EQ(test::FileText(To("a.vtg")), "old");
        EXPECT_EQ(test::FileText(From("a.vtg")), "new");
    }
    // The others of the same paste go on.
    const FileOperationResult copy = PasteFiles({From("a.vtg"), From("b.vtg")}, folder.file("to"), false);
    EXPECT_EQ(copy.done, std::vector<std::string>{To("b.vtg")});
    EXPECT_EQ(test::FileText(To("b.vtg")), "bee");
    EXPECT_TRUE(fs::exists(From("b.vtg")));
    ::unlink(To("b.vtg").c_str());
    // A target with a trailing slash is accepted, and a move removes the source.
    const FileOperationResult move = PasteFiles({From("b.vtg")}, folder.file("to") + "/", true);
    EXPECT_TRUE(move.ok());
    EXPECT_EQ(test::FileText(To("b.vtg")), "bee");
    EXPECT_FALSE(fs::exists(From("b.vtg")));
}

TEST_F(FileOperations, FoldersCopyWholeAndNeverIntoThemselves) {
    ::mkdir(From("club").c_str(), 0700);
    ::mkdir(From("club/inner").c_str(), 0700);
    test::PutText(From("club/inner/x.vtg"), "x");
    // The relative link inside the copied folder must arrive as a link with the same target, not
    // as a copy of x.vtg.
    ASSERT_EQ(::symlink("inner/x.vtg", From("club/link.vtg").c_str()), 0);
    // The pipe is skipped with one error naming it, while the rest of the folder is still copied
    // and reported done.
    ASSERT_TRUE(test::MakeIrregular(test::Irregular::Pipe, From("club/pipe")));
    const FileOperationResult copy = PasteFiles({From("club")}, folder.file("to"), false);
    EXPECT_EQ(copy.done, std::vector<std::string>{To("club")});
    EXPECT_EQ(test::FileText(To("club/inner/x.vtg")), "x");
    EXPECT_EQ(fs::read_symlink(To("club/link.vtg")), "inner/x.vtg");
    EXPECT_FALSE(fs::exists(To("club/pipe")));
    ASSERT_EQ(copy.errors.size(), 1u);  // the pipe is named
    EXPECT_NE(copy.errors[0].find("pipe"), std::string::npos);

    // The folder itself, its subfolder, and the subfolder with a trailing slash are all refused
    // with "into itself", for both copy and move.
    for (const std::string& target : {From("club"), From("club/inner"), From("club/inner/")}) {
        for (bool move : {false, true}) {
            const FileOperationResult into = PasteFiles({From("club")}, target, move);
            ASSERT_EQ(into.errors.size(), 1u) << target;
            EXPECT_NE(into.errors[0].find("into itself"), std::string::npos) << into.errors[0];
        }
    }
    EXPECT_TRUE(fs::exists(From("club/inner/x.vtg")));
    EXPECT_FALSE(fs::exists(From("club/inner/club")));
    // A sibling whose name starts the same is no sub-folder.
    ::mkdir(From("club2").c_str(), 0700);
    // "club2" begins with "club" but is not inside it, so a plain prefix test on the path strings
    // would wrongly refuse this move.
    EXPECT_TRUE(PasteFiles({From("club")}, From("club2"), true).ok());
    EXPECT_TRUE(fs::exists(From("club2/club/inner/x.vtg")));
}

TEST_F(FileOperations, RenameRefusesExistingAndBadNames) {
    test::PutText(From("a.vtg"), "a");
    test::PutText(From("b.vtg"), "b");
    struct Case {
        const char* name;
        bool renamed;
        bool error;
    };
    // The successful rename is last, because after it From("a.vtg") no longer exists. "A.VTG"
    // gives neither a rename nor an error.
    const Case cases[] = {
        {"b.vtg", false, true}, {"", false, true},   {"x/y.vtg", false, true},
        {"..", false, true},    {"A.VTG", false, false},  // the same name in another case
        {"c.vtg", true, false},
    };
    for (const Case& c : cases) {
        const FileOperationResult result = RenameFile(From("a.vtg"), c.name);
        EXPECT_EQ(!result.done.empty(), c.renamed) << c.name;
        EXPECT_EQ(!result.errors.empty(), c.error) << c.name;
    }
    EXPECT_EQ(test::FileText(From("b.vtg")), "b");
    EXPECT_EQ(test::FileText(From("c.vtg")), "a");
}

TEST_F(FileOperations, NewFoldersCountFromTwo) {
    // NewFolderName only proposes a name, so the following CreateNewFolder still gets "New
    // Folder".
    EXPECT_EQ(NewFolderName(folder.file("from")), "New Folder");
    EXPECT_EQ(CreateNewFolder(folder.file("from")).done, std::vector<std::string>{From("New Folder")});
    EXPECT_EQ(CreateNewFolder(folder.file("from")).done, std::vector<std::string>{From("New Folder(2)")});
    // A file named "New Folder(3)" takes that number, so the next folder becomes "New Folder(4)".
    test::PutText(From("New Folder(3)"), "a file takes the name too");
    EXPECT_EQ(CreateNewFolder(folder.file("from")).done, std::vector<std::string>{From("New Folder(4)")});
}

TEST_F(FileOperations, DeleteGoesToTheTrashAndAtOnceStopsAtAFolder) {
    test::PutText(From("a.vtg"), "a");
    const FileOperationResult trashed = MoveToTrash({From("a.vtg")});
    ASSERT_TRUE(trashed.ok()) << trashed.errors.front();
    EXPECT_FALSE(fs::exists(From("a.vtg")));
    // The trash keeps the content under files/ and a matching .trashinfo record under info/.
    EXPECT_EQ(test::FileText(trash.path() / "Trash/files/a.vtg"), "a");
    EXPECT_TRUE(fs::exists(trash.path() / "Trash/info/a.vtg.trashinfo"));

    test::PutText(From("b.vtg"), "b");
    test::PutText(From("c.vtg"), "c");
    ::mkdir(From("d").c_str(), 0700);
    // Deletion stops at the folder d: b.vtg is gone, while d and the later c.vtg remain.
    const FileOperationResult now = DeleteFilesNow({From("b.vtg"), From("d"), From("c.vtg")});
    EXPECT_EQ(now.done, std::vector<std::string>{From("b.vtg")});
    EXPECT_FALSE(fs::exists(From("b.vtg")));
    EXPECT_TRUE(fs::exists(From("c.vtg")));
    EXPECT_TRUE(fs::exists(From("d")));
}

// Runs in another working folder for the object's lifetime.
class ScopedWorkingFolder {
public:
    // The working folder is process-wide, so the destructor puts the previous one back even when a
    // test fails.
    explicit ScopedWorkingFolder(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST_F(FileOperations, TheTrashIsMadeWhereTheDataFolderWouldBeWhenItDoesNotExistYet) {
    // A new user: no ~/.local/share yet, or a data folder named but not made.
    const struct {
        const char* what;
        std::optional<std::string> dataHome;  // relative to the test folder
        std::string trash;
    } cases[] = {
        {"no XDG_DATA_HOME", std::nullopt, "home/.local/share/Trash"},
        {"XDG_DATA_HOME missing", "data/home", "data/home/Trash"},
    };
    for (const auto& c : cases) {
        const test::TempFolder run;
        fs::create_directories(run.path() / "home");
        fs::create_directories(run.path() / "work");
        const test::ScopedEnv home("HOME", run.file("home"));
        const test::ScopedEnv data("XDG_DATA_HOME",
                                   c.dataHome ? std::optional<std::string>(run.file(*c.dataHome)) : std::nullopt);
        // The working folder is changed to an empty one, so a trash path resolved relative to it
        // would leave files there.
        const ScopedWorkingFolder cwd(run.file("work"));
        test::PutText(From("gone.vtg"), "gone");
        const FileOperationResult trashed = MoveToTrash({From("gone.vtg")});
        ASSERT_TRUE(trashed.ok()) << c.what << ": " << trashed.errors.front();
        EXPECT_FALSE(fs::exists(From("gone.vtg"))) << c.what;
        EXPECT_EQ(test::FileText(run.file(c.trash + "/files/gone.vtg")), "gone") << c.what;
        EXPECT_TRUE(fs::exists(run.file(c.trash + "/info/gone.vtg.trashinfo"))) << c.what;
        // The created trash folder grants rights to its owner only.
        EXPECT_EQ(fs::status(run.file(c.trash)).permissions() & fs::perms::all, fs::perms::owner_all) << c.what;
        EXPECT_TRUE(fs::is_empty(run.path() / "work")) << c.what << ": nothing in the working folder";
    }
}

}  // namespace
}  // namespace pelm
