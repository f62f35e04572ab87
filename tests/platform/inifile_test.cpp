/*
 * Checks IniFile: parsing text into sections and keys with case-insensitive look-ups, typed reads
 * of integers, booleans and floats, edits that change only the lines concerned, tidy, and loading
 * and saving files on disk. FromText builds an object through loadFromString. The editing test
 * then parses toString's output again and requires the edited object to answer every look-up as
 * that fresh parse does. The IniFileDisk fixture gives each test its own temporary folder, and its
 * tests check error codes, the modified flag and the bytes left on disk.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

using Strings = std::vector<std::string>;

// Loads from a string instead of a file, so the reading and writing tests involve no disk access.
IniFile FromText(std::string_view text) {
    IniFile ini;
    ini.loadFromString(text);
    return ini;
}

// ---- Reading ------------------------------------------------------------------------

TEST(IniFileRead, FollowsTheWindowsProfileRules) {
    // The "<default>" sentinel tells a missing key from an empty value. A section name ends at its
    // last ']' and anything after it is ignored. Only one matching pair of quotes around the whole
    // value is removed. The first duplicate key or section wins. Bytes that are not valid UTF-8
    // are taken as Windows-1252 and returned as UTF-8.
    const struct {
        const char* what;
        const char* file;
        const char* section;
        const char* key;
        const char* expected;  // "<default>" when the key must not be found
    } cases[] = {
        {"names ignore letter case", "[Options]\r\nFontName=Arial\r\n", "OPTIONS", "fontname",
         "Arial"},
        {"blanks around key and value are trimmed", "[Toolbars]\r\n  Open File  =  yes \t\r\n",
         "Toolbars", "open file", "yes"},
        {"names asked for are trimmed too", "[Toolbars]\r\nOpen File=yes\r\n", " Toolbars ",
         " Open File ", "yes"},
        {"blanks inside a key must match", "[T]\r\nOpen  File=yes\r\n", "T", "Open File",
         "<default>"},
        {"one pair of double quotes goes", "[s]\r\nk=\"  padded  \"\r\n", "s", "k", "  padded  "},
        {"one pair of single quotes goes", "[s]\r\nk='x'\r\n", "s", "k", "x"},
        {"only one pair goes", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
        {"unmatched quotes stay", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
        {"a lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        {"the first '=' splits", "[s]\r\nPath=a=b\r\n", "s", "path", "a=b"},
        {"an empty value is not the default", "[s]\r\nk=\r\n", "s", "k", ""},
        {"the first duplicate key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        {"the first duplicate section wins", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", "b",
         "<default>"},
        {"a line without '=' is no key", "[s]\r\nname3\r\n", "s", "name3", "<default>"},
        {"';' lines are comments", "[s]\r\n;k=v\r\n", "s", ";k", "<default>"},
        {"there are no inline comments", "[s]\r\nk=v ; note\r\n", "s", "k", "v ; note"},
        {"keys before any section belong to none", "k=v\r\n[s]\r\n", "s", "k", "<default>"},
        {"a Windows path names a section", "[C:\\Rows\\Day one.vtg]\r\nLeft=10\r\n",
         "c:\\rows\\DAY ONE.vtg", "left", "10"},
        {"']' inside a section name: the name ends at the last ']'",
         "[C:\\Rows\\day [2].vtg]\r\nLeft=10\r\n", "C:\\Rows\\day [2].vtg", "Left", "10"},
        {"\"[a]b]\" is section a]b", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
        {"text after the last ']' is ignored", "[Name] old\r\nk=1\r\n", "name", "k", "1"},
        {"'[' without ']' starts an ordinary line", "[s]\r\n[x=1\r\n", "s", "[x", "1"},
        {"LF line breaks", "[s]\nk=v\n", "s", "k", "v"},
        {"no line break at the end", "[s]\r\nk=v", "s", "k", "v"},
        {"a UTF-8 byte-order mark is dropped", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "v"},
        {"UTF-8 text is taken as it is", "[s]\r\nName=Caf\xC3\xA9 \xE2\x82\xAC\r\n", "s", "name",
         "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"other bytes are Windows-1252", "[s]\r\nName=Caf\xE9 \x80\r\n", "s", "name",
         "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"Ctrl+Z counts as a blank", "[s]\r\nk=v\x1A\r\n", "s", "k", "v"},
    };
    // Each case loads its own text, so no state carries over between rows.
    for (const auto& c : cases) {
        const IniFile ini = FromText(c.file);
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected) << c.what;
    }
}

// Hex with '$' or "0x" may use all 32 bits and is read as a signed value: "$FF00000F" gives
// -16777201 and "0XFFFFFFFF" gives -1. Decimal beyond the int32 range, trailing junk or empty text
// gives the default. Quotes are stripped first, so "\"12\"" reads as 12.
TEST(IniFileRead, IntegersAreDecimalOrDollarOrHexPrefixed) {
    const struct {
        const char* text;
        std::int32_t expected;  // the default is 7
    } cases[] = {
        {"42", 42},
        {"+5", 5},
        {"-16777201", -16777201},
        {"$FF00000F", -16777201},  // clBtnFace as Delphi writes it in hex
        {"$ff", 255},
        {"0x1a", 26},
        {"0XFFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", 7},
        {"$100000000", 7},
        {"12abc", 7},
        {"1 2", 7},
        {"0x", 7},
        {"$", 7},
        {"", 7},
        {"true", 7},
        {"\"12\"", 12},
    };
    for (const auto& c : cases) {
        const IniFile ini = FromText(std::string("[s]\r\nk=") + c.text + "\r\n");
        EXPECT_EQ(ini.readInteger("s", "k", 7), c.expected) << c.text;
    }
    // A section without the key also gives the default.
    EXPECT_EQ(FromText("[s]\r\n").readInteger("s", "k", 7), 7);
}

TEST(IniFileRead, BooleansAreIntegersAndFloatsTakeEitherSeparator) {
    const struct {
        const char* text;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } bools[] = {
        {"1", true, true}, {"0", false, false}, {"-1", true, true},
        {"2", true, true}, {"true", false, true}, {"", false, true},
    };
    // readBool reads an integer, so any nonzero value is true. Text that is not an integer, such
    // as "true" or an empty value, gives back whichever default was passed.
    for (const auto& c : bools) {
        const IniFile ini = FromText(std::string("[s]\r\nb=") + c.text + "\r\n");
        EXPECT_EQ(ini.readBool("s", "b", false), c.whenDefaultFalse) << c.text;
        EXPECT_EQ(ini.readBool("s", "b", true), c.whenDefaultTrue) << c.text;
    }
    // Either '.' or ',' serves as the decimal point, but a value using both, as in "1,000.5", is
    // rejected. NaN, infinity, overflow and hex all give the default.
    const struct {
        const char* text;
        double expected;  // the default is -1
    } floats[] = {
        {"2.5", 2.5}, {"2,5", 2.5},  {"-0.125", -0.125}, {"1e3", 1000}, {"+4", 4},
        {"nan", -1},  {"inf", -1},   {"1e999", -1},      {"1.2.3", -1}, {"1,000.5", -1},
        {"", -1},     {"0x10", -1},
    };
    for (const auto& c : floats) {
        const IniFile ini = FromText(std::string("[s]\r\nf=") + c.text + "\r\n");
        EXPECT_EQ(ini.readFloat("s", "f", -1), c.expected) << c.text;
    }
}

TEST(IniFileRead, ListsComeInFileOrder) {
    // [RECENT] repeats [Recent], so it is listed once under its first spelling and its key x
    // cannot be found. readSection keeps duplicate keys in file order and skips comments and lines
    // without '='. readSectionValues strips the quotes, giving 2=b.vtg.
    const IniFile ini = FromText(
        "[Recent]\r\n3=c.vtg\r\n1=a.vtg\r\nno equals sign\r\n; comment\r\n2=\"b.vtg\"\r\n1=again\r\n"
        "[Empty]\r\n\r\n[Zeta]\r\nk=1\r\n[RECENT]\r\nx=9\r\n[Alpha]\r\n");
    EXPECT_EQ(ini.readSections(), (Strings{"Recent", "Empty", "Zeta", "Alpha"}));
    EXPECT_EQ(ini.readSection("recent"), (Strings{"3", "1", "2", "1"}));
    EXPECT_EQ(ini.readSectionValues("Recent"),
              (Strings{"3=c.vtg", "1=a.vtg", "2=b.vtg", "1=again"}));
    EXPECT_TRUE(ini.sectionExists("ZETA"));
    EXPECT_FALSE(ini.sectionExists("Empty"));  // a section without entries counts as absent
    EXPECT_FALSE(ini.sectionExists("Missing"));
    EXPECT_TRUE(ini.valueExists("Recent", "2"));
    EXPECT_FALSE(ini.valueExists("Recent", "no equals sign"));
    EXPECT_FALSE(ini.valueExists("Recent", "x"));
    EXPECT_TRUE(ini.readSection("Missing").empty());
}

// ---- Writing ------------------------------------------------------------------------

TEST(IniFileWrite, EditsInPlaceAndKeepsEverythingElse) {
    // A replaced line is rewritten as key=value with the file's key spelling, dropping its blanks.
    // A new key goes after the section's last entry, ahead of any trailing comments and empty
    // lines. A new section is appended after exactly one empty line. The file's line break style
    // is kept. Each line break in a value becomes a space, so CR LF becomes two.
    const struct {
        const char* what;
        const char* before;
        std::function<void(IniFile&)> edit;
        const char* after;
    } cases[] = {
        {"a write replaces the value and keeps comments, order and the key's spelling",
         "; settings\r\n[Options]\r\nFontName=Arial\r\n; size in points\r\n  FontSize = 9\r\n",
         [](IniFile& i) { i.writeInteger("options", "fontsize", 10); },
         "; settings\r\n[Options]\r\nFontName=Arial\r\n; size in points\r\nFontSize=10\r\n"},
        {"a new key goes after the last entry of its section",
         "[a]\r\nx=1\r\n; about b\r\n\r\n[b]\r\ny=2\r\n",
         [](IniFile& i) { i.writeString("A", "z", "3"); },
         "[a]\r\nx=1\r\nz=3\r\n; about b\r\n\r\n[b]\r\ny=2\r\n"},
        {"a new key in an empty section goes after its header", "[a]\r\n\r\n[b]\r\n",
         [](IniFile& i) { i.writeString("a", "k", "v"); }, "[a]\r\nk=v\r\n\r\n[b]\r\n"},
        {"a new section goes to the end after one empty line", "[a]\r\nx=1\r\n",
         [](IniFile& i) { i.writeString("b", "y", "2"); }, "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"no second empty line before a new section", "[a]\r\nx=1\r\n\r\n",
         [](IniFile& i) { i.writeString("b", "y", "2"); }, "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"a new file gets CR LF", "", [](IniFile& i) { i.writeString("a", "x", "1"); },
         "[a]\r\nx=1\r\n"},
        {"LF files stay LF", "[a]\nx=1\n", [](IniFile& i) { i.writeString("a", "y", "2"); },
         "[a]\nx=1\ny=2\n"},
        {"a write replaces the first duplicate", "[a]\r\nk=1\r\nk=2\r\n",
         [](IniFile& i) { i.writeString("a", "K", "9"); }, "[a]\r\nk=9\r\nk=2\r\n"},
        {"delete removes the first duplicate", "[a]\r\nk=1\r\nk=2\r\n",
         [](IniFile& i) { i.deleteKey("a", "k"); }, "[a]\r\nk=2\r\n"},
        {"erase removes a section up to the next header",
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n; b ends\r\n\r\n[c]\r\nz=3\r\n",
         [](IniFile& i) { i.eraseSection("B"); }, "[a]\r\nx=1\r\n\r\n[c]\r\nz=3\r\n"},
        {"booleans are 1 and 0", "",
         [](IniFile& i) {
             // Booleans are stored as the integers 1 and 0.
             i.writeBool("s", "on", true);
             i.writeBool("s", "off", false);
         },
         "[s]\r\non=1\r\noff=0\r\n"},
        {"integers are signed decimal", "",
         [](IniFile& i) { i.writeInteger("Options", "Dialog", static_cast<std::int32_t>(0xFF00000F)); },
         "[Options]\r\nDialog=-16777201\r\n"},
        {"floats use a point", "",
         [](IniFile& i) {
             // Floats are written with a point and 15 significant digits, and large ones use a
             // lower-case exponent such as -2.5e+20.
             i.writeFloat("s", "a", 0.1);
             i.writeFloat("s", "b", 1.0 / 3);
             i.writeFloat("s", "c", -2.5e20);
         },
         "[s]\r\na=0.1\r\nb=0.333333333333333\r\nc=-2.5e+20\r\n"},
        {"a section name with ']' is written as it is", "",
         [](IniFile& i) { i.writeString("C:\\x [1].vtg", "Left", "3"); },
         "[C:\\x [1].vtg]\r\nLeft=3\r\n"},
        {"line breaks in a value cannot start new lines", "",
         [](IniFile& i) { i.writeString("a", "k", "x\r\n[evil]\nk=v"); },
         "[a]\r\nk=x  [evil] k=v\r\n"},
        {"names the format cannot hold are refused", "[a]\r\n",
         [](IniFile& i) {
             // Each refused name returns false and leaves the text as it was, which the expected
             // "[a]\r\n" confirms.
             EXPECT_FALSE(i.writeString("a", "k=x", "1"));
             EXPECT_FALSE(i.writeString("a", ";k", "1"));
             EXPECT_FALSE(i.writeString("a", "[k", "1"));
             EXPECT_FALSE(i.writeString("a", " ", "1"));
             EXPECT_FALSE(i.writeString("", "k", "1"));
             EXPECT_FALSE(i.writeString("a\nb", "k", "1"));
         },
         "[a]\r\n"},
        {"Windows-1252 files are written back as UTF-8", "[s]\r\nName=Caf\xE9\r\n",
         [](IniFile& i) { i.writeString("s", "k", "1"); },
         "[s]\r\nName=Caf\xC3\xA9\r\nk=1\r\n"},
        {"edits in earlier sections keep the later ones found, duplicates come forward",
         "[a]\r\nx=1\r\n[b]\r\ny=2\r\ny=3\r\n[A]\r\nz=4\r\n[c]\r\nk=5",
         [](IniFile& i) {
             // After eraseSection removes the first [a], the later [A] becomes the one found, so
             // q=9 lands there. The deleted y=2 lets y=3 be replaced by y=8. The last line still
             // has no final line break.
             i.writeString("a", "w", "6");
             i.deleteKey("b", "y");
             i.writeString("c", "m", "7");
             i.writeString("b", "y", "8");
             i.eraseSection("a");
             i.writeString("a", "q", "9");
             i.writeString("d", "n", "10");
             i.deleteKey("c", "k");
             i.writeString("c", "k", "11");
         },
         "[b]\r\ny=8\r\n[A]\r\nz=4\r\nq=9\r\n[c]\r\nm=7\r\nk=11\r\n\r\n[d]\r\nn=10"},
        {"tidy keeps every key found", "[a]\r\n\r\nx=1\r\n[b]\r\n\r\n\r\ny=2\r\n",
         [](IniFile& i) {
             // tidy drops the empty lines inside sections first, so z goes right after x=1.
             i.tidy();
             i.writeString("a", "z", "3");
         },
         "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini = FromText(c.before);
        c.edit(ini);
        EXPECT_EQ(ini.toString(), c.after) << c.what;
        // Every look-up after the edits answers as a fresh read of the result does.
        const IniFile fresh = FromText(ini.toString());
        EXPECT_EQ(ini.readSections(), fresh.readSections()) << c.what;
        // Every section and key of the fresh parse is looked up in both objects, so any index the
        // edits left stale shows up as a mismatch.
        for (const std::string& section : fresh.readSections()) {
            EXPECT_EQ(ini.readSectionValues(section), fresh.readSectionValues(section)) << c.what;
            EXPECT_EQ(ini.sectionExists(section), fresh.sectionExists(section)) << c.what;
            for (const std::string& key : fresh.readSection(section)) {
                EXPECT_EQ(ini.readString(section, key, "<none>"), fresh.readString(section, key, "<none>"))
                    << c.what << ": [" << section << "] " << key;
            }
        }
    }
}

// Written values, including a negative integer, a section name containing ']' and inner quotes,
// read back unchanged after a round trip through the text.
TEST(IniFileWrite, WrittenValuesReadBack) {
    IniFile ini;
    ini.writeInteger("Options", "Dialog", -16777201);
    ini.writeString("C:\\x [1].vtg", "Left", "3");
    ini.writeFloat("Statistics", "RunningTime", 12.345678901234);
    ini.writeString("Name", "0", "Quoted \"text\"");
    const IniFile back = FromText(ini.toString());
    EXPECT_EQ(back.readInteger("options", "dialog", 0), -16777201);
    EXPECT_EQ(back.readString("c:\\X [1].VTG", "left", ""), "3");
    EXPECT_DOUBLE_EQ(back.readFloat("Statistics", "RunningTime", 0), 12.345678901234);
    // The inner quotes survive because only a pair enclosing the whole value would be stripped.
    EXPECT_EQ(back.readString("Name", "0", ""), "Quoted \"text\"");
}

TEST(IniFileWrite, TidyLeavesOneEmptyLineBeforeEachLaterSection) {
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } cases[] = {
        {"empty lines go, headers get one",
         "[a]\r\nx=1\r\n[b]\r\n\r\n\r\ny=2\r\n\r\n\r\n[c]\r\n\r\n",
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n[c]\r\n"},
        {"the first line is never examined", "\r\n[a]\r\nx=1\r\n", "\r\n\r\n[a]\r\nx=1\r\n"},
        {"blank-only lines count as empty", "[a]\r\n  \r\nx=1\r\n \t\r\n[b]\r\n",
         "[a]\r\nx=1\r\n\r\n[b]\r\n"},
        {"an indented header gets no empty line", "[a]\r\n  [b]\r\n", "[a]\r\n  [b]\r\n"},
        {"a tidy file stays as it is", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
         "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini = FromText(c.before);
        ini.tidy();
        EXPECT_EQ(ini.toString(), c.after) << c.what;
    }
    IniFile clean = FromText("[a]\r\nx=1\r\n\r\n[b]\r\n");
    clean.tidy();
    // tidy on a file already in that shape leaves modified() false, so a later updateFile has
    // nothing to write.
    EXPECT_FALSE(clean.modified());
}

// ---- Files --------------------------------------------------------------------------

using test::FileText;
using test::PutText;

// path() names a file inside the fixture's temporary folder.
class IniFileDisk : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return temp.file(name); }
    test::TempFolder temp;
};

TEST_F(IniFileDisk, MissingFileReadsAsEmptyAndIsCreatedOnUpdate) {
    IniFile ini;
    // A missing file loads as empty and counts as success with no error set. updateFile then
    // creates it.
    ASSERT_TRUE(ini.load(path("pelm.ini")));
    EXPECT_FALSE(ini.error());
    EXPECT_EQ(ini.readString("Options", "FontName", "default"), "default");
    ASSERT_TRUE(ini.writeString("Options", "FontName", "Arial"));
    ASSERT_TRUE(ini.updateFile()) << ini.error().message;
    EXPECT_EQ(FileText(path("pelm.ini")), "[Options]\r\nFontName=Arial\r\n");
    // A file path inside a folder that does not exist also reads as empty.
    EXPECT_TRUE(IniFile(path("nofolder/pelm.ini")).readSections().empty());
}

TEST_F(IniFileDisk, UnchangedFilesRoundTripByteForByteAndAreNotRewritten) {
    // The text mixes a byte-order mark, blanks around a quoted value, a junk line, several empty
    // lines and a missing final line break. All of it must come back unchanged from toString and
    // save.
    const std::string original =
        "\xEF\xBB\xBF; written on Windows\r\n[Options]\r\n  FontName = 'Arial'  \r\nJunk line\r\n"
        "\r\n\r\n[C:\\Rows\\a.vtg]\r\nLeft=1";
    PutText(path("a.ini"), original);
    IniFile ini(path("a.ini"));
    EXPECT_EQ(ini.toString(), original);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(FileText(path("a.ini")), original);

    // The file is changed behind the object's back to show that updateFile writes nothing when the
    // object holds no changes.
    PutText(path("a.ini"), "changed by someone else");
    ASSERT_TRUE(ini.updateFile());  // nothing changed here: nothing written
    EXPECT_EQ(FileText(path("a.ini")), "changed by someone else");
}

TEST_F(IniFileDisk, ASaveReplacesWhatAnInterruptedSaveLeftBehind) {
    PutText(path("pelm.ini"), "[a]\r\nk=old\r\n");
    // A leftover dot-named .tmp file sits beside the target. After the save only pelm.ini remains,
    // holding the new text.
    PutText(path(".pelm.ini.tmp"), "[a]\r\nk=ha");
    IniFile ini(path("pelm.ini"));
    ASSERT_TRUE(ini.writeString("a", "k", "new"));
    ASSERT_TRUE(ini.updateFile()) << ini.error().message;
    EXPECT_EQ(FileText(path("pelm.ini")), "[a]\r\nk=new\r\n");
    EXPECT_EQ(temp.names(), Strings{"pelm.ini"});
}

TEST_F(IniFileDisk, FailuresAreReportedAndKeepThePreviousFile) {
    // A folder named like the file makes load fail with the access-denied code.
    fs::create_directory(path("folder.ini"));
    IniFile folder;
    EXPECT_FALSE(folder.load(path("folder.ini")));
    EXPECT_EQ(folder.error().code, WinErrorAccessDenied);

    // Far beyond any settings file: refused before it is read into memory.
    PutText(path("huge.ini"), "[a]\r\n");
    // resize_file pads the file with zero bytes to 64 MiB. The load is refused, error() is set and
    // no sections are left.
    fs::resize_file(path("huge.ini"), 64u * 1024 * 1024);
    IniFile huge;
    EXPECT_FALSE(huge.load(path("huge.ini")));
    EXPECT_TRUE(huge.error());
    EXPECT_TRUE(huge.readSections().empty());

    // A file where the folder should be: the save fails and nothing is left behind.
    PutText(path("blocker"), "previous");
    IniFile ini;
    ini.setFileName(path("blocker/pelm.ini"));
    ini.writeString("a", "k", "v");
    // The failed save keeps modified() true, so a later update can still write, and it leaves the
    // file that blocks the path untouched.
    EXPECT_FALSE(ini.updateFile());
    EXPECT_EQ(ini.error().code, WinErrorPathNotFound);
    EXPECT_TRUE(ini.modified());
    EXPECT_EQ(FileText(path("blocker")), "previous");
}

}  // namespace
}  // namespace pelm
