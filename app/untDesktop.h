#pragma once
// The parts of desktop files, the recent-files list and the menus built from file names
// that need no window: list upkeep, path shortening and captions.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace pelm {

inline constexpr int kMaxRecentFiles = 9;

// Removes the first entry equal to fileName (letter case ignored), keeps at most the
// first eight, then with insert puts fileName on top.
void UpdateRecentList(QStringList& list, const QString& fileName, bool insert);

// The path with leading folders dropped one at a time ("/a/b/c/x.vtg" becomes
// "/.../b/c/x.vtg", "/.../c/x.vtg", "/.../x.vtg", ".../x.vtg", "x.vtg") until
// textWidth says it fits maxWidth.
QString ShortenPathToWidth(const QString& path, const std::function<int(const QString&)>& textWidth,
                           int maxWidth);

// Why the file at fullName cannot be opened before any reader sees it: not there, a
// folder, or no regular file (a pipe would wait for a writer). Empty when it is a regular
// file, or when the system did not say (the reader then reports what it finds).
enum class TOpenRefusal { None, Missing, Folder, NotRegular };
TOpenRefusal CheckOpenable(const std::string& fullName);
std::string OpenRefusalText(TOpenRefusal refusal, const std::string& fullName);

// A file name as menu text: "&" would mark a mnemonic, so it is doubled.
QString MenuCaptionText(const QString& text);

// How a desktop file lists a document window. A training goes by its file name relative
// to the desktop file's folder (DesktopSectionName), "?" when it was never saved. A name
// the file cannot hold as text (bytes that are not UTF-8, a line break) is listed as
// "?", which every version of the program skips, and its bytes go escaped under a key
// of their own beside it (DesktopPathKey), which only this version reads.
struct DesktopListing {
    std::string value;        // the "Windows" value; empty for windows not listed
    std::string escapedPath;  // for DesktopPathKey; empty when value names the file
    std::string section;      // where a training window keeps its layout
};
DesktopListing DesktopTrainingEntry(const std::string& desktopFile, const std::string& trainingFile);
// The "Windows" key that holds the escaped name of entry k.
std::string DesktopPathKey(int k);
// The message for the listed trainings whose files are not there, one a line.
std::string DesktopMissingText(const std::string& desktopFile, const std::vector<std::string>& missing);
// The file a "Windows" value names: a name without folder lies in the desktop file's
// folder. The name keeps its letter case.
std::string DesktopTrainingPath(const std::string& desktopFile, const std::string& entry);

}  // namespace pelm
