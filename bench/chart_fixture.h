#pragma once
// The long training the chart benchmarks draw: 10,000 strokes of varying power and pulse.
#include <cmath>
#include <cstdint>

#include "core/untCharts.h"
#include "core/untTypes.h"

namespace pelm::bench {

constexpr int kStrokes = 10000;

inline pelm::TVtgStrokeData Stroke(int n) {
    pelm::TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(n);
    s.Power = 150.0f + 40.0f * static_cast<float>(std::sin(n * 0.1));
    s.Pulse = 120.0f + static_cast<float>(n % 30);
    s.Time = 2.5f * static_cast<float>(n);
    s.Distance = 10.0f * static_cast<float>(n);
    return s;
}

inline pelm::TTraining LongTraining() {
    pelm::TTraining t;
    pelm::EmptyTraining(t);
    for (int n = 1; n <= kStrokes; ++n) t.Strokes.push_back(Stroke(n));
    t.Header.Color = 0x0000FF;
    t.Header.PenWidth = 1;
    t.Header.CurrentStroke = kStrokes;
    return t;
}

// Power with its average on the left, pulse on the right, the current-stroke marker.
inline pelm::StrokeChartOptions Options(bool live) {
    pelm::StrokeChartOptions o;
    o.xParam = 0;       // stroke number: lines
    o.leftParam = 1;    // power
    o.leftAverage = true;
    o.rightParam = 12;  // pulse
    o.showRight = true;
    o.live = live;
    o.showCurrent = true;
    return o;
}

}  // namespace pelm::bench
