#pragma once
// What the session window computes without a display: the values its two value displays
// show (the current stroke's parameters, the one that measures the workout target showing
// what remains, and the training's summary values), its stroke chart's choices with the
// X/Y/Z menu's rules, a typed panel number, and where its controls go at a given width.
#include <array>
#include <string_view>

#include "core/untCharts.h"
#include "core/untTypes.h"

namespace pelm {

// What the stroke values show for parameter param measuring `measured`. With a workout
// target the limit's parameter shows the amount left (a time limit in seconds becomes a
// day fraction, as times are); below 0 or not a number it shows 0. Other parameters, and
// every parameter without a target, show the measured value.
double RemainingValue(const TVtgIni& settings, int param, double measured);

// The stroke at index, or an all-zero stroke when the training has no such element (a
// current index read from a file can point past the strokes).
TVtgStrokeData StrokeAt(const TTraining& training, int index);

// The 42 stroke values of the training's current stroke as the window shows them.
std::array<double, StrokeParameterCount> SessionStrokeValues(const TTraining& training);

// A typed force or length: digits only, brought into min..max; anything else (empty,
// signs, letters) keeps current.
int PanelEntry(std::string_view text, int current, int min, int max);

// The stroke chart's choices (the settings keys of the same names).
struct SessionChartChoice {
    int DataX = 0;   // stroke number
    int DataY = 1;   // power per stroke; -1 none
    int DataZ = 12;  // pulse; -1 none
    bool AverageY = false;
    bool AverageZ = false;
    bool MarksY = false;
    bool MarksZ = false;
    bool operator==(const SessionChartChoice&) const = default;
};

// Tags of the Y and Z menus' own entries; the parameters' entries carry their numbers.
inline constexpr int kMenuAverage = -3;
inline constexpr int kMenuMarks = -2;
inline constexpr int kMenuEmpty = -1;

// A menu entry chosen: axis 0 X, 1 Y, 2 Z. "Average" and "Marks" toggle, any other tag
// (a parameter, or "Empty") becomes the axis' parameter. X takes only parameters.
void ChooseAxisEntry(SessionChartChoice& choice, int axis, int tag);

// The stroke chart of one training: all strokes, a marker at the current stroke, Z in the
// inverse colour when asked.
StrokeChartOptions SessionStrokeChartOptions(const SessionChartChoice& choice, bool inverseZ);

// ---- Layout --------------------------------------------------------------------------

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};

// The browsing controls in a panel `width` wide: one row 40 high from 400 px, else two
// rows 65 high. Buttons in the order first, previous, (curve edit), next, last, delete,
// average; then the scroll bar and the play button.
struct BrowseLayout {
    int height = 40;
    Box first, previous, curve, next, last, remove, average, scroll, play;
};
BrowseLayout LayoutBrowse(int width, int curveEditWidth);

// The normalisation panel: one row 33 high from 300 px (force left half, length right
// half), else two rows 62 high; each number box right-aligned 6 px from its part's edge,
// its check box filling the space to its left. A check box wider than checkWidth would
// be cut in a half: then two rows however wide the panel. Rows are rowHeight high (23 in
// the design font), 5 pixels from the edges and 6 apart.
struct PanelLayout {
    int height = 33;
    Box forceCheck, forceEdit, lengthCheck, lengthEdit;
};
PanelLayout LayoutPanel(int width, int editWidth, int checkWidth = 0, int rowHeight = 23);
// The narrowest panel whose two rows show check boxes checkWidth wide beside their boxes.
int PanelLayoutWidth(int editWidth, int checkWidth);

}  // namespace pelm
