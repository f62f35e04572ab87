/*
 * Turns the system's file errors into the text of an error box, with a hint picked by the error
 * code, and runs the all-or-nothing writes through an AtomicFileWriter. A per-thread note holds
 * the first thing a reader found wrong with a file's contents. A read takes the note before it
 * starts, to clear a stale one, and takes it again at the end to show or drop it.
 * WriteFileAtomically runs open, the caller's body and commit in that order, and aborts the writer
 * on any failure.
 */
#include "core/untFileError.h"

#include <utility>

#include "core/untHost.h"

namespace pelm {

namespace {

struct FileErrorHint {
    int code;
    const char* text;
};

// Searched from the start by HintFor. A code that is not listed gets an empty hint, so the box
// text then ends right after "(<code>) ".
constexpr FileErrorHint FileErrorHints[] = {
    {WinErrorFileNotFound, "\rThe system cannot find the file specified.\rPlease check the filename."},
    {WinErrorPathNotFound, "\rThe system cannot find the path specified.\rPlease check the pathname."},
    {WinErrorTooManyOpenFiles,
     "\rThe system cannot open the file because too\rmany files are already open. "
     "Please close some files before re-trying."},
    {WinErrorAccessDenied,
     "\rThe drive/folder might be not accessible\ror the drive/folder/file is write-protected."},
    {WinErrorInvalidDrive, "\rThe system cannot find the drive specified.\rPlease check the drive."},
    {WinErrorWriteProtect, "\rThe media is write-protected."},
    {WinErrorInvalidName,
     "\rThe path- or filename syntax is incorrect.\rPlease check the path and filename."},
};

const char* HintFor(int code) {
    for (const auto& hint : FileErrorHints) {
        if (hint.code == code) return hint.text;
    }
    return "";
}

}  // namespace

namespace {
// Readers run on one thread at a time each (the GUI thread, a shell extension's).
thread_local std::string readFailure;
}  // namespace

void NoteReadFailure(std::string why) {
    // Only the first note is kept; later notes are dropped until TakeReadFailure empties the slot.
    if (readFailure.empty()) readFailure = std::move(why);
}

// exchange hands back the note and leaves an empty string, so one call both reads and clears it.
std::string TakeReadFailure() { return std::exchange(readFailure, {}); }

std::string FileErrorText(const std::string& fileName, const std::string& message, int code) {
    std::string text = "Error reading/writing file \"";
    text += fileName;
    text += "\".\rError message : ";
    text += message;
    text += " (";
    text += std::to_string(code);
    text += ") ";
    text += HintFor(code);
    return text;
}

void ShowFileError(const std::string& fileName, const std::string& message, int code) {
    Host().showError(FileErrorText(fileName, message, code));
}

void ShowFileError(const std::string& fileName, const FileError& error) {
    ShowFileError(fileName, error.message, error.code);
}

bool WriteFileAtomically(const std::string& fileName, bool showErrors,
                         const std::function<bool(AtomicFileWriter&)>& body) {
    AtomicFileWriter out;
    // Short-circuit order: body does not run when open fails, and commit does not run when body
    // returns false.
    if (out.open(fileName) && body(out) && out.commit()) return true;
    // The error is read before abort runs, so the box shows the error of the step that failed.
    const FileError error = out.error();
    out.abort();
    // A body that returns false without a system error leaves error false, so no box appears.
    if (showErrors && error) ShowFileError(fileName, error);
    return false;
}

}  // namespace pelm
