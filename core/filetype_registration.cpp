/*
 * Turns the chosen file types into registration steps and carries them out, plus the matching
 * Linux desktop files. BuildRegistrationPlan lists TRegOp steps in a fixed order: the handler
 * libraries' server calls, then each entry of kRegisteredFileTypes, then the folder verb.
 * ApplyRegistrationPlan runs that list against an IRegistry and collects the error text shown to
 * the user. A type's steps carry its extension key, so once one of its keys cannot be created, its
 * remaining steps are skipped. BuildXdgRegistration covers the same types as a shared-mime-info
 * package and desktop entries, escaping text for XML and for Exec lines.
 */
#include "core/filetype_registration.h"

#include <algorithm>

namespace pelm {

// Types are planned and written in this order; the third number is the icon index put after the
// program path in DefaultIcon, and the fourth, each of 0 to 7 once here, picks the type's entry in
// the chosen-type flags.
const std::array<TFileTypeInfo, kFileTypeCount> kRegisteredFileTypes = {{
    {"qlo", "QiLo", 3, 0},
    {"ved", "Desktop", 0, 1},
    {"ves", "Session", 5, 2},
    {"mks", "MkIV Session", 5, 5},
    {"vtg", "Training", 4, 3},
    {"vtr", "Stroke", 6, 4},
    {"mkr", "MkIV Stroke", 6, 6},
    {"mki", "MkIV User", 5, 7},
}};

namespace {

constexpr const char* kAdministratorLine = "Please log on as Administrator and try again.";

// The folder part of a path, with its delimiter; either delimiter counts.
std::string FolderOf(const std::string& path) {
    // For example "C:\Prog\pelm.exe" gives "C:\Prog\"; a path with no delimiter gives an empty
    // folder, so the library names are used as they stand.
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The fileType tag lets ApplyRegistrationPlan skip a type's later steps after a failed key; an
// empty tag ties the step to no type, so it is never skipped.
TRegOp Create(const std::string& key, const std::string& fileType = {}) {
    return TRegOp{TRegOpKind::CreateKey, key, {}, {}, fileType};
}

TRegOp SetDefault(const std::string& key, const std::string& value, const std::string& fileType = {}) {
    return TRegOp{TRegOpKind::SetValue, key, {}, value, fileType};
}

TRegOp Delete(const std::string& key) { return TRegOp{TRegOpKind::DeleteTree, key, {}, {}, {}}; }

void AddFileType(std::vector<TRegOp>& plan, const TRegistrationInput& input, const TFileTypeInfo& type,
                 bool withPropertySheet, bool withInfoTip) {
    const std::string extKey = std::string(".") + type.extension;
    const std::string typeName = FileTypeName(input.productName, type.description);
    const std::string progId = FileTypeProgId(typeName);
    // A type not chosen has its extension and ProgID trees removed instead of written.
    if (!input.types[static_cast<std::size_t>(type.flag)]) {
        plan.push_back(Delete(extKey));
        plan.push_back(Delete(progId));
        return;
    }
    // All keys first: when one cannot be created, none of the type's values is written.
    for (const std::string& key : {extKey, progId, progId + "\\DefaultIcon", progId + "\\Shell",
                                   progId + "\\Shell\\Open", progId + "\\Shell\\Open\\Command"}) {
        plan.push_back(Create(key, extKey));
    }
    // The extension's default value names the ProgID, whose own default value is the readable type
    // name.
    plan.push_back(SetDefault(extKey, progId, extKey));
    plan.push_back(SetDefault(progId, typeName, extKey));
    plan.push_back(SetDefault(progId + "\\DefaultIcon", input.programPath + "," + std::to_string(type.iconIndex), extKey));
    // The open command is the quoted program path followed by the quoted "%1" placeholder.
    plan.push_back(SetDefault(progId + "\\Shell\\Open\\Command", Quoted(input.programPath) + " " + Quoted("%1"), extKey));
    // The shared shellex key is created once, whichever handlers follow.
    if (withPropertySheet || withInfoTip) plan.push_back(Create(progId + "\\shellex", extKey));
    if (withPropertySheet) {
        const std::string handlers = progId + "\\shellex\\PropertySheetHandlers";
        plan.push_back(Create(handlers, extKey));
        plan.push_back(Create(handlers + "\\Prop", extKey));
        plan.push_back(SetDefault(handlers + "\\Prop", kPropertySheetClsid, extKey));
    }
    if (withInfoTip) {
        const std::string tip = progId + "\\shellex\\" + kInfoTipInterface;
        plan.push_back(Create(tip, extKey));
        plan.push_back(SetDefault(tip, kInfoTipClsid, extKey));
    }
}

}  // namespace

std::string FileTypeName(const std::string& productName, const std::string& description) {
    return productName + " " + description + " File";
}

// Spaces become underscores and "_Ref" is added, except when the first "_Ref" found ends the name;
// for example "X Session File" gives "X_Session_File_Ref".
std::string FileTypeProgId(const std::string& typeName) {
    std::string progId = typeName;
    std::replace(progId.begin(), progId.end(), ' ', '_');
    const std::size_t ref = progId.find("_Ref");
    if (ref == std::string::npos || ref + 4 != progId.size()) progId += "_Ref";
    return progId;
}

std::vector<TRegOp> BuildRegistrationPlan(const TRegistrationInput& input) {
    std::vector<TRegOp> plan;
    // Handlers are registered only while at least one type is chosen; with none they are
    // unregistered, though a library is only touched when its have flag is set.
    const bool anyType = std::find(input.types.begin(), input.types.end(), true) != input.types.end();
    const bool propertySheet = input.havePropertySheet && anyType;
    const bool infoTip = input.haveInfoTip && anyType;
    const std::string folder = FolderOf(input.programPath);
    // The handler libraries are looked for in the program's own folder.
    if (input.havePropertySheet) {
        plan.push_back(TRegOp{propertySheet ? TRegOpKind::RegisterServer : TRegOpKind::UnregisterServer,
                              folder + kPropertySheetLibrary, {}, {}, {}});
    }
    if (input.haveInfoTip) {
        plan.push_back(TRegOp{infoTip ? TRegOpKind::RegisterServer : TRegOpKind::UnregisterServer,
                              folder + kInfoTipLibrary, {}, {}, {}});
    }
    for (const TFileTypeInfo& type : kRegisteredFileTypes) AddFileType(plan, input, type, propertySheet, infoTip);
    // The folder verb is written only while a handler is registered, and deleted otherwise.
    const std::string verb = "Folder\\shell\\Browse with " + input.productName;
    if (propertySheet || infoTip) {
        plan.push_back(Create(verb + "\\command"));
        plan.push_back(SetDefault(verb + "\\command", Quoted(input.programPath) + " " + Quoted("/B:%1")));
    } else {
        plan.push_back(Delete(verb));
    }
    return plan;
}

std::vector<std::string> ApplyRegistrationPlan(const std::vector<TRegOp>& plan, IRegistry& registry) {
    std::vector<std::string> errors;
    // Only a failed key creation sets this; a failed value write is reported but the type's other
    // steps still run.
    std::string failedType;  // the file type whose remaining operations are skipped
    for (const TRegOp& op : plan) {
        if (!op.fileType.empty() && op.fileType == failedType) continue;
        switch (op.kind) {
            case TRegOpKind::CreateKey: {
                const std::string error = registry.CreateKey(op.key);
                if (error.empty()) break;
                // A step tied to no type reports a plain registry error and never stops later
                // steps.
                if (op.fileType.empty()) {
                    errors.push_back(std::string("There was an error writing to the Registry : \r") + error + "\r" +
                                     kAdministratorLine);
                } else {
                    errors.push_back("There was an error registering file type \"" + op.fileType + "\" : \r" + error +
                                     "\r" + kAdministratorLine);
                    failedType = op.fileType;
                }
                break;
            }
            case TRegOpKind::SetValue: {
                const std::string error = registry.SetValue(op.key, op.valueName, op.value);
                if (!error.empty()) {
                    errors.push_back(std::string("There was an error writing to the Registry : \r") + error + "\r" +
                                     kAdministratorLine);
                }
                break;
            }
            case TRegOpKind::DeleteTree:
                // Removing what was never there is the usual case, not a failure.
                registry.DeleteTree(op.key);
                // Its result is not looked at, so deletions never add to the errors.
                break;
            case TRegOpKind::RegisterServer:
            case TRegOpKind::UnregisterServer:
                // The server call's outcome is not reported either.
                registry.CallServer(op.key, op.kind == TRegOpKind::RegisterServer);
                break;
        }
    }
    return errors;
}

// ---- Linux desktop form ---------------------------------------------------------------

namespace {

// Only &, <, > and the double quote are replaced; an apostrophe passes unchanged, which is enough
// inside double-quoted attributes and element text.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// A desktop entry's string value: no line breaks, backslash escaped.
std::string DesktopString(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

}  // namespace

std::string FileTypeMimeType(const TFileTypeInfo& type) { return std::string("application/x-pelm-") + type.extension; }

std::string DesktopExecArgument(const std::string& argument) {
    std::string arg;
    for (const char c : argument) arg += c == '%' ? std::string("%%") : std::string(1, c);
    const bool reserved = arg.empty() || arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    if (reserved) {
        std::string quoted = "\"";
        for (const char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        arg = quoted + "\"";
    }
    return DesktopString(arg);
}

std::string DesktopExecProgram(const std::string& programPath) {
    // GLib looks the program up by the Exec line's first word before it undoes "%%", and
    // refuses the entry when that finds nothing: a path with a per cent sign is started
    // through env, which is found, with the path as its escaped argument.
    const std::string program = DesktopExecArgument(programPath);
    // For example "/opt/50%/pelm" has no reserved character, so it stays unquoted and gives "env
    // /opt/50%%/pelm".
    return programPath.find('%') == std::string::npos ? program : "env " + program;
}

TXdgRegistration BuildXdgRegistration(const TFileTypeFlags& types, const std::string& productName,
                                      const std::string& programPath) {
    TXdgRegistration files;
    std::string mimeTypes;
    std::string package;
    for (const TFileTypeInfo& type : kRegisteredFileTypes) {
        // Only chosen types get a MIME type, and each one is followed by a semicolon, as the
        // MimeType key needs.
        if (!types[static_cast<std::size_t>(type.flag)]) continue;
        const std::string mime = FileTypeMimeType(type);
        mimeTypes += mime + ";";
        package += "  <mime-type type=\"" + mime + "\">\n    <comment>" +
                   XmlEscaped(FileTypeName(productName, type.description)) +
                   "</comment>\n    <icon name=\"pelm\"/>\n    <glob pattern=\"*." + type.extension + "\"/>\n  </mime-type>\n";
    }
    // With no type chosen the result is returned as default-constructed, without a package or
    // entries.
    if (mimeTypes.empty()) return files;
    files.mimePackage = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
                        package + "</mime-info>\n";
    const std::string program = DesktopExecProgram(programPath);
    const std::string name = DesktopString(productName);
    // The %F field code passes every opened file to one program start.
    files.desktopEntry = "[Desktop Entry]\nType=Application\nName=" + name +
                         "\nGenericName=Rowing trainer\n"
                         "Comment=Record, view and analyse indoor rowing training sessions\n"
                         "Exec=" + program + " %F\nIcon=pelm\nTerminal=false\nCategories=Education;Sports;\n"
                         "Keywords=rowing;ergometer;training;\nMimeType=" + mimeTypes + "\n";
    // A verb in the folder's context menu (a file manager's service menu), not an
    // application for folders: an entry among the applications that names
    // inode/directory becomes what opens folders wherever the user has set no default.
    // The field code stays unquoted: inside quotes it is undefined, and launchers insert
    // the path already quoted for their own argument split.
    files.folderEntry = "[Desktop Entry]\nType=Service\nName=Browse with " + name +
                        "\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=inode/directory;\nActions=browse;\n"
                        "Icon=pelm\n\n"
                        "[Desktop Action browse]\nName=Browse with " + name + "\nIcon=pelm\nExec=" + program +
                        " /B:%f\n";
    return files;
}

}  // namespace pelm
