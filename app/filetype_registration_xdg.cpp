#include "app/filetype_registration_xdg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/qdUtils.h"
#include "core/qdVersion.h"

namespace pelm {

namespace {

constexpr int kToolTimeoutMs = 60000;

// Puts text into folder/name whole (a new file replaces the old one only once it is on
// disk), or removes the file when text is empty. Returns what failed.
std::string PutFile(const QString& folder, const char* name, const std::string& text) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (text.empty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) return "Could not remove \"" + path.toStdString() + "\"";
        return {};
    }
    if (!QDir().mkpath(folder)) return "Could not create the folder \"" + folder.toStdString() + "\"";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        return "Could not write \"" + path.toStdString() + "\": " + file.errorString().toStdString();
    }
    return {};
}

// Runs a tool with its arguments (no shell). A missing optional tool is no failure.
std::string RunTool(const QString& tool, const QStringList& arguments, const char* package, bool optional) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        if (optional) return {};
        return tool.toStdString() + " was not found (package " + package +
               "): the desktop does not know the file types yet.";
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return tool.toStdString() + " did not finish: " + process.errorString().toStdString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return tool.toStdString() + " failed: " + QString::fromLocal8Bit(process.readAll()).trimmed().toStdString();
    }
    return {};
}

// A folder, when it is empty.
void RemoveIfEmpty(const QString& folder) { QDir().rmdir(folder); }

// What unregistering leaves that describes nothing any more: a MIME database built from no
// package at all (its type list empty), a desktop cache listing no type, and the folders
// registering made when they hold nothing else. Anything of another program stays.
void RemoveEmptyDatabases(const QString& dataHome) {
    const QString mime = dataHome + QStringLiteral("/mime");
    const QDir packages(mime + QStringLiteral("/packages"));
    const QFileInfo typeList(mime + QStringLiteral("/types"));
    const bool noPackage = !packages.exists() || packages.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (noPackage && typeList.isFile() && typeList.size() == 0) {
        // The files update-mime-database writes.
        for (const char* name : {"XMLnamespaces", "aliases", "generic-icons", "globs", "globs2", "icons", "magic",
                                 "mime.cache", "subclasses", "treemagic", "types", "version"}) {
            QFile::remove(mime + QLatin1Char('/') + QLatin1String(name));
        }
        // The media-type folders it made, now empty.
        for (const QString& sub : QDir(mime).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            RemoveIfEmpty(mime + QLatin1Char('/') + sub);
        RemoveIfEmpty(mime);
    }
    const QString applications = dataHome + QStringLiteral("/applications");
    const QString cache = applications + QStringLiteral("/mimeinfo.cache");
    QFile cacheFile(cache);
    if (cacheFile.open(QIODevice::ReadOnly) && cacheFile.readAll().trimmed() == "[MIME Cache]") {
        cacheFile.close();
        QFile::remove(cache);
    }
    RemoveIfEmpty(applications);
    const QString serviceMenus = dataHome + QLatin1Char('/') + QLatin1String(kFolderEntryFolder);
    RemoveIfEmpty(serviceMenus);
    RemoveIfEmpty(QFileInfo(serviceMenus).path());
}

}  // namespace

QString UserDataHome() {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data)) return QDir::cleanPath(data);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) return {};
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

std::vector<std::string> RegisterFileTypesXdg(const TFileTypeFlags& types, const std::string& productName,
                                              const std::string& programPath) {
    const QString dataHome = UserDataHome();
    if (dataHome.isEmpty()) return {"File types cannot be registered: neither XDG_DATA_HOME nor HOME is set."};
    const TXdgRegistration files = BuildXdgRegistration(types, productName, programPath);
    const QString mime = dataHome + QStringLiteral("/mime");
    const QString applications = dataHome + QStringLiteral("/applications");
    const QString serviceMenus = dataHome + QLatin1Char('/') + QLatin1String(kFolderEntryFolder);
    std::vector<std::string> errors;
    auto note = [&errors](std::string error) {
        if (!error.empty()) errors.push_back(std::move(error));
    };
    note(PutFile(mime + QStringLiteral("/packages"), kMimePackageName, files.mimePackage));
    // After removing the last package there is still a database built from it to renew.
    if (QFileInfo(mime + QStringLiteral("/packages")).isDir()) {
        note(RunTool(QStringLiteral("update-mime-database"), {mime}, "shared-mime-info", false));
    }
    note(PutFile(applications, kDesktopEntryName, files.desktopEntry));
    // Earlier versions put the folder verb among the applications, where it took over
    // opening folders.
    note(PutFile(applications, kFolderEntryName, {}));
    note(PutFile(serviceMenus, kFolderEntryName, files.folderEntry));
    // File managers run a service menu of the user's own only when it is executable.
    if (!files.folderEntry.empty()) {
        QFile::setPermissions(serviceMenus + QLatin1Char('/') + QLatin1String(kFolderEntryName),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    // The desktop's cache of which entry opens which type; desktops without it read the
    // entries themselves.
    if (QFileInfo(applications).isDir()) {
        note(RunTool(QStringLiteral("update-desktop-database"), {applications}, "desktop-file-utils", true));
    }
    if (files.mimePackage.empty()) RemoveEmptyDatabases(dataHome);
    return errors;
}

std::vector<std::string> RegisterFileTypesHere(const TFileTypeFlags& types) {
#ifdef _WIN32
    return RegisterFileTypesWindows(types, GetProductName());
#else
    return RegisterFileTypesXdg(types, GetProductName(), GetAppFileName());
#endif
}

}  // namespace pelm
