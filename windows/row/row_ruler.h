#pragma once
// The progress ruler of the row window's status bar: where its ticks, labels and the
// progress mark go for a session limit, as plain numbers the widget paints.
#include <vector>

namespace pelm {

struct RulerLabel {
    int x;      // centre, from the panel's left edge
    int value;
};

struct RulerLayout {
    bool hasTarget = false;       // false: the panel is only filled
    std::vector<int> ticks;       // x of each tick, from the panel's left edge
    std::vector<RulerLabel> labels;
    int markLeft = 0;             // horizontal extent of the progress mark
    int markRight = 0;
};

// target: the session limit in its own unit; 0 or below is no limit (a negative stored
// limit would otherwise divide by zero). progress: the last stroke's value towards it.
// targetReached draws the mark at the end. width: the panel's width in pixels.
RulerLayout RulerGeometry(int target, double progress, int width, bool targetReached = false);

}  // namespace pelm
