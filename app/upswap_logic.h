#pragma once
// The swap helper's work: after the program has quit, its new copy P.$$$ replaces the
// program file P in one rename, and the new program starts.
//
// The old program is waited for twice: more than 3 s, and until its single-instance lock
// can be taken (at most kSwapLockWaitMs), so the restarted program does not hand its
// command line to the copy that is still ending. The replacement is one rename(2): the
// program file is never missing, and a running copy keeps its old file.
#include <functional>
#include <string>
#include <vector>

namespace pelm {

inline constexpr int kSwapMinWaitMs = 3100;    // more than 3 whole seconds
inline constexpr int kSwapLockWaitMs = 30000;  // the lock wait's cap

struct TSwapSeams {
    std::function<void(const std::string& text)> report;    // an error box
    std::function<bool(const std::string& program)> start;  // starts P without parameters
    int minWaitMs = kSwapMinWaitMs;
    int lockWaitMs = kSwapLockWaitMs;
};

// args: P, then optionally the lock file of the program's single-instance guard.
// Returns 0 when P was replaced and started, 1 after a reported error.
int RunSwap(const std::vector<std::string>& args, const TSwapSeams& seams);

// True once the lock file is free (or missing); false when it stayed held past
// timeoutMs. Takes the lock for a moment only.
bool WaitForLockFree(const std::string& lockFile, int timeoutMs);

}  // namespace pelm
