#pragma once
// The program's command line: what each item means, the help text and the readme stamp.
// Paths on the command line are native file names: "\" is an ordinary character in them.
#include <QString>
#include <QStringList>
#include <string>

namespace pelm {

enum class TCommandAction {
    None,         // the empty item
    Bad,          // not a known switch
    Help,         // /? /H
    Race,         // /A
    Browse,       // /B, /B:folder
    Calendar,     // /C
    StrokeData,   // /D
    ForceCurves,  // /F
    Intervals,    // /I
    NewTraining,  // /N
    Row,          // /R, /R:userfile, /R:? (the dialog asks for the user file)
    Layout,       // /L:layout
    Summary,      // /S
    Session,      // /T
    File,         // anything else of three or more characters
};

struct TCommandItem {
    TCommandAction action = TCommandAction::None;
    QString argument;  // the expanded folder, user file, layout file or file name
    QString splash;    // what the splash shows while the item runs
};

// folder: where relative names on the line belong (the starting process's folder).
TCommandItem ClassifyParameter(const QString& param, const QString& folder);

// Format("Bad parameter : \"%s\", use \"-h\" for help", param).
QString BadParameterText(const QString& param);

// The lines of the help text, "\n" after each but the last.
std::string GetCommandLineHelp();

// True when items is exactly one switch ("/" or "-" and the name, letter case ignored).
bool IsOnlySwitch(const QStringList& items, const QString& name);

// Touches "readme.txt" in the program's folder, or creates it holding the product name
// and version, when force is set or the only item is the switch XD. True when the
// process is to end now: haltAfter and either force or the file was stamped.
bool StampReadme(bool force, bool haltAfter, const QStringList& items);

}  // namespace pelm
