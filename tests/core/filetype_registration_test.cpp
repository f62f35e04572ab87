// File-type registration: the registry plan for each choice of types and libraries, how
// a plan meets a registry that refuses keys or values, and the Linux desktop files.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/filetype_registration.h"
#include "core/qdVersion.h"
#include "support/test_support.h"

namespace pelm {
namespace {

using K = TRegOpKind;

// The input hands the plan only this program path, yet the expected plans carry both library
// paths. The plan must therefore place the libraries in the program's own folder for these
// expectations to hold.
const std::string kProgram = "C:\\Program Files\\PELM\\pelm.exe";
const std::string kPropDll = "C:\\Program Files\\PELM\\PelmProp.dll";
const std::string kInfoDll = "C:\\Program Files\\PELM\\PelmInfo.dll";

// Every op in this file leaves the third member of TRegOp empty. In the applied tests the values
// written this way land under key + "|", the form with an empty name.
TRegOp Op(K kind, std::string key, std::string value = {}, std::string fileType = {}) {
    return TRegOp{kind, std::move(key), {}, std::move(value), std::move(fileType)};
}

// Every key and value of one registered file type as the shell needs them.
std::vector<TRegOp> Registered(const std::string& ext, const std::string& progId, const std::string& typeName,
                               int icon, bool prop, bool info) {
    // Every op is tagged with the dotted extension as its last member. The applied test shows that
    // tag reappearing in the error text as "\".ves\"".
    const std::string e = "." + ext;
    // All keys come before any value because the registry refuses a value for a key that does not
    // exist yet. Plans are compared op by op, so reordering these entries breaks every plan test.
    // For vtg with icon 4 the icon value is kProgram + ",4".
    std::vector<TRegOp> ops = {
        Op(K::CreateKey, e, {}, e),
        Op(K::CreateKey, progId, {}, e),
        Op(K::CreateKey, progId + "\\DefaultIcon", {}, e),
        Op(K::CreateKey, progId + "\\Shell", {}, e),
        Op(K::CreateKey, progId + "\\Shell\\Open", {}, e),
        Op(K::CreateKey, progId + "\\Shell\\Open\\Command", {}, e),
        Op(K::SetValue, e, progId, e),
        Op(K::SetValue, progId, typeName, e),
        Op(K::SetValue, progId + "\\DefaultIcon", kProgram + "," + std::to_string(icon), e),
        Op(K::SetValue, progId + "\\Shell\\Open\\Command", "\"" + kProgram + "\" \"%1\"", e),
    };
    // The shellex key is created once, ahead of its subkeys, whenever at least one of the two
    // libraries is chosen.
    if (prop || info) ops.push_back(Op(K::CreateKey, progId + "\\shellex", {}, e));
    if (prop) {
        // Both handler keys are created before the value is written beneath the deepest one.
        ops.push_back(Op(K::CreateKey, progId + "\\shellex\\PropertySheetHandlers", {}, e));
        ops.push_back(Op(K::CreateKey, progId + "\\shellex\\PropertySheetHandlers\\Prop", {}, e));
        ops.push_back(Op(K::SetValue, progId + "\\shellex\\PropertySheetHandlers\\Prop",
                         "{A7A735A0-499F-11D7-A23F-00105A425177}", e));
    }
    if (info) {
        // The info-tip handler lives directly under shellex, not under a further handler key.
        const std::string tip = progId + "\\shellex\\{00021500-0000-0000-C000-000000000046}";
        ops.push_back(Op(K::CreateKey, tip, {}, e));
        ops.push_back(Op(K::SetValue, tip, "{105A5C08-4E26-11D7-A23F-00105A425177}", e));
    }
    return ops;
}

// Removal is the same two deletes whether or not the type was ever registered, so unchosen types
// are always cleaned up.
std::vector<TRegOp> Removed(const std::string& ext, const std::string& progId) {
    return {Op(K::DeleteTree, "." + ext), Op(K::DeleteTree, progId)};
}

// Appends in order, which keeps the expected plan in the same order the builder must produce.
void Append(std::vector<TRegOp>& to, const std::vector<TRegOp>& ops) { to.insert(to.end(), ops.begin(), ops.end()); }

// These ops carry no file type, so a failure here can only be reported with the general registry
// message. The applied test shows that message.
const std::vector<TRegOp> kVerbCreated = {
    Op(K::CreateKey, "Folder\\shell\\Browse with PELM\\command"),
    Op(K::SetValue, "Folder\\shell\\Browse with PELM\\command", "\"" + kProgram + "\" \"/B:%1\""),
};
// Deleting the verb's parent key takes its command subkey with it. MemoryRegistry::DeleteTree
// removes prefixed keys the same way.
const std::vector<TRegOp> kVerbDeleted = {Op(K::DeleteTree, "Folder\\shell\\Browse with PELM")};

// The product name "PELM" shows up in every type name, ProgId and the folder verb's label.
TRegistrationInput Input(TFileTypeFlags types, bool prop, bool info) {
    return TRegistrationInput{types, "PELM", kProgram, prop, info};
}

// Flags in the settings' order: qlo, ved, ves, vtg, vtr, mks, mkr, mki.
constexpr TFileTypeFlags kNone{};
// kAll turns on every flag.
constexpr TFileTypeFlags kAll{true, true, true, true, true, true, true, true};
// Only the fourth flag, vtg, is set.
constexpr TFileTypeFlags kVtgOnly{false, false, false, true, false, false, false, false};

// Both libraries are unregistered here although both library flags are set, because no type is
// chosen. The processing order is qlo, ved, ves, mks, vtg, vtr, mkr, mki, which differs from the
// settings' flag order: mks moves up after ves.
TEST(RegistrationPlan, NoTypeChosenUnregistersBothLibrariesRemovesEveryTypeAndTheFolderVerb) {
    std::vector<TRegOp> expected = {Op(K::UnregisterServer, kPropDll), Op(K::UnregisterServer, kInfoDll)};
    Append(expected, Removed("qlo", "PELM_QiLo_File_Ref"));
    Append(expected, Removed("ved", "PELM_Desktop_File_Ref"));
    Append(expected, Removed("ves", "PELM_Session_File_Ref"));
    Append(expected, Removed("mks", "PELM_MkIV_Session_File_Ref"));
    Append(expected, Removed("vtg", "PELM_Training_File_Ref"));
    Append(expected, Removed("vtr", "PELM_Stroke_File_Ref"));
    Append(expected, Removed("mkr", "PELM_MkIV_Stroke_File_Ref"));
    Append(expected, Removed("mki", "PELM_MkIV_User_File_Ref"));
    Append(expected, kVerbDeleted);
    EXPECT_EQ(BuildRegistrationPlan(Input(kNone, true, true)), expected);
}

// The one chosen type is registered in its own slot of the processing order, with icon 4. Every
// other type is still removed.
TEST(RegistrationPlan, OnlyTheTrainingTypeWithBothLibrariesGetsBothShellKeysAndTheFolderVerb) {
    std::vector<TRegOp> expected = {Op(K::RegisterServer, kPropDll), Op(K::RegisterServer, kInfoDll)};
    Append(expected, Removed("qlo", "PELM_QiLo_File_Ref"));
    Append(expected, Removed("ved", "PELM_Desktop_File_Ref"));
    Append(expected, Removed("ves", "PELM_Session_File_Ref"));
    Append(expected, Removed("mks", "PELM_MkIV_Session_File_Ref"));
    Append(expected, Registered("vtg", "PELM_Training_File_Ref", "PELM Training File", 4, true, true));
    Append(expected, Removed("vtr", "PELM_Stroke_File_Ref"));
    Append(expected, Removed("mkr", "PELM_MkIV_Stroke_File_Ref"));
    Append(expected, Removed("mki", "PELM_MkIV_User_File_Ref"));
    Append(expected, kVerbCreated);
    // Changing only the flags between tests shows which ops each flag controls.
    EXPECT_EQ(BuildRegistrationPlan(Input(kVtgOnly, true, true)), expected);
}

// With only the property-page library chosen, only that library is registered. The chosen type
// gets shellex and the PropertySheetHandlers keys, but no info-tip key.
TEST(RegistrationPlan, WithoutTheInfoTipLibraryOnlyThePropertyPageKeysAreWritten) {
    std::vector<TRegOp> expected = {Op(K::RegisterServer, kPropDll)};
    Append(expected, Removed("qlo", "PELM_QiLo_File_Ref"));
    Append(expected, Removed("ved", "PELM_Desktop_File_Ref"));
    Append(expected, Removed("ves", "PELM_Session_File_Ref"));
    Append(expected, Removed("mks", "PELM_MkIV_Session_File_Ref"));
    Append(expected, Registered("vtg", "PELM_Training_File_Ref", "PELM Training File", 4, true, false));
    Append(expected, Removed("vtr", "PELM_Stroke_File_Ref"));
    Append(expected, Removed("mkr", "PELM_MkIV_Stroke_File_Ref"));
    Append(expected, Removed("mki", "PELM_MkIV_User_File_Ref"));
    Append(expected, kVerbCreated);
    EXPECT_EQ(BuildRegistrationPlan(Input(kVtgOnly, true, false)), expected);
}

// Icon indexes are per type and some types share one: ves, mks and mki use 5, while vtr and mkr
// use 6. With only the info-tip library chosen, every type gets just the info-tip key under
// shellex.
TEST(RegistrationPlan, EveryTypeInProcessingOrderWithItsIconAndOnlyTheInfoTipLibrary) {
    std::vector<TRegOp> expected = {Op(K::RegisterServer, kInfoDll)};
    Append(expected, Registered("qlo", "PELM_QiLo_File_Ref", "PELM QiLo File", 3, false, true));
    Append(expected, Registered("ved", "PELM_Desktop_File_Ref", "PELM Desktop File", 0, false, true));
    Append(expected, Registered("ves", "PELM_Session_File_Ref", "PELM Session File", 5, false, true));
    Append(expected, Registered("mks", "PELM_MkIV_Session_File_Ref", "PELM MkIV Session File", 5, false, true));
    Append(expected, Registered("vtg", "PELM_Training_File_Ref", "PELM Training File", 4, false, true));
    Append(expected, Registered("vtr", "PELM_Stroke_File_Ref", "PELM Stroke File", 6, false, true));
    Append(expected, Registered("mkr", "PELM_MkIV_Stroke_File_Ref", "PELM MkIV Stroke File", 6, false, true));
    Append(expected, Registered("mki", "PELM_MkIV_User_File_Ref", "PELM MkIV User File", 5, false, true));
    Append(expected, kVerbCreated);
    EXPECT_EQ(BuildRegistrationPlan(Input(kAll, false, true)), expected);
}

// With types chosen but neither library, no library op appears at all, not even an unregister. The
// folder verb is deleted. Across these cases the verb is created only when a type and at least one
// library are both chosen.
TEST(RegistrationPlan, WithoutEitherLibraryNoLibraryIsCalledNoShellKeyWrittenAndTheFolderVerbGoes) {
    // Each flag reaches its own type: mks (flag 5) and mki (flag 7) on, the rest off.
    const TFileTypeFlags types{false, false, false, false, false, true, false, true};
    // Starts empty because no library op comes first in this case.
    std::vector<TRegOp> expected;
    Append(expected, Removed("qlo", "PELM_QiLo_File_Ref"));
    Append(expected, Removed("ved", "PELM_Desktop_File_Ref"));
    Append(expected, Removed("ves", "PELM_Session_File_Ref"));
    Append(expected, Registered("mks", "PELM_MkIV_Session_File_Ref", "PELM MkIV Session File", 5, false, false));
    Append(expected, Removed("vtg", "PELM_Training_File_Ref"));
    Append(expected, Removed("vtr", "PELM_Stroke_File_Ref"));
    Append(expected, Removed("mkr", "PELM_MkIV_Stroke_File_Ref"));
    Append(expected, Registered("mki", "PELM_MkIV_User_File_Ref", "PELM MkIV User File", 5, false, false));
    Append(expected, kVerbDeleted);
    EXPECT_EQ(BuildRegistrationPlan(Input(types, false, false)), expected);
}

// Blanks become underscores before "_Ref" is checked, which is why "Thing Ref" ends up unchanged
// as "Thing_Ref" without a second suffix. "A_Ref B" becomes "A_Ref_B", and its first "_Ref" is not
// at the end, so the suffix is added. An empty name yields just "_Ref".
TEST(RegistrationPlan, ProgIdsTakeUnderscoresForBlanksAndEndInRefOnce) {
    const struct {
        const char* typeName;
        const char* progId;
    } cases[] = {
        {"PELM Training File", "PELM_Training_File_Ref"},
        {"My Rower MkIV Stroke File", "My_Rower_MkIV_Stroke_File_Ref"},
        {"Thing_Ref", "Thing_Ref"},
        {"Thing Ref", "Thing_Ref"},
        // Only the first "_Ref" counts: one in the middle does not end the name.
        {"A_Ref_Ref", "A_Ref_Ref_Ref"},
        {"A_Ref B", "A_Ref_B_Ref"},
        {"", "_Ref"},
    };
    // Streaming the type name labels whichever case fails.
    for (const auto& c : cases) EXPECT_EQ(FileTypeProgId(c.typeName), c.progId) << c.typeName;
}

// A registry in memory: keys as a set, values by key and name; keys listed in refuse
// cannot be created, values of keys listed in refuseValues cannot be written.
class MemoryRegistry : public IRegistry {
public:
    // These are the keys that currently exist. SetValue checks this set, so a value can only be
    // written after its key.
    std::set<std::string> keys;
    // The default value has an empty name, so it is stored as "key|", for example ".vtg|".
    std::map<std::string, std::string> values;  // key + "|" + name
    // Each server call is recorded in order so the test can compare register and unregister
    // sequences.
    std::vector<std::string> calls;
    // refuse blocks CreateKey, while refuseValues blocks only SetValue on an existing key.
    std::set<std::string> refuse, refuseValues;

