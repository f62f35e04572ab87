#pragma once
// Binding the program's data-file extensions to the program, in two forms:
//  - Windows: the registry keys under HKEY_CLASSES_ROOT for each file type, the two shell
//    extension libraries (info tip, property page) and the "Browse with" folder verb, as a
//    plan of plain operations that an applier carries out (filetype_registration_win32.cpp
//    does so with the registry API; tests replay it against a recording registry);
//  - Linux desktops: a shared-mime-info package and desktop entries in the user's own
//    data folder (the files are built here; the Qt layer writes them and runs the tools).
// Standard C++ only: the Windows build compiles this with mingw-w64.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pelm {

// The file types, in the order of the settings and of the options dialog's list:
// qlo, ved, ves, vtg, vtr, mks, mkr, mki.
inline constexpr int kFileTypeCount = 8;
using TFileTypeFlags = std::array<bool, kFileTypeCount>;

struct TFileTypeInfo {
    const char* extension;    // without the dot
    const char* description;  // "Training": the type name is "<product> Training File"
    int iconIndex;            // of the icons in the program file
    int flag;                 // index into TFileTypeFlags
};
// The file types in the order they are processed (which is not the order of the flags).
extern const std::array<TFileTypeInfo, kFileTypeCount> kRegisteredFileTypes;

inline constexpr const char* kPropertySheetLibrary = "PelmProp.dll";
inline constexpr const char* kInfoTipLibrary = "PelmInfo.dll";
inline constexpr const char* kPropertySheetClsid = "{A7A735A0-499F-11D7-A23F-00105A425177}";
inline constexpr const char* kInfoTipClsid = "{105A5C08-4E26-11D7-A23F-00105A425177}";
// The shell's info-tip interface: the key under shellex naming the info-tip handler.
inline constexpr const char* kInfoTipInterface = "{00021500-0000-0000-C000-000000000046}";

// "<product> <description> File".
std::string FileTypeName(const std::string& productName, const std::string& description);
// The type name with every blank made "_" and "_Ref" appended, unless the first "_Ref"
// already ends it.
std::string FileTypeProgId(const std::string& typeName);

// ---- The Windows registry form --------------------------------------------------------

enum class TRegOpKind {
    CreateKey,       // key (with every missing parent)
    SetValue,        // key (which must exist), valueName ("" = the default value), value
    DeleteTree,      // key with everything below it; a missing key is no failure
    RegisterServer,  // library: load it and call DllRegisterServer when it has one
    UnregisterServer,  // library: load it and call DllUnregisterServer when it has one
};

struct TRegOp {
    TRegOpKind kind = TRegOpKind::CreateKey;
    std::string key;      // under HKEY_CLASSES_ROOT; the library path for the server calls
    std::string valueName;
    std::string value;
    // The file type's extension key (".vtg") for the keys and values of one file type:
    // when one of its keys cannot be created, the rest of that file type is skipped.
    std::string fileType;
    bool operator==(const TRegOp&) const = default;
};

struct TRegistrationInput {
    TFileTypeFlags types{};   // register (true) or remove (false) each file type
    std::string productName;
    std::string programPath;  // the program file's full path; its folder holds the libraries
    bool havePropertySheet = false;  // the property-page library lies beside the program
    bool haveInfoTip = false;        // the info-tip library likewise
};

// Everything one registration does, in order: both shell extension libraries registered
// (or, with no type chosen, unregistered; a missing library is left alone), each file
// type's keys and values written or removed, and the folder verb created or deleted.
std::vector<TRegOp> BuildRegistrationPlan(const TRegistrationInput& input);

// What a plan needs from a registry. Each call returns the system's message on failure
// and an empty text on success.
class IRegistry {
public:
    virtual ~IRegistry() = default;
    virtual std::string CreateKey(const std::string& key) = 0;
    virtual std::string SetValue(const std::string& key, const std::string& valueName, const std::string& value) = 0;
    virtual std::string DeleteTree(const std::string& key) = 0;
    // Calls the library's (un)registration export when the library loads and has one;
    // what it answers is not ours to judge.
    virtual void CallServer(const std::string& library, bool doRegister) = 0;
};

// Carries out the plan and returns the error texts a user is shown, in order: a file
// type whose keys cannot be created gets one text and none of its values; a value that
// cannot be written gets one; the remaining operations still run.
std::vector<std::string> ApplyRegistrationPlan(const std::vector<TRegOp>& plan, IRegistry& registry);

#ifdef _WIN32
// HKEY_CLASSES_ROOT of this machine (filetype_registration_win32.cpp).
std::unique_ptr<IRegistry> MakeWindowsRegistry();
// The whole registration for the program file programPath (the running program's when
// empty): nothing at all unless it runs from a fixed drive; the libraries count when they
// lie beside it. Returns the error texts a user is shown.
std::vector<std::string> RegisterFileTypesWindows(const TFileTypeFlags& types, const std::string& productName,
                                                  std::string programPath = {});
#endif

// ---- The Linux desktop form -----------------------------------------------------------

// The MIME type a file type gets: "application/x-pelm-vtg".
std::string FileTypeMimeType(const TFileTypeInfo& type);

struct TXdgRegistration {
    // Each empty when the file is to be removed.
    std::string mimePackage;  // <data home>/mime/packages/pelm.xml
    std::string desktopEntry;  // <data home>/applications/pelm.desktop
    std::string folderEntry;   // <data home>/kio/servicemenus/pelm-browse.desktop
};
inline constexpr const char* kMimePackageName = "pelm.xml";
inline constexpr const char* kDesktopEntryName = "pelm.desktop";
inline constexpr const char* kFolderEntryName = "pelm-browse.desktop";
// Where the folder verb goes: file managers' context-menu entries (Dolphin's service
// menus), read from every data folder.
inline constexpr const char* kFolderEntryFolder = "kio/servicemenus";

// The files for the chosen types: a MIME type per chosen file type (glob, comment = the
// type name, the program's icon), a desktop entry opening them (several at a time) with
// the program, and a folder verb starting the program's browse window in a folder. No
// type chosen: all three are removed. Nothing claims any other type: which program opens
// folders stays the user's choice.
TXdgRegistration BuildXdgRegistration(const TFileTypeFlags& types, const std::string& productName,
                                      const std::string& programPath);
// One argument of a desktop entry's Exec line, quoted and escaped as the entry format
// asks (field-code percent signs doubled, then the string-value backslash escape).
std::string DesktopExecArgument(const std::string& argument);
// The program part of an Exec line: the quoted path, started through env when it holds a
// per cent sign.
std::string DesktopExecProgram(const std::string& programPath);

}  // namespace pelm
