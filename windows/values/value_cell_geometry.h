#pragma once
// Where a value cell draws what: frame, graph box, bar parts, grid lines, average marks,
// history points, logo box. Plain numbers from the cell's client size, the height of a
// text line and the item, so the drawing in value_cell_paint.cpp stays a list of fills and
// lines and tests can check the geometry without a screen. Rounding is to the even
// neighbour at halves, as everywhere in the drawing.
#include <array>
#include <string>
#include <vector>

#include "windows/values/ValueArea_data.h"
#include "windows/values/value_layout.h"

namespace pelm {

// Cells are framed boxes with a 4-pixel border around their client area.
inline constexpr int kValueCellBorder = 4;
// Below this client width or height a value cell draws nothing but its colour.
inline constexpr int kValueCellMinSize = 5;

struct ValueCellFrame {
    ValueRect frame;  // the group-box frame (without themes)
    ValueRect graph;  // where bar, graph and texts go (G)
    ValueRect draw;   // the part of the client area the picture ends up in (R)
    bool drawable = false;  // client at least 5 x 5 and a non-empty R
};
ValueCellFrame PlanCellFrame(int clientWidth, int clientHeight, int textHeight, bool useThemes);

// (x - Min) / (Max - Min) kept within 0..1; NaN and values below Min give 0.
double ScaleFraction(double x, double min, double range);
// Max - Min when that is a positive number, else 0: nothing is scaled then.
double ValueRange(const TValueItem& item);

struct ValueBarPlan {
    bool visible = false;
    ValueRect filled;  // colour BarLeft: from the left up to the value
    ValueRect rest;    // colour BarRight
    std::vector<int> gridX;  // one-pixel lines from graph top to bottom
    bool average = false;
    int averageX = 0;  // centre of a three-pixel marker
    int averageTop = 0;
    int averageBottom = 0;  // exclusive
};
ValueBarPlan PlanValueBar(const TValueItem& item, const ValueRect& graph);

struct ValuePoint {
    int x = 0;
    int y = 0;
    bool operator==(const ValuePoint&) const = default;
};

struct ValueHistoryPlan {
    bool visible = false;
    int lineLeft = 0;   // horizontal lines run from here
    int lineRight = 0;  // to here (exclusive)
    std::vector<int> gridY;  // one-pixel lines
    bool average = false;
    int averageY = 0;        // two-pixel line: averageY - 1 and averageY
    std::array<ValuePoint, kValueHistoryLength> points{};  // oldest first
};
// `history` is the graph box, narrowed to the left of the value text when the item
// keeps its graph left (HistoryRect).
ValueHistoryPlan PlanValueHistory(const TValueItem& item, const ValueRect& history);
// The graph box with history kept left of a value text of this width.
ValueRect HistoryRect(const TValueItem& item, const ValueRect& graph, int valueTextWidth);

// The value text's font size: the sizing text measures extentX x extentY at size 100;
// the size lets its digits fill the graph box less 4 pixels all round. 0 or less: no text.
int ValueFontSize(const ValueRect& graph, double extentX, double extentY);
// An item's value as text, at single precision through its display format.
std::string ValueText(const TValueItem& item, double value);
// The text the value font is sized by: Max when it is above Value (so the size holds
// while the value rises), else Value.
std::string ValueSizingText(const TValueItem& item);

// Where the logo goes in a client area of this size (exclusive right and bottom).
ValueRect PlanLogoRect(int clientWidth, int clientHeight, int logoWidth, int logoHeight,
                       TLogoPosition position);

}  // namespace pelm