    // An empty string means success. Any other text is a failure message, and the applied tests
    // show it embedded in the error list.
    std::string CreateKey(const std::string& key) override {
        if (refuse.count(key) != 0) return "Access is denied.";
        keys.insert(key);
        return {};
    }
    std::string SetValue(const std::string& key, const std::string& name, const std::string& value) override {
        // The missing-key check runs first, so a value under a refused or never-created key fails
        // with "cannot find" rather than "Access is denied".
        if (keys.count(key) == 0) return "The system cannot find the file specified.";
        if (refuseValues.count(key) != 0) return "Access is denied.";
        values[key + "|" + name] = value;
        return {};
    }
    std::string DeleteTree(const std::string& key) override {
        // Removes the key and every key beneath it. The prefix includes the backslash, so deleting
        // "A" leaves a sibling such as "AB". rfind with position 0 is a starts-with test.
        std::erase_if(keys, [&](const std::string& k) { return k == key || k.rfind(key + "\\", 0) == 0; });
        // Values are matched either as the key's own values ("key|") or as values of any subkey
        // ("key\\").
        std::erase_if(values, [&](const auto& v) { return v.first.rfind(key + "|", 0) == 0 || v.first.rfind(key + "\\", 0) == 0; });
        // This reports a failure on every delete. The round trip still expects no errors, so
        // applying a plan must not report DeleteTree results.
        return "The system cannot find the file specified.";  // ignored either way
    }
    // Only records the call, so library registration never touches keys or values here.
    void CallServer(const std::string& library, bool doRegister) override {
        calls.push_back((doRegister ? "register " : "unregister ") + library);
    }
};

// Registering everything and then nothing must leave the key set and value map exactly empty. This
// proves every key the plan creates lies under a tree it later deletes.
TEST(RegistrationPlanApplied, ARegisterAndUnregisterRoundTripLeavesNothingBehind) {
    MemoryRegistry registry;
    EXPECT_TRUE(ApplyRegistrationPlan(BuildRegistrationPlan(Input(kAll, true, true)), registry).empty());
    EXPECT_EQ(registry.values.at(".vtg|"), "PELM_Training_File_Ref");
    EXPECT_EQ(registry.values.at("PELM_MkIV_User_File_Ref\\DefaultIcon|"), kProgram + ",5");
    EXPECT_EQ(registry.values.at("Folder\\shell\\Browse with PELM\\command|"), "\"" + kProgram + "\" \"/B:%1\"");
    // The library flags stay true on the way back so both unregister calls happen. The recorded
    // order is property-page library first, info-tip library second, as in the plans.
    EXPECT_TRUE(ApplyRegistrationPlan(BuildRegistrationPlan(Input(kNone, true, true)), registry).empty());
    EXPECT_EQ(registry.values, (std::map<std::string, std::string>{}));
    EXPECT_EQ(registry.keys, (std::set<std::string>{}));
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"register " + kPropDll, "register " + kInfoDll,
                                                        "unregister " + kPropDll, "unregister " + kInfoDll}));
}

