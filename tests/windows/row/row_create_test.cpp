// Opening the row window: a second request while the first one's dialog is open does nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "windows/row/row_create.h"

namespace pelm {
namespace {

// A nested request made from inside the session dialog returns false, because the guard flag is
// set. The outer request still creates one training window and one row window, and leaves the flag
// cleared.
TEST(RowCreate, ARequestArrivingWhileTheNewSessionDialogRunsDoesNothing) {
    bool creating = false;
    int dialogs = 0, trainingWindows = 0, rowWindows = 0;
    bool nestedResult = true;
    ShowRowSteps steps;
    steps.RowWindowExists = [&] { return rowWindows > 0; };
    steps.ChooseSession = [&] {
        ++dialogs;
        nestedResult = ShowRowGuarded(creating, steps);  // e.g. a second program start
        return RowSessionSource::NewSession;
    };
    steps.CreateTrainingWindow = [&] { ++trainingWindows; };
    steps.CreateRowWindow = [&] { ++rowWindows; };
    EXPECT_TRUE(ShowRowGuarded(creating, steps));
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(trainingWindows, 1);
    EXPECT_EQ(rowWindows, 1);
    EXPECT_FALSE(creating);
}

// The guard flag must end false whether the dialog is cancelled, chooses the current user file, or
// window creation throws. Only a new session creates a training window. A cancel returns false;
// the other results return true.
TEST(RowCreate, TheGuardIsClearedOnEveryWayOut) {
    struct Row {
        RowSessionSource source;
        bool throws;
        int trainingWindows;
    };
    for (const Row& r : {Row{RowSessionSource::Cancel, false, 0}, Row{RowSessionSource::CurrentUserFile, false, 0},
                         Row{RowSessionSource::NewSession, true, 1}}) {
        bool creating = false;
        int trainingWindows = 0;
        ShowRowSteps steps;
        steps.ChooseSession = [&] { return r.source; };
        steps.CreateTrainingWindow = [&] { ++trainingWindows; };
        steps.CreateRowWindow = [&] {
            if (r.throws) throw std::runtime_error("no window");
        };
        if (r.throws) {
            // The exception passes out of ShowRowGuarded unchanged, and the flag is checked
            // afterwards.
            EXPECT_THROW(ShowRowGuarded(creating, steps), std::runtime_error);
        } else {
            EXPECT_EQ(ShowRowGuarded(creating, steps), r.source != RowSessionSource::Cancel);
        }
        EXPECT_FALSE(creating);
        EXPECT_EQ(trainingWindows, r.trainingWindows);
    }
}

// If a row window already exists, it is shown instead. No dialog opens and the call returns false.
TEST(RowCreate, AnExistingRowWindowIsShownInstead) {
    bool creating = false;
    int shown = 0, dialogs = 0;
    ShowRowSteps steps;
    steps.RowWindowExists = [] { return true; };
    steps.ShowExisting = [&] { ++shown; };
    steps.ChooseSession = [&] { ++dialogs; return RowSessionSource::NewSession; };
    EXPECT_FALSE(ShowRowGuarded(creating, steps));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
}  // namespace pelm
