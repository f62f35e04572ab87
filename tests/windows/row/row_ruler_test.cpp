// The status bar's progress ruler, its positions worked out by hand from the layout rules.
#include <gtest/gtest.h>

#include <vector>

#include "windows/row/row_ruler.h"

namespace pelm {
namespace {

// A target of zero or below gives a layout with hasTarget false and no ticks, whatever the
// progress and width. The last value is the most negative int plus one.
TEST(RowRuler, LimitsOfZeroOrBelowDrawNoRuler) {
    for (int target : {0, -1, -10, -2147483647}) {
        SCOPED_TRACE(target);
        const RulerLayout r = RulerGeometry(target, 3.0, 300);
        EXPECT_FALSE(r.hasTarget);
        EXPECT_TRUE(r.ticks.empty());
    }
}

// Each row fixes the tick positions, label values and mark edges for one target. The mark's right
// edge sits at the progress on the scale. Progress 2 of 5 ends at 53, the third tick. Progress 250
// of 1000 ends at 103 + 250 = 353. With reached set, or with progress past the target, the mark
// ends at the last tick.
TEST(RowRuler, TicksLabelsAndMarkFollowTheTarget) {
    struct Row {
        int target;
        double progress;
        int width;
        bool reached;
        std::vector<int> ticks;
        std::vector<int> labelValues;
        int markLeft, markRight;
    };
    const std::vector<Row> rows = {
        {5, 2.0, 107, false, {20, 36, 53, 70, 86, 103}, {1, 2, 3, 4}, 38, 53},
        {5, 3.0, 107, true, {20, 36, 53, 70, 86, 103}, {1, 2, 3, 4}, 88, 103},
        {10, 12.0, 117, false, {13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}, 104, 113},
        {1000, 250.0, 1107, false, {103, 203, 303, 403, 503, 603, 703, 803, 903, 1003, 1103},
         {100, 200, 300, 400, 500, 600, 700, 800, 900}, 263, 353},
        // 0.25 x 2 + 2 = 2.5 exactly: halves go to the even neighbour.
        {1, 0.25, 11, false, {5, 7}, {}, 4, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        const RulerLayout g = RulerGeometry(r.target, r.progress, r.width, r.reached);
        ASSERT_TRUE(g.hasTarget);
        EXPECT_EQ(g.ticks, r.ticks);
        std::vector<int> values;
        // Labels sit only on the inner ticks: label i is on tick i + 1. So target 5 has six ticks
        // but four labels, and target 1 has none.
        for (std::size_t i = 0; i < g.labels.size(); ++i) {
            values.push_back(g.labels[i].value);
            EXPECT_EQ(g.labels[i].x, g.ticks[i + 1]);
        }
        EXPECT_EQ(values, r.labelValues);
        EXPECT_EQ(g.markLeft, r.markLeft);
        EXPECT_EQ(g.markRight, r.markRight);
    }
}

}  // namespace
}  // namespace pelm
