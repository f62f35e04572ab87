// The desktop's trash on real folders: what the info files hold, read back by a reader of
// the trash rules of its own (Python's URL unquoting) that puts every entry back where it
// was; the names entries take beside others; an entry the trash cannot take by a rename.
#include "windows/files/trash.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTreeView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <set>

#include "support/test_support.h"
#include "support/window_input.h"
#include "windows/files/TKpFilelistView28.h"
#include "windows/files/file_operations.h"
#include "windows/files/untBrowse.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// Puts every entry of the trash back as freedesktop.org's trash rules say a file manager
// does: the info file's Path= unescaped as a URL's bytes; the entry in files/ under the
// info file's name. Prints each restored path in hex; fails on an info file the rules do
// not allow.
constexpr const char* kRestore = R"(import os, re, sys, time, urllib.parse
trash = os.fsencode(sys.argv[1])
for info in sorted(os.listdir(os.path.join(trash, b'info'))):
    assert info.endswith(b'.trashinfo'), info
    text = open(os.path.join(trash, b'info', info), 'rb').read()
    lines = text.split(b'\n')
    assert lines[0] == b'[Trash Info]', lines
    keys = dict(line.split(b'=', 1) for line in lines[1:] if line)
    path = keys[b'Path']
    # Only the unreserved characters of URLs, '/' and escapes may stand in the value.
    assert re.fullmatch(rb"(?:[A-Za-z0-9\-_.!~*'()/]|%[0-9A-Fa-f]{2})*", path), path
    date = keys[b'DeletionDate'].decode('ascii')
    assert re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d', date), date
    assert abs(time.mktime(time.strptime(date, '%Y-%m-%dT%H:%M:%S')) - time.time()) < 600, date
    original = urllib.parse.unquote_to_bytes(path)
    os.rename(os.path.join(trash, b'files', info[:-len(b'.trashinfo')]), original)
    os.remove(os.path.join(trash, b'info', info))
    print(original.hex())
)";

// The paths (hex) a reader of the rules restored from trash; "failed" when it stopped.
std::set<std::string> RestoredByTheRules(const test::TempFolder& folder, const std::string& trash) {
    test::PutText(folder.file("restore.py"), kRestore);
    int status = 0;
    const std::string out = test::CommandOutput("python3 " + folder.file("restore.py") + " " + trash, status);
    if (status != 0) return {"failed"};
    std::set<std::string> paths;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        paths.insert(out.substr(at, end - at));
    return paths;
}

std::string InfoPathLine(const std::string& info) {
    const std::string text = test::FileText(info);
    const std::size_t at = text.find("\nPath=");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

class TrashTest : public ::testing::Test {
protected:
    TrashTest() : dataHome_("XDG_DATA_HOME", folder.file("share")) { ::mkdir(folder.file("rows").c_str(), 0700); }
    std::string Row(const std::string& name) const { return folder.file("rows/" + name); }
    std::string Trash(const std::string& name) const { return folder.file("share/Trash/" + name); }

    test::TempFolder folder;
    test::ScopedEnv dataHome_;
};

TEST_F(TrashTest, TheInfoFileKeepsThePathsBytesEscapedAndTheRulesPutEveryEntryBack) {
    const struct {
        const char* what;
        std::string name;
        std::string escaped;  // the name as Path= ends
        bool folder;
    } cases[] = {
        {"a blank", "New Folder(2)", "New%20Folder(2)", true},
        {"a per cent sign", "50%.vtg", "50%25.vtg", false},
        {"Cyrillic", "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.vtg", "%D1%82%D0%B5%D1%81%D1%82.vtg", false},
        {"a byte that is not UTF-8", "caf\xe9.vtg", "caf%E9.vtg", false},
    };
    std::set<std::string> trashed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder) {
            ::mkdir(Row(c.name).c_str(), 0700);
            test::PutText(Row(c.name + "/inside.vtg"), c.what);
        } else {
            test::PutText(Row(c.name), c.what);
        }
        const FileOperationResult result = MoveToTrash({Row(c.name)});
        ASSERT_TRUE(result.ok()) << result.errors.front();
        EXPECT_EQ(result.done, std::vector<std::string>{Trash("files/" + c.name)});
        EXPECT_FALSE(fs::exists(Row(c.name)));
        // The temporary folder's own name holds only letters, digits and "-".
        EXPECT_EQ(InfoPathLine(Trash("info/" + c.name + ".trashinfo")), "Path=" + folder.file("rows/") + c.escaped);
        trashed.insert(Hex(Row(c.name)));
    }
    EXPECT_EQ(RestoredByTheRules(folder, folder.file("share/Trash")), trashed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::FileText(c.folder ? Row(c.name + "/inside.vtg") : Row(c.name)), c.what);
    }
    EXPECT_TRUE(fs::is_empty(Trash("files")));
}

