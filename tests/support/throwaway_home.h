#pragma once
// Every test program runs in a home folder of its own. Linked into each one
// (throwaway_home.cpp), it makes a fresh, empty folder when the program starts, before
// main and so before any test, QApplication or child process reads the environment;
// points HOME and the XDG folders into it; and removes it when the program ends. No test
// reads or writes the user's files, and none finds what an earlier run left behind.
#include <string>

namespace pelm::test {

// The program's home folder: HOME, with .config, .local/share, .local/state and .cache
// as the XDG folders and a private run folder as XDG_RUNTIME_DIR, all empty at the start.
const std::string& ThrowawayHome();

}  // namespace pelm::test
