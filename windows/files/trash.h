#pragma once
// The desktop's trash as freedesktop.org's trash rules have it, without Qt or a screen:
// a trashed entry is renamed into <trash>/files/ under a name its info file
// <trash>/info/<name>.trashinfo reserved first, and the info file keeps the entry's
// original path as bytes, escaped as in URLs, with the local time of the deletion. File
// managers restore an entry from that. Paths are the file system's bytes throughout, so
// a name that is not UTF-8 goes to the trash and comes back like any other.
#include <ctime>
#include <string>
#include <string_view>

namespace pelm {

// The path as an info file keeps it: every byte other than the letters and digits of
// ASCII, the marks "-_.!~*'()" and "/" becomes %XX (upper-case hex).
std::string TrashEscapedPath(std::string_view path);

// The info file's text for the absolute path deleted at the local time given.
std::string TrashInfoText(std::string_view path, const std::tm& deleted);

// The name an entry called name takes in the trash on the try-th try (from 1): the name
// itself, then "run.2.vtg", "run.3.vtg", "New Folder.2"... A name too long to carry
// ".trashinfo" in its info file's name is shortened before its extension.
std::string TrashEntryName(std::string_view name, int attempt);

// $XDG_DATA_HOME/Trash (an absolute XDG_DATA_HOME only), else $HOME/.local/share/Trash;
// empty when neither is known.
std::string HomeTrashFolder();

// The trash at the top folder top of a file system other than the home's, made as needed:
// $top/.Trash/$uid where an administrator made $top/.Trash for every user (a real folder,
// not a link, with the sticky bit), else $top/.Trash-$uid; empty when neither can be had.
std::string TopFolderTrash(const std::string& top);

struct TrashMove {
    std::string trashed;  // where the entry went, when it went
    std::string error;    // else why not, for "Cannot move ... to the trash: <error>"
    bool ok() const { return error.empty(); }
};

// Moves path (a file, a link or a whole folder) into the trash folder trash, making its
// files/ and info/ as needed. The entry itself is only ever renamed: when that cannot be
// done (another file system, say), the info file goes again and the entry stays.
TrashMove MoveIntoTrash(const std::string& path, const std::string& trash);

// The trash for path: the home trash when path lies on its file system, else the trash at
// the top of path's own file system ($topdir/.Trash/$uid where an administrator made
// $topdir/.Trash for it, else $topdir/.Trash-$uid).
TrashMove MoveToDesktopTrash(const std::string& path);

}  // namespace pelm
