#pragma once
// The error box of every binary reader and writer for input/output errors of the
// system (file locked, disk full, folder missing), with a hint chosen by the Windows
// error code.
#include <string>

#include "platform/binfile.h"

namespace pelm {

// The box text: "Error reading/writing file "<name>".\rError message : <message> (<code>) <hint>".
std::string FileErrorText(const std::string& fileName, const std::string& message, int code);

// Shows FileErrorText through Host().showError. Callers decide whether a box may appear
// at all (file lists and shell extensions read without messages).
void ShowFileError(const std::string& fileName, const std::string& message, int code);
void ShowFileError(const std::string& fileName, const FileError& error);

}  // namespace pelm
