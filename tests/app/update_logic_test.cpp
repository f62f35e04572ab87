// The update check's decisions without a network: the address, the information file,
// the version comparison, the size limit, download names and whether anything may run.
#include <gtest/gtest.h>

#include <string>

#include "app/update_logic.h"
#include "core/qdVersion.h"

namespace pelm {
namespace {

// The cases fix the rules BuildUpdateUrl is held to: a website without a scheme gets https, a
// scheme in any letter case is kept as written, surrounding spaces go, exactly one "/" joins the
// path to the file name made from "PELM" ("pelm.txt"), and any other scheme, or an empty website,
// gives an empty address.
TEST(UpdateLogic, BuildsTheAddressOfTheInformationFile) {
    struct Case {
        const char* website;
        const char* expected;
    };
    const Case cases[] = {
        {"www.vandro.nl", "https://www.vandro.nl/pelm.txt"},  // no scheme: https, then "/"
        {"www.vandro.nl/", "https://www.vandro.nl/pelm.txt"},
        {"http://www.vandro.nl/", "http://www.vandro.nl/pelm.txt"},  // explicit http as written
        {"http://www.vandro.nl", "http://www.vandro.nl/pelm.txt"},
        {"https://www.vandro.nl/files", "https://www.vandro.nl/files/pelm.txt"},
        {"HTTPS://Example.org/", "HTTPS://Example.org/pelm.txt"},  // never "https://HTTPS://"
        {"Http://example.org", "Http://example.org/pelm.txt"},
        {"  example.org  ", "https://example.org/pelm.txt"},
        {"example.org:8080/x", "https://example.org:8080/x/pelm.txt"},
        {"ftp://example.org", ""},
        {"file:///etc", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildUpdateUrl(c.website, "PELM"), c.expected) << c.website;
}

// A setting ending in ".txt" in any letter case is taken as the information file's own address,
// with https added when no scheme is given, and any other setting is treated as a website; a blank
// or all-space setting gives "".
TEST(UpdateLogic, TakesTheSettingAsWebsiteOrAsTheFileItself) {
    struct Case {
        const char* setting;
        const char* expected;
    };
    const Case cases[] = {
        {"www.vandro.nl", "https://www.vandro.nl/pelm.txt"},
        {"http://127.0.0.1:8000/updates/pelm.txt", "http://127.0.0.1:8000/updates/pelm.txt"},
        {"example.org/beta.TXT", "https://example.org/beta.TXT"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateAddressFromSetting(c.setting, "PELM"), c.expected) << c.setting;
}

TEST(UpdateLogic, OpensOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://example.org/", true}, {"http://example.org/a b", false}, {"HTTP://x.org", true},
        {"file:///etc/passwd", false},  {"javascript:alert(1)", false},    {"https://", false},
        {"https:///path", false},       {"mailto:a@b.c", false},           {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(UpdateLogic, ReadsKeysInAnyLetterCaseAndAnyLineBreak) {
    // The same text is parsed with each of the four line-break forms, including "\n\r", so a
    // parser that split on only one form would fail here.
    for (const char* br : {"\r\n", "\n", "\r", "\n\r"}) {
        const std::string b = br;
        const TUpdateInformation info("version=1.2.3.4" + b + "NAME = PELM " + b + "Description=Rowing" + b +
                                      "no equals sign" + b + "Install=https://x.org/pelm" + b + "InstallSize=1234" + b +
                                      "Unknown=ignored" + b + "version=9.9.9.9");
        EXPECT_EQ(info.Value("Version"), "1.2.3.4") << "first line of a key counts";
        EXPECT_EQ(info.Version(), VersionStrToInt("1.2.3.4"));
        EXPECT_EQ(info.Value("name"), "PELM");
        EXPECT_EQ(info.Value("DESCRIPTION"), "Rowing");
        EXPECT_EQ(info.Value("Install"), "https://x.org/pelm");
        EXPECT_EQ(info.InstallSize(), 1234u);
        // A key that never appears reads as an empty string and Has is false for it.
        EXPECT_EQ(info.Value("Homepage"), "");
        EXPECT_FALSE(info.Has("Homepage"));
    }
}

TEST(UpdateLogic, TreatsBadSizesAndChecksumsAsUnknown) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Only plain decimal digits from 1 up to 536870912 (512 MiB) are a size; zero, a sign,
    // letters, an exponent, a leading space and a number too large for any integer type all give
    // no value.
    const Case sizes[] = {
        {"1", true},   {"536870912", true}, {"536870913", false}, {"0", false},   {"", false},
        {"-5", false}, {"12ab", false},     {"1e6", false},       {" 12", false}, {"99999999999999999999", false}};
    for (const Case& c : sizes) EXPECT_EQ(ParseByteCount(c.text).has_value(), c.valid) << c.text;
    const std::string hex(64, 'a');
    // ParseSha256 wants exactly 64 hex digits in either case; 63 digits, or 63 plus a non-hex "g",
    // fail.
    EXPECT_TRUE(ParseSha256(hex));
    EXPECT_TRUE(ParseSha256(std::string(64, 'F')));
    EXPECT_FALSE(ParseSha256(std::string(63, 'a')));
    EXPECT_FALSE(ParseSha256(std::string(63, 'a') + "g"));
    // Sha256Hex turns the parsed bytes back into the same lower-case text, so parsing and printing
    // round-trip.
    EXPECT_EQ(Sha256Hex(*ParseSha256("00ff" + std::string(60, '1'))), "00ff" + std::string(60, '1'));
}

TEST(UpdateLogic, ComparesTheServersVersionWithOurs) {
    const std::uint32_t own = VersionStrToInt("1.1.3.1");
    struct Case {
        const char* version;
        bool newer;
    };
    const Case cases[] = {{"1.1.3.1", false}, {"1.1.3.2", true}, {"1.1.3.0", false}, {"2.0.0.0", true},
                          {"1.1.4", false},   {"", false},       {"x.y.z.w", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(TUpdateInformation(std::string("Version=") + c.version), own), c.newer) << c.version;
}

TEST(UpdateLogic, CutsTextsAtTheLimitAndDropsEverythingAfter) {
    std::string buffer;
    // The numbers pin kUpdateTextLimit at 65535: 65534 bytes plus one fill it exactly and still
    // return true, while the next byte returns false and leaves the buffer as it was.
    EXPECT_TRUE(AppendLimited(buffer, std::string(65534, 'a')));
    EXPECT_TRUE(AppendLimited(buffer, "b"));  // exactly the limit
    EXPECT_EQ(buffer.size(), kUpdateTextLimit);
    EXPECT_FALSE(AppendLimited(buffer, "c"));
    EXPECT_EQ(buffer.size(), kUpdateTextLimit);
    EXPECT_EQ(buffer.back(), 'b');

    // 65530 bytes plus ten overflow: the first five ("01234") reach the limit, the other five are
    // dropped, and every later append returns false.
    std::string split(65530, 'x');
    EXPECT_FALSE(AppendLimited(split, "0123456789"));  // the first overflow keeps what fits
    EXPECT_EQ(split.substr(65530), "01234");
    EXPECT_FALSE(AppendLimited(split, "z"));
    EXPECT_EQ(split.size(), kUpdateTextLimit);
}

TEST(UpdateLogic, ParsesWhatFitsOfAnOverlongInformationFile) {
    // The 70000 '#' padding pushes the Install line beyond the limit, so the cut text must still
    // give the early keys and no Install at all.
    std::string text = "Version=9.0.0.0\r\nName=Big\r\n";
    text += std::string(70000, '#');
    text += "\r\nInstall=https://evil.example/late";
    std::string buffer;
    AppendLimited(buffer, text);
    const TUpdateInformation info(buffer);
    EXPECT_EQ(info.Value("Name"), "Big");
    EXPECT_FALSE(info.Has("Install"));
}

TEST(UpdateLogic, MakesEveryLineBreakOneBreak) {
    // "\r\n" and "\n\r" each count as one break, as does a lone "\r" or "\n"; "\r\n\r\n" gives two
    // breaks, "\n\n" stays and "\r\r" becomes two.
    EXPECT_EQ(NormaliseLineBreaks("a\r\nb\n\rc\rd\ne\r\n\r\nf"), "a\nb\nc\nd\ne\n\nf");
    EXPECT_EQ(NormaliseLineBreaks("\n\n"), "\n\n");
    EXPECT_EQ(NormaliseLineBreaks("\r\r"), "\n\n");
}

TEST(UpdateLogic, TakesOnlySafeFileNamesFromDownloadAddresses) {
    struct Case {
        const char* url;
        const char* name;  // "" refused
    };
    // The name is the last path segment, without query or fragment, with percent escapes decoded
    // ("%20" to a space); it is refused when empty, "." or "..", when decoding yields "/", "\",
    // NUL, line feed or DEL, or when an escape is malformed.
    const Case cases[] = {
        {"https://x.org/files/pelm", "pelm"},
        {"https://x.org/a.deb?x=1", "a.deb"},
        {"https://x.org/a.deb#frag", "a.deb"},
        {"https://x.org/setup%20new.run", "setup new.run"},
        {"https://x.org/..", ""},
        {"https://x.org/.", ""},
        {"https://x.org/dir/", ""},
        {"https://x.org", ""},
        {"https://x.org/a%2Fb", ""},
        {"https://x.org/a%2fb", ""},
        {"https://x.org/%2E%2E", ""},
        {"https://x.org/a%5Cb", ""},
        {"https://x.org/a%00b", ""},
        {"https://x.org/a%0Ab", ""},
        {"https://x.org/a%7F", ""},
        {"https://x.org/bad%zz", ""},
        {"https://x.org/bad%2", ""},
        {"https://x.org/?name=../../x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadFileName(c.url), c.name) << c.url;
    // A name of 255 characters passes and one of 256 is refused.
    EXPECT_EQ(DownloadFileName("https://x.org/" + std::string(255, 'n')), std::string(255, 'n'));
    EXPECT_EQ(DownloadFileName("https://x.org/" + std::string(256, 'n')), "");
}

TEST(UpdateLogic, PutsTheNewProgramBesideTheOld) {
    // The extension, if any, becomes ".$$$"; a dot in a folder name or the leading dot of a hidden
    // file is not taken as an extension.
    EXPECT_EQ(SwapFileName("/home/me/pelm/pelm"), "/home/me/pelm/pelm.$$$");
    EXPECT_EQ(SwapFileName("/home/me/pelm/pelm.bin"), "/home/me/pelm/pelm.$$$");
    EXPECT_EQ(SwapFileName("/home/me/p.d/pelm"), "/home/me/p.d/pelm.$$$");
    EXPECT_EQ(SwapFileName("/home/me/.pelm"), "/home/me/.pelm.$$$");
}

TEST(UpdateLogic, KnowsTheSystemsFolders) {
    struct Case {
        const char* folder;
        bool system;
    };
    // Anything under /usr, /opt or /bin, the root itself and every relative path count as system
    // folders; the prefix must end at a "/", so "/usrx/pelm" and a "usr" inside a home path do
    // not.
    const Case cases[] = {{"/usr/bin", true},          {"/usr/local/bin", true}, {"/usr", true},
                          {"/opt/pelm", true},         {"/bin", true},           {"/", true},
                          {"relative/bin", true},      {"/home/me/pelm", false}, {"/usrx/pelm", false},
                          {"/home/me/usr/bin", false}, {"/tmp/pelm-test", false}};
    for (const Case& c : cases) EXPECT_EQ(IsSystemFolder(c.folder), c.system) << c.folder;
}

TEST(UpdateLogic, StartsNothingUnlessEverythingIsVerifiedAndTheFolderIsOurs) {
    TInstallFacts all;
    all.signatureValid = all.sizeValid = all.sha256Valid = all.helperAvailable = all.folderWritable = true;
    all.fileName = "PELM";
    all.programName = "pelm";
    struct Case {
        const char* what;
        void (*change)(TInstallFacts&);
        TInstallMode mode;
        const char* reasonHas;
    };
    // Starting from all facts true and "PELM" matching the program "pelm" in another case, each
    // case spoils one fact: a matching name gives a self update, another verified file runs as an
    // installer, and any failed check falls back to a plain download whose reason names the cause.
    const Case cases[] = {
        {"all verified, own name in other case", [](TInstallFacts&) {}, TInstallMode::SelfUpdate, ""},
        {"another name", [](TInstallFacts& f) { f.fileName = "setup.run"; }, TInstallMode::Installer, ""},
        {"no signature", [](TInstallFacts& f) { f.signatureValid = false; }, TInstallMode::Download, "not signed"},
        {"no size", [](TInstallFacts& f) { f.sizeValid = false; }, TInstallMode::Download, "SHA-256"},
        {"no checksum", [](TInstallFacts& f) { f.sha256Valid = false; }, TInstallMode::Download, "SHA-256"},
        {"no helper", [](TInstallFacts& f) { f.helperAvailable = false; }, TInstallMode::Download, "upswap"},
        {"folder not ours", [](TInstallFacts& f) { f.folderWritable = false; }, TInstallMode::Download, "not yours"},
        {"hostile name", [](TInstallFacts& f) { f.fileName.clear(); }, TInstallMode::Download, "file name"},
        {"system folder, all else fine", [](TInstallFacts& f) { f.systemFolder = true; }, TInstallMode::Download,
         "package manager"},
    };
    for (const Case& c : cases) {
        TInstallFacts facts = all;
        c.change(facts);
        const TInstallDecision decision = DecideInstallMode(facts);
        EXPECT_EQ(decision.mode, c.mode) << c.what;
        // An empty reasonHas matches every reason, since find("") returns 0.
        EXPECT_NE(decision.reason.find(c.reasonHas), std::string::npos) << c.what << ": " << decision.reason;
    }
}

TEST(UpdateDownloadLimit, SaysWhoseLimitStoppedTheDownload) {
    // The message names whose limit applied: the size from the information file, or the program's
    // own 512 MiB when none was given.
    EXPECT_EQ(DownloadTooLargeText(20),
              "The download is larger than the update information says (20 bytes); it was stopped and deleted.");
    EXPECT_EQ(DownloadTooLargeText(std::nullopt),
              "The download is larger than this program accepts when the update information gives no size "
              "(512 MiB); it was stopped and deleted.");
}

}  // namespace
}  // namespace pelm
