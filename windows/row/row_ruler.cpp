/*
 * Lays out the progress ruler for a positive target. It places the ticks, the inner labels and the
 * progress mark, and clamps progress to the target. A target of zero or below gives an empty
 * layout.
 */
#include "windows/row/row_ruler.h"

#include <cmath>

namespace pelm {

namespace {

// The system's rounding: halves to even.
int Round(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

RulerLayout RulerGeometry(int target, double progress, int width, bool targetReached) {
    RulerLayout r;
    if (target <= 0) return r;
    r.hasTarget = true;
    if (progress > target || targetReached) progress = target;
    // Target 25: step 2, 13 ticks, scale (width−7)/27. The first and last ticks get no label, so
    // the labels read 2 to 22.
    const int step = target >= 10 ? target / 10 : 1;
    const int ticks = target / step + 1;
    const double scale = (width - 7) / static_cast<double>(target + step);
    const double pitch = step * scale;
    for (int i = 1; i <= ticks; ++i) {
        const int x = 3 + Round(i * pitch);
        r.ticks.push_back(x);
        if (i >= 2 && i <= ticks - 1) r.labels.push_back({x, (i - 1) * step});
    }
    r.markLeft = 3 + Round(progress * scale + 0.1 * pitch);
    r.markRight = 3 + Round(progress * scale + pitch);
    return r;
}

}  // namespace pelm
