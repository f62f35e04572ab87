/*
 * Out-of-line members of the chart model: axis limit setters that switch automatic fitting off,
 * the mapping from a stored pen-style byte to a style, and appending a series with reserved point
 * room.
 */
#include "core/chartmodel.h"

namespace pelm {

void ChartAxis::Widen() {
    automaticMinimum = automaticMaximum = false;
    minimum = -WideLimit;
    maximum = WideLimit;
}

void ChartAxis::SetManual(double min, double max, double step) {
    Widen();
    minimum = min;
    maximum = max;
    increment = step;
}

ChartPenStyle PenStyleFromByte(std::uint8_t style) {
    // For example, byte 4 gives DashDotDot, while 5 or 255 falls back to Solid.
    return style <= static_cast<std::uint8_t>(ChartPenStyle::DashDotDot) ? static_cast<ChartPenStyle>(style)
                                                                          : ChartPenStyle::Solid;
}

ChartSeries& ChartModel::AddSeries(ChartSeriesKind kind, std::size_t capacity) {
    // The returned reference points into the series vector, so a later AddSeries that grows the
    // vector invalidates it.
    ChartSeries& s = series.emplace_back();
    s.kind = kind;
    s.points.reserve(capacity);
    return s;
}

}  // namespace pelm