// Two refusals are set up: one key inside the ves type, and the value of the folder verb's
// command. The info-tip library is off here.
TEST(RegistrationPlanApplied, AKeyThatCannotBeCreatedSkipsThatTypesValuesAndTheOthersGoOn) {
    MemoryRegistry registry;
    registry.refuse = {"PELM_Session_File_Ref\\DefaultIcon"};
    registry.refuseValues = {"Folder\\shell\\Browse with PELM\\command"};
    const std::vector<std::string> errors =
        ApplyRegistrationPlan(BuildRegistrationPlan(Input(kAll, true, false)), registry);
    // A type's failure names its extension, while the folder verb's failure uses the general
    // registry text. Both join the parts with "\r" and end with the administrator hint.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "There was an error registering file type \".ves\" : \rAccess is denied.\r"
                          "Please log on as Administrator and try again.",
                          "There was an error writing to the Registry : \rAccess is denied.\r"
                          "Please log on as Administrator and try again."}));
    // The keys made before the refused one stay, without values; nothing after it is made.
    EXPECT_EQ(registry.keys.count(".ves"), 1u);
    EXPECT_EQ(registry.values.count(".ves|"), 0u);
    // Shell comes after DefaultIcon in the type's ops, so once the refusal stops the type it is
    // never created.
    EXPECT_EQ(registry.keys.count("PELM_Session_File_Ref\\Shell"), 0u);
    EXPECT_EQ(registry.keys.count("PELM_Session_File_Ref\\shellex"), 0u);
    // The next type in processing order, mks, is applied in full, including its property-page
    // value.
    EXPECT_EQ(registry.values.at(".mks|"), "PELM_MkIV_Session_File_Ref");
    EXPECT_EQ(registry.values.at("PELM_MkIV_Session_File_Ref\\shellex\\PropertySheetHandlers\\Prop|"),
              "{A7A735A0-499F-11D7-A23F-00105A425177}");
}

