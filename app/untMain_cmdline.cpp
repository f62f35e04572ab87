// The command line: each item of this start's own line, or of a line a second start
// handed over, carried out by the main window; the help text; the switches that act
// alone and end the program (registration, readme stamp).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/filetype_registration_xdg.h"
#include "app/untCommandLine.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "platform/binfile.h"
#include "ui/filenames.h"

namespace pelm {

namespace {

// The two-character switches and what they start.
struct SwitchEntry {
    // The letter after "/" or "-", the action it selects, and the splash text shown while it runs.
    char letter;
    TCommandAction action;
    const char* splash;
};

// Only upper-case letters are listed: FindSwitch upper-cases the given letter first, so "/b" and
// "-B" both find 'B'. '?' and 'H' both lead to the help text.
constexpr SwitchEntry kSwitches[] = {
    {'?', TCommandAction::Help, "Create help window"},
    {'H', TCommandAction::Help, "Create help window"},
    {'A', TCommandAction::Race, "Create race window"},
    {'B', TCommandAction::Browse, "Create browse window"},
    {'C', TCommandAction::Calendar, "Create calendar window"},
    {'D', TCommandAction::StrokeData, "Create stroke data window"},
    {'F', TCommandAction::ForceCurves, "Create force curves window"},
    {'I', TCommandAction::Intervals, "Create intervals window"},
    {'N', TCommandAction::NewTraining, "Create new training session"},
    {'R', TCommandAction::Row, "Create row window"},
    {'S', TCommandAction::Summary, "Create summary window"},
    {'T', TCommandAction::Session, "Create session analysis window"},
};

// Either "/" or "-" starts a switch; the two are interchangeable.
bool IsSwitchChar(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-'); }

// Returns nullptr for a letter not in the table, e.g. "/Z". ClassifyParameter then reports the
// parameter as bad.
const SwitchEntry* FindSwitch(QChar letter) {
    const QChar upper = letter.toUpper();
    for (const SwitchEntry& entry : kSwitches) {
        if (upper == QLatin1Char(entry.letter)) return &entry;
    }
    return nullptr;
}

// A full path: relative names belong to folder (the current folder when it is empty).
QString Expand(const QString& name, const QString& folder) {
    // cleanPath also resolves "." and "..". For example, "../a.ved" with folder "/home/u/data"
    // gives "/home/u/a.ved".
    const QDir base = folder.isEmpty() ? QDir::current() : QDir(folder);
    return QDir::cleanPath(base.absoluteFilePath(name));
}

// Whatever follows the last "." of the file name is replaced by ".vrl".
QString WithLayoutExtension(const QString& fileName) {
    // Comparing the last dot with the last slash keeps a dot in a folder name out of it.
    // "/d/lay.txt" gives "/d/lay.vrl", and "/d.x/lay" gives "/d.x/lay.vrl". With neither
    // character, both positions are -1 and ".vrl" is appended.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? fileName.left(dot) : fileName) + QStringLiteral(".vrl");
}

TCommandItem Item(TCommandAction action, QString argument, QString splash) {
    return TCommandItem{action, std::move(argument), std::move(splash)};
}

}  // namespace

// An empty parameter gives a default item, and a single character is bad. Two characters must be a
// switch character and a known letter. Longer items may be a long switch B, R or L, whose argument
// starts at the fourth character. Anything else is taken as a file name.
TCommandItem ClassifyParameter(const QString& param, const QString& folder) {
    const qsizetype length = param.size();
    if (length == 0) return {};
    if (length == 1) return Item(TCommandAction::Bad, {}, {});
    if (length == 2) {
        const SwitchEntry* entry = IsSwitchChar(param[0]) ? FindSwitch(param[1]) : nullptr;
        if (entry == nullptr) return Item(TCommandAction::Bad, {}, {});
        return Item(entry->action, {}, QLatin1String(entry->splash));
    }
    // "/" also starts every absolute path ("/run/media/...", "/root/..."), so with "/" the
    // long switches need their ":"; with "-" the third character is skipped, whatever it is.
    if (param[0] == QLatin1Char('-') || (param[0] == QLatin1Char('/') && param[2] == QLatin1Char(':'))) {
        const QString rest = param.mid(3);
        switch (param[1].toUpper().unicode()) {
            case 'B':
                return Item(TCommandAction::Browse, Expand(rest, folder), QStringLiteral("Create browse window"));
            case 'R':
                // "?" is passed on unexpanded so that ShowRow can still recognise it. Every other
                // user file name is made absolute.
                return Item(TCommandAction::Row, rest == QLatin1String("?") ? rest : Expand(rest, folder),
                            QStringLiteral("Create row window"));
            case 'L':
                return Item(TCommandAction::Layout, WithLayoutExtension(Expand(rest, folder)),
                            QStringLiteral("Open row layout"));
            default:
                break;
        }
    }
    const QString file = Expand(param, folder);
    // The splash shows only the file's own name, while the item carries the full expanded path.
    return Item(TCommandAction::File, file, QStringLiteral("Opening file \"%1\"").arg(QFileInfo(file).fileName()));
}

QString BadParameterText(const QString& param) {
    return QStringLiteral("Bad parameter : \"%1\", use \"-h\" for help").arg(param);
}

std::string GetCommandLineHelp() {
    const std::string product = GetProductName();
    return "Optional command line parameters:\n\n /?, /H  Show this helpmessage\n"
           " /B[:Path]  Open browse window (in Path)\n"
           " /C  Open calendar window\n"
           " /N  Create a new training session\n"
           " /S  Open summary window\n"
           " /I  Open intervals window\n"
           " /D  Open stroke data window\n"
           " /F  Open force curves window\n"
           " /T  Open session analysis window\n"
           " /R[:UserFile]  Open row window (with UserFile)\n"
           " /R:?  Open row window with \"Open user file\" dialogue\n"
           " /L:Layout  Open row layout (only valid when preceded by the /R option)\n"
           " /A  Open race window\n"
           " /X  Register current " + product + " file types\n"
           " /X+  Register all " + product + " file types\n"
           " /X-  Unregister all " + product + " file types\n"
           "\n"
           "Multiple options and files are allowed.\n"
           "The \"/\" can be replaced by a \"-\".\n"
           "Options are not case-sensitive.\n"
           "The \"vrl\" extension for Row layout files in not mandatory.\n"
           "Enclose Path and (User) file(s) with quotation marks, especially when they contain spaces.\n"
           "Relative paths are allowed for the Browse and Row window option.";
}

// True only for a command line of exactly one item, made of a switch character followed by name in
// any letter case. "-x+" matches "X+". "/X" together with a second item matches nothing.
bool IsOnlySwitch(const QStringList& items, const QString& name) {
    return items.size() == 1 && items[0].size() == name.size() + 1 && IsSwitchChar(items[0][0]) &&
           items[0].mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

// Without force, the readme is handled only for a sole "/XD". The result says whether the program
// should stop. That needs haltAfter, and either force or a stamp that succeeded.
bool StampReadme(bool force, bool haltAfter, const QStringList& items) {
    if (!force && !IsOnlySwitch(items, QStringLiteral("XD"))) return false;
    bool stamped = false;
    const std::string folder = GetProgramFolder();
    // When no program folder is known, nothing is stamped.
    if (!folder.empty()) {
        const QString name = QString::fromStdString(folder + "readme.txt");
        // An existing readme keeps its contents: only its modification time is set to now.
        QFile readme(name);
        if (readme.exists()) {
            // A folder the user cannot write to (an installed program) is left alone.
            stamped = readme.open(QIODevice::ReadWrite) &&
                      readme.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        } else {
            // A missing readme is created with the product name and version followed by CRLF. The
            // write counts only when open, write and commit all succeed.
            const std::string text = GetProductName() + " " + GetFileVersion() + "\r\n";
            AtomicFileWriter writer;
            stamped = writer.open(name.toStdString()) && writer.write(text.data(), text.size()) && writer.commit();
        }
    }
    return haltAfter && (force || stamped);
}

// ---- The main window's part --------------------------------------------------------------

void TfrmMain::ProcessParameter(const QString& item, const QString& folder) {
    // None is returned for an empty item and needs no action. A bad item gets an error naming it
    // and the hint about "-h".
    const TCommandItem command = ClassifyParameter(item, folder);
    if (command.action == TCommandAction::None) return;
    if (command.action == TCommandAction::Bad) {
        Host().showError(BadParameterText(item).toStdString());
        return;
    }
    // The splash text is shown before the action runs, so it is on screen while the window is
    // being made.
    SplashStatus(command.splash);
    switch (command.action) {
        case TCommandAction::Help:
            ShowCommandLineHelp();
            break;
        case TCommandAction::NewTraining:
            NewTraining(GetIniFileName(0));
            break;
        case TCommandAction::Layout:
            // A row window started later takes this layout too.
            RowLayoutFileName = FileNameToStd(command.argument);
            if (auto* row = dynamic_cast<IRowWindow*>(RowWindow.data())) {
                row->LoadLayout(RowLayoutFileName, static_cast<TWindowSizeMode>(Settings.WindowSize));
            }
            break;
        case TCommandAction::File:
            OpenAnyFile(FileNameToStd(command.argument));
            break;
        case TCommandAction::Row:
            // "?" lets the new-session dialog ask for the user file.
            ShowRow(FileNameToStd(command.argument));
            break;
        case TCommandAction::Summary:
            ShowSummary(GetIniFileName(0));
            break;
        case TCommandAction::StrokeData:
            ShowStrokeData(GetIniFileName(0));
            break;
        case TCommandAction::Session:
            ShowSession(GetIniFileName(0));
            break;
        case TCommandAction::Race:
            ShowRace(GetIniFileName(0));
            break;
        case TCommandAction::ForceCurves:
            ShowForceCurves(GetIniFileName(0));
            break;
        case TCommandAction::Intervals:
            ShowIntervals(GetIniFileName(0));
            break;
        case TCommandAction::Calendar:
            ShowCalendar(GetIniFileName(0));
            break;
        case TCommandAction::Browse:
            ShowBrowse(GetIniFileName(0), FileNameToStd(command.argument));
            break;
        // The splash of a window switch starts with "Create " (7 characters), which mid(7)
        // removes. "Create xyz window" becomes "xyz window".
        default:
            // The splash text names the window: it is not part of the program yet.
            Host().showError(QStringLiteral("Bad parameter : \"%1\", the %2 is not available in this version")
                                 .arg(item, command.splash.mid(7))
                                 .toStdString());
            break;
    }
    // The window switcher is refreshed after every item that reached the switch, whichever branch
    // ran.
    UpdateWindowSwitcher();
}

void TfrmMain::ShowCommandLineHelp() {
    Host().showInfo(GetProductName() + " " + GetFileVersion() + "\n" + GetVersionInfoValue("LegalCopyright") +
                    "\n\n" + GetCommandLineHelp());
}

// Handles only a sole "X", "X+" or "X-" switch. "X" registers the types chosen in the settings.
// "X+" registers every type. "X-" leaves every flag false, as the array starts zeroed. Since
// StampReadme gets force and haltAfter, the result for a register switch is always true.
bool TfrmMain::HandleRegisterSwitches(const QStringList& items) {
    const bool registerSwitch = IsOnlySwitch(items, QStringLiteral("X")) ||
                                IsOnlySwitch(items, QStringLiteral("X+")) ||
                                IsOnlySwitch(items, QStringLiteral("X-"));
    if (!registerSwitch) return false;
    std::array<bool, kRegisterTypes> types{};
    if (IsOnlySwitch(items, QStringLiteral("X"))) types = Settings.Register;
    if (IsOnlySwitch(items, QStringLiteral("X+"))) types.fill(true);
    RegisterFileTypes(types);
    return StampReadme(true, true, items);
}

void TfrmMain::RegisterFileTypes(const std::array<bool, kRegisterTypes>& types) {
    static_assert(kRegisterTypes == kFileTypeCount, "one flag per registered file type");
    // Each error from the registration is shown as its own message.
    for (const std::string& error : RegisterFileTypesHere(types)) Host().showError(error);
}

}  // namespace pelm
