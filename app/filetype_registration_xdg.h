#pragma once
// File-type registration on a Linux desktop: the user's own shared-mime-info package and
// desktop entries (under $XDG_DATA_HOME, else ~/.local/share; never a system folder), then
// the desktop's databases rebuilt by their own tools. There is no in-process shell
// extension model here, so the info tip and property page have no counterpart.
#include <QString>
#include <string>
#include <vector>

#include "core/filetype_registration.h"

namespace pelm {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when
// neither is known.
QString UserDataHome();

// Writes (or, for types not chosen, removes) the files of BuildXdgRegistration and runs
// update-mime-database and, where installed, update-desktop-database. Returns the texts
// of what failed; a file that was written stays written.
std::vector<std::string> RegisterFileTypesXdg(const TFileTypeFlags& types, const std::string& productName,
                                              const std::string& programPath);

// The registration of the platform the program was built for, for the running program.
std::vector<std::string> RegisterFileTypesHere(const TFileTypeFlags& types);

}  // namespace pelm
