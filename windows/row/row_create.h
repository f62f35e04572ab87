#pragma once
// Opening the row window from the main window (View > Row, the toolbar, the command
// line): the order of its steps and the guard that keeps a second request, arriving
// while the first one's modal new-session dialog runs, from doing anything.
#include <functional>

namespace pelm {

enum class RowSessionSource {
    Cancel,            // the dialog was not confirmed, or a user file was missing
    CurrentUserFile,   // record into the active training window's user file
    NewSession,        // the new-session dialog's record in a new training window
};

struct ShowRowSteps {
    std::function<bool()> RowWindowExists;
    std::function<void()> ShowExisting;
    // The user-file checks, the "use current User file" question and the new-session
    // dialog, in that order.
    std::function<RowSessionSource()> ChooseSession;
    // A new training window for the dialog's record (NewSession only).
    std::function<void()> CreateTrainingWindow;
    // The row window, pointed at the session's training, its layout loaded.
    std::function<void()> CreateRowWindow;
};

// True when a row window was created. rowWindowCreating is set before any dialog runs
// and cleared on every way out.
bool ShowRowGuarded(bool& rowWindowCreating, const ShowRowSteps& steps);

}  // namespace pelm
