/*
 * Works out, without any widgets, what the session window shows and where its controls sit.
 * SessionStrokeValues picks the current stroke through StrokeAt and converts it with
 * GetStrokeParamValues. It then passes each value through RemainingValue, so only the target's
 * parameter counts down. ChooseAxisEntry edits a SessionChartChoice that SessionStrokeChartOptions
 * turns into chart options. The layout functions are plain arithmetic on the widths they are
 * given.
 */
#include "windows/charts/session_logic.h"

#include <algorithm>
#include <cmath>

#include "core/untCharts.h"
#include "core/untCompute.h"

namespace pelm {

double RemainingValue(const TVtgIni& settings, int param, double measured) {
    const int target = GetWorkoutTarget(settings);
    if (target <= 0 || param != LimitParameter(settings.LimitKind)) return measured;
    // For LimitKind 3 the target in seconds is divided by 86400, so 1800 becomes about 0.0208, the
    // same unit as the measured value it is compared with.
    const double limit = settings.LimitKind == 3 ? target / 86400.0 : static_cast<double>(target);
    const double left = limit - measured;
    // NaN fails every comparison: it shows 0 as well.
    return left > 0 ? left : 0.0;
}

TVtgStrokeData StrokeAt(const TTraining& training, int index) {
    // The negative check comes first, so the unsigned cast cannot turn -1 into a huge index that
    // would pass the size test.
    if (index < 0 || static_cast<std::size_t>(index) >= training.Strokes.size()) return TVtgStrokeData{};
    return training.Strokes[static_cast<std::size_t>(index)];
}

std::array<double, StrokeParameterCount> SessionStrokeValues(const TTraining& training) {
    std::array<double, StrokeParameterCount> values{};
    const TVtgStrokeData stroke = StrokeAt(training, training.Header.CurrentStroke);
    std::array<float, StrokeParameterCount> measured{};
    GetStrokeParamValues(stroke, training.Ini, measured);
    for (int p = 0; p < StrokeParameterCount; ++p) {
        const auto k = static_cast<std::size_t>(p);
        values[k] = RemainingValue(training.Ini, p, measured[k]);
    }
    return values;
}

int PanelEntry(std::string_view text, int current, int min, int max) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // At most 9 digits, so value * 10 + digit stays within int (999999999 at most) before
    // clamping. For example, "  250 " trims to "250" and yields clamp(250, min, max).
    if (text.empty() || text.size() > 9) return current;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return current;
        value = value * 10 + (c - '0');
    }
    return std::clamp(value, min, max);
}

void ChooseAxisEntry(SessionChartChoice& choice, int axis, int tag) {
    switch (axis) {
        case 0:
            // Negative tags (Average, Marks, Empty) are ignored here, so X keeps a parameter.
            if (tag >= 0) choice.DataX = tag;
            break;
        case 1:
            // Any tag other than the two toggles becomes DataY, including kMenuEmpty (-1), which
            // SessionStrokeChartOptions reads as "no left axis".
            if (tag == kMenuAverage)
                choice.AverageY = !choice.AverageY;
            else if (tag == kMenuMarks)
                choice.MarksY = !choice.MarksY;
            else
                choice.DataY = tag;
            break;
        case 2:
            if (tag == kMenuAverage)
                choice.AverageZ = !choice.AverageZ;
            else if (tag == kMenuMarks)
                choice.MarksZ = !choice.MarksZ;
            else
                choice.DataZ = tag;
            break;
        default:
            break;
    }
}

StrokeChartOptions SessionStrokeChartOptions(const SessionChartChoice& choice, bool inverseZ) {
    StrokeChartOptions o;
    o.xParam = choice.DataX;
    o.leftParam = choice.DataY;
    o.rightParam = choice.DataZ;
    // An axis is shown only when it has a parameter; its Average and Marks flags are passed
    // through even while it is hidden.
    o.showLeft = choice.DataY >= 0;
    o.leftAverage = choice.AverageY;
    o.leftMarks = choice.MarksY;
    o.showRight = choice.DataZ >= 0;
    o.rightAverage = choice.AverageZ;
    o.rightMarks = choice.MarksZ;
    o.inverseRight = inverseZ;
    o.useCatalogue = true;
    o.live = false;
    o.showCurrent = true;
    return o;
}

