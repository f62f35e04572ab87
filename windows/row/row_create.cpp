#include "windows/row/row_create.h"

namespace pelm {

bool ShowRowGuarded(bool& rowWindowCreating, const ShowRowSteps& steps) {
    if (rowWindowCreating) return false;
    if (steps.RowWindowExists && steps.RowWindowExists()) {
        if (steps.ShowExisting) steps.ShowExisting();
        return false;
    }
    // Set before the dialogs: a request that arrives while one of them is modal (a
    // second program start, a toolbar click queued meanwhile) must not open another.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    } guard(rowWindowCreating);
    const RowSessionSource source = steps.ChooseSession ? steps.ChooseSession() : RowSessionSource::Cancel;
    if (source == RowSessionSource::Cancel) return false;
    if (source == RowSessionSource::NewSession && steps.CreateTrainingWindow) steps.CreateTrainingWindow();
    if (steps.CreateRowWindow) steps.CreateRowWindow();
    return true;
}

}  // namespace pelm
