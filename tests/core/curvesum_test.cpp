#include "core/curvesum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pelm {
namespace {

using Samples = std::vector<std::uint16_t>;

TVtgForceCurve CurveOf(const std::function<int(int)>& sample) {
    TVtgForceCurve curve{};
    curve.HasData = 1;
    for (int k = 0; k < CurveSampleCount; ++k) curve.Samples[k] = static_cast<std::uint16_t>(sample(k));
    return curve;
}

// Shapes that reach every branch of the fast versions: zero runs of any length at the
// end (or none, so positions past the end count), one-sample steps, plateaus that need
// the left neighbour's new value (at the start, in the middle, up to the last samples),
// neighbours equal at 0, and the largest samples.
struct Shape {
    const char* what;
    TVtgForceCurve curve;
};

std::vector<Shape> Shapes() {
    return {
        {"drive then zeros", CurveOf([](int k) { return k < 60 ? (k < 30 ? 20 * k : 20 * (60 - k)) : 0; })},
        {"flat top", CurveOf([](int k) { return k >= 25 && k < 32 ? 560 : (k < 50 ? 19 * k : 0); })},
        {"plateau from sample 0", CurveOf([](int k) { return k < 4 ? 300 : (k < 40 ? 301 + k : 0); })},
        {"plateau into the last samples", CurveOf([](int k) { return k < 70 ? 7 * k : 777; })},
        {"steps everywhere", CurveOf([](int k) { return 10 * (k / 2) + 1; })},
        {"zeros inside, one sample left at the end", CurveOf([](int k) { return k == 79 ? 5 : (k % 7 < 3 ? 0 : k); })},
        {"largest samples", CurveOf([](int) { return 65535; })},
        {"rising to the last sample", CurveOf([](int k) { return 800 * k + 3; })},
        {"all zero", CurveOf([](int) { return 0; })},
        {"one sample", CurveOf([](int k) { return k == 0 ? 9 : 0; })},
        {"drive of 8 samples", CurveOf([](int k) { return k < 8 ? 100 + 3 * k : 0; })},
        {"drive of 64 samples", CurveOf([](int k) { return k < 64 ? 40 * k + 1 : 0; })},
        {"drive up to the next to last sample", CurveOf([](int k) { return k < 79 ? 1000 - k : 0; })},
        {"small noise with many equal neighbours",
         CurveOf([](int k) { return static_cast<int>((k * 2654435761u) >> 30) + (k > 70 ? 0 : 1); })},
    };
}

// Factors around 1 as measured lengths give them, the widths where the AVX2 version
// changes its look-up (1.9), whole factors that put positions exactly past the end, and
// the edges of the usual case (0 and positions just below 1e9), and factors that end a
// drive of 8 or 64 samples exactly on, just past or just before a block of eight
// positions or the last sample (64 / 0.8 = 80, 64 / (64 / 81) = 81, 8 / 0.5 = 16, 8 / (8 / 9) = 9).
const double kFactors[] = {0.0,  1e-9,      0.25, 0.5,  0.75,      131.3f / 140.7f,
                           1.0,  1.0000001, 1.14, 1.25, 1.5,       1.8999999,
                           1.9,  1.9000001, 1.99, 2.0,  2.4,       2.5,
                           3.0,  79.0,      80.0, 1e6,  12658227.0,
                           0.8,  64.0 / 81, 0.79, 0.9,  0.8125,    8.0 / 9};

// Sums that are neither 0 nor whole, so every addition rounds as in the session average.
void StartSum(CurveSum& sum) {
    for (int k = 0; k < CurveSampleCount; ++k) sum[k] = 1000.3f * static_cast<float>(k) + 16777215.0f * (k % 3 == 0);
}

struct Version {
    const char* name;
    bool available;
    void (*add)(const TVtgForceCurve&, double, CurveSum&);
};

const Version kVersions[] = {
    {"SSE2", HasSse2CurveSum(), AddUsualCurveSse2},
    {"AVX2", HasAvx2CurveSum(), AddUsualCurveAvx2},
    {"AVX-512", HasAvx512CurveSum(), AddUsualCurveAvx512},
    {"chosen", true, AddResampledCurve},
};

TEST(CurveSum, FastVersionsAddExactlyWhatTheRulesGive) {
    const auto& versions = kVersions;
    for (const Shape& shape : Shapes()) {
        for (const double factor : kFactors) {
            ASSERT_TRUE(IsUsualCurveFactor(factor)) << factor;
            CurveSum expected;
            StartSum(expected);
            AddCurveByRules(shape.curve, factor, expected);
            for (const Version& version : versions) {
                if (!version.available) continue;
                SCOPED_TRACE(std::string(shape.what) + ", " + version.name + ", factor " +
                             std::to_string(factor));
                CurveSum sum;
                StartSum(sum);
                version.add(shape.curve, factor, sum);
                for (int k = 0; k < CurveSampleCount; ++k)
                    ASSERT_EQ(std::memcmp(&sum[k], &expected[k], sizeof(float)), 0)
                        << "sample " << k << ": " << sum[k] << " instead of " << expected[k];
            }
        }
    }
}

// Sums that start at 0 show each value as it is. Each factor puts one value of this curve
// within a rounding step of halfway between two Singles: a product and sum rounded once
// (a fused multiply-add) instead of one after the other gives the other Single there.
TEST(CurveSum, ValuesNextToAHalfwayPointRoundAsTheRules) {
    const TVtgForceCurve spread =
        CurveOf([](int k) { return 100 + static_cast<int>(((k * 2654435761u) >> 21) % 3000); });
    const double factors[] = {0x1.ac7bae7ad443cp+0, 0x1.5630d2f980c7dp+0, 0x1.3bce39532757cp+0};
    for (const double factor : factors) {
        CurveSum expected = {};
        AddCurveByRules(spread, factor, expected);
        for (const Version& version : kVersions) {
            if (!version.available) continue;
            SCOPED_TRACE(std::string(version.name) + ", factor " + std::to_string(factor));
            CurveSum sum = {};
            version.add(spread, factor, sum);
            for (int k = 0; k < CurveSampleCount; ++k)
                ASSERT_EQ(std::memcmp(&sum[k], &expected[k], sizeof(float)), 0)
                    << "sample " << k << ": " << sum[k] << " instead of " << expected[k];
        }
    }
}

TEST(CurveSum, OtherFactorsFollowTheRules) {
    const double outside[] = {-0.5, -1e-300, 12658228.0, 1e300};
    for (const double factor : outside) {
        SCOPED_TRACE(factor);
        EXPECT_FALSE(IsUsualCurveFactor(factor));
        const TVtgForceCurve curve = Shapes()[1].curve;
        CurveSum expected, sum;
        StartSum(expected);
        StartSum(sum);
        AddCurveByRules(curve, factor, expected);
        AddResampledCurve(curve, factor, sum);
        EXPECT_EQ(std::memcmp(sum, expected, sizeof sum), 0);
    }
}

// A session's curves in one call: every shape with every factor, usual or not, in an
// order that changes version from curve to curve.
TEST(CurveSum, ManyCurvesInOneCallAddWhatTheRulesGiveOneByOne) {
    const std::vector<Shape> shapes = Shapes();
    std::vector<double> factors(std::begin(kFactors), std::end(kFactors));
    for (const double other : {-0.5, 12658228.0, 1e300, std::nan(""), -0.0}) factors.push_back(other);
    std::vector<CurveToSum> items;
    for (std::size_t f = 0; f < factors.size(); ++f) {
        for (std::size_t k = 0; k < shapes.size(); ++k)
            items.push_back({&shapes[(k + f) % shapes.size()].curve, factors[(f * 7 + k) % factors.size()]});
    }
    CurveSum expected = {}, sum = {};
    for (const CurveToSum& item : items) AddCurveByRules(*item.curve, item.factor, expected);
    AddResampledCurves(items, sum);
    for (int k = 0; k < CurveSampleCount; ++k)
        EXPECT_EQ(std::memcmp(&sum[k], &expected[k], sizeof(float)), 0)
            << "sample " << k << ": " << sum[k] << " instead of " << expected[k];
}

}  // namespace
}  // namespace pelm
