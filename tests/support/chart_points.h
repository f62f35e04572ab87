#pragma once
// The x and the y values of a chart series' points, in their order.
#include <vector>

#include "core/chartmodel.h"

namespace pelm::test {

inline std::vector<double> Xs(const ChartSeries& s) {
    std::vector<double> xs;
    for (const ChartPoint& p : s.points) xs.push_back(p.x);
    return xs;
}

inline std::vector<double> Ys(const ChartSeries& s) {
    std::vector<double> ys;
    for (const ChartPoint& p : s.points) ys.push_back(p.y);
    return ys;
}

}  // namespace pelm::test
