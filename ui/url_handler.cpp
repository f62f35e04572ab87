/*
 * Decides whether the desktop can open an address of a scheme by looking where xdg-open and the
 * desktops look, in this order: sandbox markers, the $BROWSER list, mimeapps.list associations,
 * every desktop entry's MimeType list, and for http and https a fixed list of browser names. The
 * first hit answers true. The helpers read desktop entries and mimeapps.list files as plain
 * key=value lines inside [group] headers. Nothing is cached: every call reads the files again.
 */
#include "ui/url_handler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace pelm {

namespace {

// The first word of a command line ("firefox %u", "\"/opt/my browser/run\" --new").
QString ProgramOf(const QString& command) {
    // A quoted first word runs to the next quote, so "\"/opt/my browser/run\" --new" gives
    // "/opt/my browser/run". An unclosed quote gives an empty string, which ProgramExists rejects.
    // Otherwise the text before the first space is taken, so "firefox %u" gives "firefox".
    const QString text = command.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        return end > 0 ? text.mid(1, end - 1) : QString();
    }
    return text.section(QLatin1Char(' '), 0, 0);
}

bool ProgramExists(const QString& program) {
    if (program.isEmpty()) return false;
    // A name with a slash is a path, checked as an executable file; a bare name must be found on
    // the PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Key=value lines of one group of a desktop entry or mimeapps.list.
QStringList GroupValues(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    QStringList values;
    // A missing or unreadable file gives no values, which is how absent mimeapps.list files are
    // passed over.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
    QTextStream in(&file);
    // Each group header switches collecting on or off, so repeated groups of the same name all
    // contribute. Only lines that begin exactly with "key=" match, so localised keys such as
    // "Name[de]=" are not taken.
    bool inGroup = false;
    const QString prefix = key + QLatin1Char('=');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        } else if (inGroup && line.startsWith(prefix)) {
            values << line.mid(prefix.size()).trimmed();
        }
    }
    return values;
}

QString EntryValue(const QString& path, const QString& key) {
    const QStringList values = GroupValues(path, QStringLiteral("Desktop Entry"), key);
    // Only the first value counts when a key repeats.
    return values.isEmpty() ? QString() : values.first();
}

// A desktop entry that can run: not hidden, its TryExec and Exec programs there.
bool EntryRuns(const QString& path) {
    if (EntryValue(path, QStringLiteral("Hidden")) == QLatin1String("true")) return false;
    const QString tryExec = EntryValue(path, QStringLiteral("TryExec"));
    // TryExec is optional, but an entry without Exec yields an empty program and so never runs.
    if (!tryExec.isEmpty() && !ProgramExists(tryExec)) return false;
    return ProgramExists(ProgramOf(EntryValue(path, QStringLiteral("Exec"))));
}

QStringList ApplicationFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// A desktop file id ("org.mozilla.firefox.desktop") found in an applications folder;
// a dash in the id may stand for a subfolder.
QString EntryPath(const QString& id) {
    // Folders are tried in the order QStandardPaths gives. Within each folder the id is tried as
    // it stands, then with every dash turned into a slash, so "kde4-konsole.desktop" is also
    // looked for as "kde4/konsole.desktop".
    for (const QString& folder : ApplicationFolders()) {
        const QString direct = folder + QLatin1Char('/') + id;
        if (QFileInfo(direct).isFile()) return direct;
        QString nested = id;
        nested.replace(QLatin1Char('-'), QLatin1Char('/'));
        if (QFileInfo(folder + QLatin1Char('/') + nested).isFile()) return folder + QLatin1Char('/') + nested;
    }
    return {};
}

bool NamedInMimeApps(const QString& mime) {
    QStringList lists;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : ApplicationFolders()) lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString& list : lists) {
        for (const char* group : {"Default Applications", "Added Associations"}) {
            for (const QString& ids : GroupValues(list, QString::fromLatin1(group), mime)) {
                // Each value is a semicolon list of desktop ids; the first one whose entry exists
                // and runs decides.
                for (const QString& id : ids.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const QString path = EntryPath(id.trimmed());
                    if (!path.isEmpty() && EntryRuns(path)) return true;
                }
            }
        }
    }
    return false;
}

bool ListedByAnEntry(const QString& mime) {
    for (const QString& folder : ApplicationFolders()) {
        // Subfolders are searched too. The match on the MIME type is exact and case-sensitive,
        // which is why HasUrlHandler lowercases the scheme.
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QStringList types = EntryValue(path, QStringLiteral("MimeType")).split(QLatin1Char(';'));
            if (types.contains(mime) && EntryRuns(path)) return true;
        }
    }
    return false;
}

}  // namespace

bool HasUrlHandler(const QString& scheme) {
    // Inside Flatpak or Snap the portal decides, and it cannot be inspected, so the answer is
    // true.
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !qEnvironmentVariableIsEmpty("SNAP"))
        return true;
    const QString browsers = qEnvironmentVariable("BROWSER");
    // $BROWSER is a colon-separated list of commands, and only the first word of each must exist.
    for (const QString& command : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (ProgramExists(ProgramOf(command))) return true;

    // "HTTPS" becomes "x-scheme-handler/https".
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    if (NamedInMimeApps(mime) || ListedByAnEntry(mime)) return true;

    // xdg-open's own last resort for web addresses.
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
        scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        for (const char* program : {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany",
                                    "konqueror", "chromium", "chromium-browser", "google-chrome"})
            if (ProgramExists(QString::fromLatin1(program))) return true;
    }
    return false;
}

}  // namespace pelm
