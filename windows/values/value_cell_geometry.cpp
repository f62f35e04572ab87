/*
 * Turns a value cell's client size, text height and item into plain rectangles and pixel
 * positions: frame and graph box, the bar's split, grid offsets, average marks, history points,
 * the value font size and the logo box. PlanCellFrame comes first, and its graph box feeds
 * PlanValueBar, HistoryRect then PlanValueHistory, and ValueFontSize. Each scaled position is a
 * ScaleFraction of ValueRange, so it is clamped to 0..1 of Max − Min. A range that is not positive
 * leaves bar and history invisible.
 */
#include "windows/values/value_cell_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/untCharts.h"
#include "platform/floatconv.h"

namespace pelm {

ValueCellFrame PlanCellFrame(int clientWidth, int clientHeight, int textHeight, bool useThemes) {
    ValueCellFrame plan;
    // Half a text line sets how far the frame's top line sits down, e.g. textHeight 14 gives
    // halfText 7.
    const int halfText = textHeight / 2;
    if (useThemes) {
        // The themed frame and caption are drawn by the style; the picture is squeezed
        // inside them.
        const int inset = (textHeight + 5) / 2;
        plan.draw = {5, inset, clientWidth - 5, clientHeight - inset};
        plan.graph = {0, 0, clientWidth, clientHeight};
    } else {
        plan.draw = {0, 0, clientWidth, clientHeight};
        // Example with textHeight 14 and a 100 x 60 client: frame {0, 6, 100, 60}, then graph {4,
        // 16, 97, 56}.
        plan.frame = {0, halfText - 1, clientWidth, clientHeight};
        // Inside the frame, below its caption line.
        plan.graph = {plan.frame.left + 3 + 1, plan.frame.top + halfText + 3, plan.frame.right - 3,
                      plan.frame.bottom - halfText + 3};
    }
    // With themes a low client can leave R empty even above the minimum size: a height of 10 with
    // inset 9 gives a draw height of -8, so nothing is drawn.
    plan.drawable = clientWidth >= kValueCellMinSize && clientHeight >= kValueCellMinSize &&
                    plan.draw.width() > 0 && plan.draw.height() > 0;
    return plan;
}

double ScaleFraction(double x, double min, double range) {
    // Example: x 75, min 50, range 100 gives 0.25; a zero range makes the quotient infinite or
    // NaN, which the checks below turn into 1 or 0.
    const double f = (x - min) / range;
    if (!(f > 0)) return 0;  // also NaN
    return std::min(f, 1.0);
}

double ValueRange(const TValueItem& item) {
    // A NaN Max or Min makes the comparison false, so the result is 0 as well.
    const double range = item.Max - item.Min;
    return range > 0 ? range : 0;
}

namespace {

// Grid positions 0..N steps from `origin` over `span` pixels; none when the steps would
// come closer than two pixels (which also keeps a tiny Step from making a huge loop).
std::vector<int> GridOffsets(double range, double step, int span, double limit) {
    std::vector<int> offsets;
    // A zero, negative or NaN Step gives no grid lines.
    if (!(step > 0)) return offsets;
    // Steps are counted to the nearest whole number, halves to even. Example: range 100, Step 25,
    // span 98 gives 4 steps and offsets 0, 24, 49, 74, 98 (24.5 and 73.5 round to even).
    const double steps = std::nearbyint(range / step);
    // Callers pass half the span as the limit, so lines closer than two pixels are dropped. An
    // infinite or NaN count fails the test too.
    if (!(steps < limit)) return offsets;
    const int count = static_cast<int>(steps);
    // The product is formed in double, so a large span times k cannot overflow int.
    for (int k = 0; k <= count; ++k) offsets.push_back(RoundToInt<int>(double(span) * k * step / range));
    return offsets;
}

}  // namespace

ValueBarPlan PlanValueBar(const TValueItem& item, const ValueRect& g) {
    ValueBarPlan plan;
    const double range = ValueRange(item);
    // The plan stays invisible and empty, so the painter draws no bar, grid or mark.
    if (!(item.Flags & vfBar) || range <= 0) return plan;
    plan.visible = true;
    const int w = g.width();
    // Example: left 4, width 93, Value 75, Min 50, Max 150 gives f 0.25 and 23.25 → 23, so the
    // split is at 27. A Value above Max fills the whole width.
    const int split = g.left + RoundToInt<int>(w * ScaleFraction(item.Value, item.Min, range));
    plan.filled = {g.left, g.top, split, g.bottom};
    plan.rest = {split, g.top, g.right, g.bottom};
    // Grid offsets run over w − 2 pixels from the bar's left edge.
    if (item.Flags & vfBarGrid)
        for (int offset : GridOffsets(range, item.Step, w - 2, (w - 2) / 2.0)) plan.gridX.push_back(g.left + offset);
    if (item.Flags & vfBarAverage) {
        const double f = ScaleFraction(item.Average, item.Min, range);
        // At f 0 the centre moves one pixel right and at f 1 one pixel left, so the three-pixel
        // marker centred on averageX does not hang off either end.
        plan.average = true;
        // Kept whole inside the bar at both ends.
        plan.averageX = g.left + RoundToInt<int>(w * f) + (f == 0 ? 1 : 0) - (f == 1 ? 1 : 0);
        // The marker leaves one pixel at the top and two at the bottom (averageBottom is
        // exclusive).
        plan.averageTop = g.top + 1;
        plan.averageBottom = g.bottom - 2;
    }
    return plan;
}

ValueRect HistoryRect(const TValueItem& item, const ValueRect& graph, int valueTextWidth) {
    ValueRect h = graph;
    // The graph stops 4 pixels short of the value text's left edge, so the line never runs under
    // the digits.
    if (item.Flags & vfHistoryLeft) h.right = graph.right - valueTextWidth - 4;
    return h;
}

ValueHistoryPlan PlanValueHistory(const TValueItem& item, const ValueRect& h) {
    ValueHistoryPlan plan;
    const double range = ValueRange(item);
    if (!(item.Flags & vfHistory) || range <= 0) return plan;
    plan.visible = true;
    // A 2-pixel margin is kept on every side of the history box; hw and hh are the spans the
    // points are scaled over.
    const int hw = h.width() - 4;
    const int hh = h.height() - 4;
    // The baseline is the y of value Min; larger values go up from it.
    const int baseline = h.bottom - 2;
    plan.lineLeft = h.left + 2;
    plan.lineRight = h.right - 2;
    if (item.Flags & vfHistoryGrid)
        for (int offset : GridOffsets(range, item.Step, hh, hh / 2.0)) plan.gridY.push_back(baseline - offset);
    if (item.Flags & vfHistoryAverage) {
        plan.average = true;
        plan.averageY = baseline - RoundToInt<int>(hh * ScaleFraction(item.Average, item.Min, range));
    }
    // Each entry moves hw/24 pixels to the right, e.g. hw 96 puts entry 12 at left + 2 + 48; y is
    // the entry's fraction of hh above the baseline.
    for (int i = 0; i < kValueHistoryLength; ++i) {
        const double entry = item.History[static_cast<std::size_t>(i)];
        plan.points[static_cast<std::size_t>(i)] = {
            h.left + 2 + RoundToInt<int>(double(i * hw) / 24),
            baseline - RoundToInt<int>(hh * ScaleFraction(entry, item.Min, range))};
    }
    return plan;
}

int ValueFontSize(const ValueRect& graph, double extentX, double extentY) {
    // Without a measured extent there is nothing to size by, so 0 means no text.
    if (!(extentX > 0) || !(extentY > 0)) return 0;
    // A text line is taller than its digits: 140 % of the box height brings the digits
    // close to the box.
    const int byHeight = RoundToInt<int>((graph.height() - 8) * 140 / extentY);
    // Example: a 100 x 60 box with the sizing text 200 x 115 at size 100 gives 52·140/115 ≈ 63 by
    // height and 92·100/200 = 46 by width, so size 46.
    const int byWidth = RoundToInt<int>((graph.width() - 8) * 100 / extentX);
    return std::min(byHeight, byWidth);
}

std::string ValueText(const TValueItem& item, double value) {
    // The value is rounded to single precision before the item's Format is applied.
    return FormatParameterValue(item.Format, RoundToSingle(value));
}

std::string ValueSizingText(const TValueItem& item) {
    return ValueText(item, item.Max > item.Value ? item.Max : item.Value);
}

ValueRect PlanLogoRect(int clientWidth, int clientHeight, int logoWidth, int logoHeight,
                       TLogoPosition position) {
    // A stretched logo, or one with no size, takes the whole client area.
    if (position == TLogoPosition::lpStretch || logoWidth <= 0 || logoHeight <= 0)
        return {0, 0, clientWidth, clientHeight};
    int width = logoWidth;
    int height = logoHeight;
    if (position == TLogoPosition::lpProportional) {
        const double cw = clientWidth + 1.0;
        const double ch = clientHeight + 1.0;
        // k is the smaller of the two scales, so the logo fits both ways. Example: logo 200 x 100
        // in a 99 x 99 client gives cw = ch = 100; 0.5 < 1, so k = 0.5 and the logo is 100 x 50,
        // placed at left 0 and top 24.
        const double k = double(logoHeight) / logoWidth < ch / cw ? cw / logoWidth : ch / logoHeight;
        width = TruncToInt<int>(logoWidth * k);
        height = TruncToInt<int>(logoHeight * k);
    }
    // Centred; the box ends one pixel short of the logo's size, as the logo always did.
    const int left = (clientWidth - width) / 2;
    const int top = (clientHeight - height) / 2;
    return {left, top, left + width - 1, top + height - 1};
}

}  // namespace pelm