TEST_F(TrashTest, AnEntryTakesTheFirstNameNeitherInfoNorFilesHolds) {
    const std::string longest(241, 'r');
    const struct {
        const char* what;
        std::string name;
        std::vector<std::string> inTrash;  // what the trash holds already
        std::string entry;                 // the name the entry takes there
    } cases[] = {
        {"a free name", "a.vtg", {}, "a.vtg"},
        {"its info file taken", "a.vtg", {"info/a.vtg.trashinfo"}, "a.2.vtg"},
        {"an entry without its info file", "a.vtg", {"info/a.vtg.trashinfo", "files/a.2.vtg"}, "a.3.vtg"},
        {"a folder's name without extension", "New Folder", {"info/New Folder.trashinfo"}, "New Folder.2"},
        {"a hidden name", ".notes", {"info/.notes.trashinfo"}, ".notes.2"},
        {"too long for its info file's name", std::string(251, 'r') + ".vtg", {}, longest + ".vtg"},
        {"too long, and taken", std::string(251, 'r') + ".vtg", {"info/" + longest + ".vtg.trashinfo"},
         std::string(239, 'r') + ".2.vtg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.file("share"));
        fs::create_directories(Trash("files"));
        fs::create_directories(Trash("info"));
        for (const std::string& taken : c.inTrash) test::PutText(Trash(taken), "taken");
        test::PutText(Row(c.name), c.what);
        const FileOperationResult result = MoveToTrash({Row(c.name)});
        ASSERT_TRUE(result.ok()) << result.errors.front();
        EXPECT_EQ(test::FileText(Trash("files/" + c.entry)), c.what);
        EXPECT_EQ(InfoPathLine(Trash("info/" + c.entry + ".trashinfo")), "Path=" + TrashEscapedPath(Row(c.name)));
        for (const std::string& taken : c.inTrash) EXPECT_EQ(test::FileText(Trash(taken)), "taken");
    }
}

// A trash on another file system cannot take the entry by a rename: nothing is copied,
// the entry stays, and no info file is left to announce it.
TEST_F(TrashTest, ATrashOnAnotherFileSystemLeavesTheEntryAndNoInfoFile) {
    std::string pattern = "/dev/shm/pelm-trash-XXXXXX";
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(folder.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        ::mkdtemp(pattern.data()) == nullptr)
        GTEST_SKIP() << "no second file system to put a trash on";
    test::PutText(Row("a.vtg"), "kept");
    const TrashMove moved = MoveIntoTrash(Row("a.vtg"), pattern + "/Trash");
    EXPECT_FALSE(moved.ok());
    EXPECT_NE(moved.error.find("another file system"), std::string::npos) << moved.error;
    EXPECT_EQ(test::FileText(Row("a.vtg")), "kept");
    EXPECT_TRUE(fs::is_empty(pattern + "/Trash/info"));
    EXPECT_TRUE(fs::is_empty(pattern + "/Trash/files"));
    fs::remove_all(pattern);
}

// A disk other than the home's has its trash at its top folder. An administrator's
// shared .Trash is taken only as a real folder with the sticky bit (each user's trash in
// it); anything else there is passed by for the user's own .Trash-$uid, the trash a file
// manager then lists. The entry goes where the choice says.
TEST_F(TrashTest, AnotherDisksTrashIsTheSharedStickyTrashElseTheUsersOwn) {
    const std::string uid = std::to_string(::getuid());
    const auto stickyFolder = [](const std::string& path) {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), 01777), 0) << path;
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& top)> make;  // what the top folder holds first
        std::string trash;                                   // below the top folder
        std::string untouched;                               // a path the trash must not make
    };
    const Case cases[] = {
        {"no .Trash", [](const std::string&) {}, ".Trash-" + uid, ""},
        {".Trash with the sticky bit", [&](const std::string& top) { stickyFolder(top + "/.Trash"); },
         ".Trash/" + uid, ""},
        {".Trash without the sticky bit",
         [](const std::string& top) {
             ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 0700), 0);
             ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 0777), 0);
         },
         ".Trash-" + uid, ".Trash/" + uid},
        {".Trash a link to a folder with the sticky bit",
         [&](const std::string& top) {
             stickyFolder(top + "/shared");
             ASSERT_EQ(::symlink("shared", (top + "/.Trash").c_str()), 0);
         },
         ".Trash-" + uid, "shared/" + uid},
        {".Trash a file", [](const std::string& top) { test::PutText(top + "/.Trash", ""); }, ".Trash-" + uid, ""},
        {".Trash with the sticky bit, the user's trash in it a link",
         [&](const std::string& top) {
             stickyFolder(top + "/.Trash");
             ASSERT_EQ(::mkdir((top + "/elsewhere").c_str(), 0700), 0);
             ASSERT_EQ(::symlink("../elsewhere", (top + "/.Trash/" + uid).c_str()), 0);
         },
         ".Trash-" + uid, "elsewhere/files"},
    };
    int disk = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = folder.file("disk" + std::to_string(++disk));
        ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
        c.make(top);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const std::string trash = TopFolderTrash(top);
        EXPECT_EQ(trash, top + "/" + c.trash);
        struct stat st {};
        ASSERT_EQ(::lstat(trash.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        test::PutText(top + "/a.vtg", c.what);
        const TrashMove moved = MoveIntoTrash(top + "/a.vtg", trash);
        ASSERT_TRUE(moved.ok()) << moved.error;
        EXPECT_EQ(moved.trashed, top + "/" + c.trash + "/files/a.vtg");
        EXPECT_EQ(test::FileText(moved.trashed), c.what);
        EXPECT_EQ(InfoPathLine(trash + "/info/a.vtg.trashinfo"), "Path=" + TrashEscapedPath(top + "/a.vtg"));
        // Nothing is made in a trash the rules pass by.
        if (!c.untouched.empty()) {
            EXPECT_FALSE(fs::exists(top + "/" + c.untouched)) << c.untouched;
        }
    }
}