// ---- Layout --------------------------------------------------------------------------

BrowseLayout LayoutBrowse(int width, int curveEditWidth) {
    BrowseLayout l;
    const int e = curveEditWidth;
    constexpr int x0 = 3;
    if (width >= 400) {
        // Ten button widths share the width left after 6 px of outer margin, the curve edit and 8
        // px of gaps. For example, width 600 and e 60 give (600 - 74) / 10 = 52. Seven buttons are
        // placed, and the scroll bar gets what lies between the average button and play.
        const int bw = std::max(0, (width - 6 - e - 8) / 10);
        constexpr int y = 4, h = 32;
        l.height = 40;
        l.first = {x0, y, bw, h};
        l.previous = {x0 + bw, y, bw, h};
        l.curve = {x0 + 2 * bw + 4, y + 5, e, h - 10};
        const int after = x0 + 2 * bw + e + 8;
        l.next = {after, y, bw, h};
        l.last = {after + bw, y, bw, h};
        l.remove = {after + 2 * bw, y, bw, h};
        l.average = {after + 3 * bw, y, bw, h};
        l.play = {width - x0 - bw, y, bw, h};
        const int scrollX = after + 4 * bw + 2;
        // The scroll bar starts 2 px after the average button and ends 2 px before play, clamped
        // to 0 when they meet.
        l.scroll = {scrollX, y + 8, std::max(0, l.play.x - 2 - scrollX), h - 16};
    } else {
        // Six widths share the row here. Average stretches to the right edge, and play and the
        // scroll bar move to a second row 30 px lower.
        const int bw = std::max(0, (width - 6 - e - 8) / 6);
        constexpr int y = 4, h = 28;
        l.height = 65;
        l.first = {x0, y, bw, h};
        l.previous = {x0 + bw, y, bw, h};
        l.curve = {x0 + 2 * bw + 4, y + 3, e, h - 6};
        const int after = x0 + 2 * bw + e + 8;
        l.next = {after, y, bw, h};
        l.last = {after + bw, y, bw, h};
        l.remove = {after + 2 * bw, y, bw, h};
        l.average = {after + 3 * bw, y, std::max(0, width - x0 - after - 3 * bw), h};
        l.play = {width - x0 - bw, y + 30, bw, h};
        l.scroll = {x0, y + 30 + 6, std::max(0, l.play.x - 2 - x0), h - 12};
    }
    return l;
}

PanelLayout LayoutPanel(int width, int editWidth, int checkWidth, int rowHeight) {
    PanelLayout l;
    const int h = std::max(1, rowHeight);
    // Each number box ends 6 px inside its part's right edge; its check box runs from 4 px inside
    // the left edge to 4 px before the box.
    auto row = [editWidth, h](int left, int right, int y, Box& check, Box& edit) {
        edit = {right - 6 - editWidth, y, editWidth, h};
        check = {left + 4, y, std::max(0, edit.x - 4 - left - 4), h};
    };
    // With editWidth 50 and checkWidth 80, PanelLayoutWidth is 148, so one row needs a width of at
    // least 300 (the 300 floor) and 2 × 148 = 296.
    if (width >= 300 && PanelLayoutWidth(editWidth, checkWidth) <= width / 2) {
        l.height = h + 10;
        const int half = width / 2;
        row(0, half, 5, l.forceCheck, l.forceEdit);
        row(half, width, 5, l.lengthCheck, l.lengthEdit);
    } else {
        l.height = 2 * h + 16;
        row(0, width, 5, l.forceCheck, l.forceEdit);
        row(0, width, 5 + h + 6, l.lengthCheck, l.lengthEdit);
    }
    return l;
}

int PanelLayoutWidth(int editWidth, int checkWidth) { return 4 + checkWidth + 4 + 4 + editWidth + 6; }

}  // namespace pelm