// Only qlo and vtg are chosen. Each becomes a mime type named "application/x-pelm-" plus its
// extension, carrying the type name as comment and a "*.ext" glob, in processing order.
TEST(XdgRegistration, TheChosenTypesGetAGlobTheirTypeNameAndAPlaceInTheDesktopEntry) {
    const TFileTypeFlags types{true, false, false, true, false, false, false, false};
    const TXdgRegistration files = BuildXdgRegistration(types, "PELM", "/usr/bin/pelm");
    EXPECT_EQ(files.mimePackage,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-pelm-qlo\">\n    <comment>PELM QiLo File</comment>\n"
              "    <icon name=\"pelm\"/>\n    <glob pattern=\"*.qlo\"/>\n  </mime-type>\n"
              "  <mime-type type=\"application/x-pelm-vtg\">\n    <comment>PELM Training File</comment>\n"
              "    <icon name=\"pelm\"/>\n    <glob pattern=\"*.vtg\"/>\n  </mime-type>\n"
              "</mime-info>\n");
    // %F lets the launcher pass any number of files in one call.
    EXPECT_NE(files.desktopEntry.find("\nExec=/usr/bin/pelm %F\n"), std::string::npos);
    // Each chosen mime type is listed and ends with ";", including the last.
    EXPECT_NE(files.desktopEntry.find("\nMimeType=application/x-pelm-qlo;application/x-pelm-vtg;\n"), std::string::npos);
    // The folder verb is a file manager's service menu, no application for folders.
    EXPECT_EQ(files.folderEntry,
              "[Desktop Entry]\nType=Service\nName=Browse with PELM\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
              "MimeType=inode/directory;\nActions=browse;\nIcon=pelm\n\n"
              "[Desktop Action browse]\nName=Browse with PELM\nIcon=pelm\nExec=/usr/bin/pelm /B:%f\n");
    // Folders must not appear in the application entry; they are handled only by the service menu
    // above.
    EXPECT_EQ(files.desktopEntry.find("inode/"), std::string::npos);

    // With no type chosen, all three files are empty, including the folder entry.
    const TXdgRegistration none = BuildXdgRegistration(kNone, "PELM", "/usr/bin/pelm");
    EXPECT_EQ(none.mimePackage, "");
    EXPECT_EQ(none.desktopEntry, "");
    EXPECT_EQ(none.folderEntry, "");
    // A product name is text, not markup.
    EXPECT_NE(BuildXdgRegistration(kVtgOnly, "R&D <1>", "/p").mimePackage.find("<comment>R&amp;D &lt;1&gt; Training File<"),
              std::string::npos);
}

