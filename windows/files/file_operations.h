#pragma once
// The training-file list's file operations, without a screen: copy and move into a
// folder, rename, new folder, delete to the trash and delete at once. Paths are bytes.
// Nothing is ever overwritten: an operation whose target exists is refused and said so;
// a copy that fails removes what it wrote, so no half-written file is left.
#include <string>
#include <vector>

namespace pelm {

struct FileOperationResult {
    std::vector<std::string> done;    // the new paths (copy, move, new folder, rename)
    std::vector<std::string> errors;  // one message per refused or failed entry
    bool ok() const { return errors.empty(); }
};

// The last component of a path (a trailing "/" ignored).
std::string PathName(const std::string& path);

// True when folder is path itself or lies inside it.
bool IsSameOrInside(const std::string& folder, const std::string& path);

// Copies (move false) or moves each source into targetFolder under its own name. A
// folder is copied with everything below it; links are copied as links, pipes and
// devices are left out. A move between file systems copies and then removes.
FileOperationResult PasteFiles(const std::vector<std::string>& sources, const std::string& targetFolder, bool move);

// Renames path to newName in the same folder. Refused when newName is empty, names a
// folder level, equals the old name ignoring the case, or names an existing entry.
FileOperationResult RenameFile(const std::string& path, const std::string& newName);

// "New Folder", or "New Folder(n)" with the first free n from 2, without a blank.
std::string NewFolderName(const std::string& folder);
FileOperationResult CreateNewFolder(const std::string& folder);

// To the desktop's trash (freedesktop.org trash).
FileOperationResult MoveToTrash(const std::vector<std::string>& paths);
// At once, files only: stops at the first folder.
FileOperationResult DeleteFilesNow(const std::vector<std::string>& paths);

}  // namespace pelm