class QuietBrowseHost : public IBrowseHost {
public:
    bool OpenTrainingFile(const std::string&) override { return true; }
    void ReadProgress(double) override {}
    TColor DialogColor() const override { return 0x00C0C0C0; }
};

// The browse window's list on rows/: an entry clicked, then Del.
TEST_F(TrashTest, DelInTheListPutsTheClickedEntryIntoTheTrashWhateverItsName) {
    const std::vector<std::string> names = {"caf\xe9.vtg", "50%.vtg", "New Folder(2)"};
    test::PutText(Row(names[0]), "latin");
    test::PutText(Row(names[1]), "half");
    ::mkdir(Row(names[2]).c_str(), 0700);
    test::PutText(folder.file("pelm.ini"), "[Browse]\r\nFilter=10\r\n");
    test::RecordingHost messages;
    QuietBrowseHost host;
    TfrmBrowse window(nullptr, host);
    window.resize(802, 542);
    window.show();
    window.LoadSettings(folder.file("pelm.ini"), wsmDefault, folder.file("rows"));
    TKpFilelistView28* list = window.lvwFiles;
    QTreeView* view = list->Details();
    std::set<std::string> trashed;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        QRect at;
        for (int r = 0; r < list->Model()->rowCount(); ++r) {
            if (list->Model()->Rows()[static_cast<std::size_t>(r)].path == Row(name))
                at = view->visualRect(list->Model()->index(r, 0));
        }
        ASSERT_FALSE(at.isEmpty());
        test::WindowClick(view->viewport(), Qt::LeftButton, at.center());
        ASSERT_EQ(list->SelectedPaths(), std::vector<std::string>{Row(name)});
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_FALSE(fs::exists(Row(name)));
        EXPECT_EQ(InfoPathLine(Trash("info/" + name + ".trashinfo")), "Path=" + TrashEscapedPath(Row(name)));
        trashed.insert(Hex(Row(name)));
    }
    EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
    EXPECT_EQ(RestoredByTheRules(folder, folder.file("share/Trash")), trashed);
    EXPECT_EQ(test::FileText(Row(names[0])), "latin");
    EXPECT_EQ(test::FileText(Row(names[1])), "half");
    EXPECT_TRUE(fs::is_directory(Row(names[2])));
}

}  // namespace
}  // namespace pelm