// Each case shows the two layers of escaping. Paths with a space, quote, dollar, backslash or
// apostrophe are wrapped in double quotes. Inside the quotes, a quote, dollar or backslash first
// gets a backslash, and then every backslash is doubled for the key-file format. So a"b becomes
// "a\\"b" and back\slash becomes "back\\\\slash". A "%" is doubled without forcing quotes.
TEST(XdgRegistration, ProgramPathsAreQuotedAndEscapedForTheExecLine) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/pelm", "/usr/bin/pelm"},
        {"/opt/my pelm/pelm", "\"/opt/my pelm/pelm\""},
        {"/opt/100%/pelm", "/opt/100%%/pelm"},
        {"/opt/a\"b/pelm", "\"/opt/a\\\\\"b/pelm\""},
        {"/opt/$HOME/pelm", "\"/opt/\\\\$HOME/pelm\""},
        {"/opt/back\\slash/pelm", "\"/opt/back\\\\\\\\slash/pelm\""},
        {"/opt/it's/pelm", "\"/opt/it's/pelm\""},
    };
    // Streaming the path labels the failing case.
    for (const auto& c : cases) EXPECT_EQ(DesktopExecArgument(c.path), c.exec) << c.path;
    // A launcher looks the program up before undoing "%%": such a path starts through env.
    EXPECT_EQ(DesktopExecProgram("/opt/100%/pelm"), "env /opt/100%%/pelm");
    // A quoted path needs no env prefix; only the path with "%%" does.
    EXPECT_EQ(DesktopExecProgram("/opt/my pelm/pelm"), "\"/opt/my pelm/pelm\"");
}

// The shipped resource files must equal what the builder writes for every type, the product name
// and a bare "pelm". Any change to the generator must therefore be repeated in these files.
TEST(XdgRegistration, TheInstalledPackageAndEntryHoldEveryTypeAsRegisteringEveryTypeWrites) {
    const TXdgRegistration all = BuildXdgRegistration(kAll, GetProductName(), "pelm");
    EXPECT_EQ(test::FileText(std::string(PELM_SOURCE_DIR) + "/resources/pelm.xml"), all.mimePackage);
    // Installed or registered, the program takes any number of files.
    EXPECT_EQ(test::FileText(std::string(PELM_SOURCE_DIR) + "/resources/pelm.desktop"), all.desktopEntry);
}

}  // namespace
}  // namespace pelm
