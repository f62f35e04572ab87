#pragma once
// The error box of every binary reader and writer for input/output errors of the
// system (file locked, disk full, folder missing), with a hint chosen by the Windows
// error code.
#include <functional>
#include <string>

#include "platform/binfile.h"

namespace pelm {

// The box text: "Error reading/writing file "<name>".\rError message : <message> (<code>) <hint>".
std::string FileErrorText(const std::string& fileName, const std::string& message, int code);

// Shows FileErrorText through Host().showError. Callers decide whether a box may appear
// at all (file lists and shell extensions read without messages).
void ShowFileError(const std::string& fileName, const std::string& message, int code);
void ShowFileError(const std::string& fileName, const FileError& error);

// What a reader found wrong with a file's contents (cut short, not of its format, a count
// out of range), as against the system's errors above. Readers note it where they refuse
// the file; ReadTrainingFile and ReadFileHeader clear the note before a read and add it
// to their box. The first note of a read counts: it is the cause, later ones follow from it.
void NoteReadFailure(std::string why);
std::string TakeReadFailure();

// Saves all or nothing: body writes the content, then the file is replaced in one step.
// On failure the previous file stays, no temporary file is left behind and, when
// showErrors, the system's error is shown (a body that refuses its data shows nothing).
bool WriteFileAtomically(const std::string& fileName, bool showErrors,
                         const std::function<bool(AtomicFileWriter&)>& body);

}  // namespace pelm
