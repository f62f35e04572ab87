// The stroke data window while a training is rowed: every stroke is announced, and the
// window extends the newest training's series instead of building the chart again. Its
// chart must stay exactly what a window opened afresh on the same trainings shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <ostream>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "support/chart_fake_host.h"
#include "windows/charts/untStrokeData.h"

namespace pelm {
namespace {

using test::FakeRegistry;

// The stroke stored at index.
TVtgStrokeData StrokeAt(std::size_t index, float power) {
    // Value-initialised, so any field not set here is zero. n is one-based: index 2 gives stroke
    // 3, pulse 103, distance 15 and time 6.
    TVtgStrokeData s{};
    const auto n = static_cast<float>(index + 1);
    s.StrokeNumber = static_cast<std::uint16_t>(index + 1);
    s.Power = power;
    s.Pulse = 100 + n;
    s.Distance = 5.0f * n;
    s.Time = 2.0f * n;
    return s;
}

// The new stroke's index is the current size, so strokes stay numbered 1..n in the order they are
// added.
void AddStroke(TTraining& t, float power) { t.Strokes.push_back(StrokeAt(t.Strokes.size(), power)); }

TTraining Rowed(TColor color, const std::vector<float>& powers) {
    TTraining t;
    EmptyTraining(t);
    // Only a training with Active set is expected in the chart, so every training built here
    // starts checked.
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 2;
    t.Header.CurrentStroke = 1;
    for (float p : powers) AddStroke(t, p);
    return t;
}

// Both the live window and every fresh one come from this helper, so they share size, appearance
// and filling, and any chart difference can only come from how the window was kept up to date.
std::unique_ptr<TfrmStrokeData> OpenWindow(FakeRegistry& registry) {
    auto window = std::make_unique<TfrmStrokeData>(nullptr, registry);
    window->resize(800, 600);
    window->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    window->FillTrainings(true);
    return window;
}

// The checks run from coarse to fine, so a failure names the first differing part. The size
// ASSERTs stop before indexing past the shorter list.
void ExpectSameChart(const ChartModel& shown, const ChartModel& fresh) {
    EXPECT_EQ(shown.bottom, fresh.bottom);
    EXPECT_EQ(shown.left, fresh.left);
    EXPECT_EQ(shown.right, fresh.right);
    ASSERT_EQ(shown.series.size(), fresh.series.size());
    for (std::size_t k = 0; k < shown.series.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown.series[k].color, fresh.series[k].color);
        EXPECT_EQ(shown.series[k].verticalAxis, fresh.series[k].verticalAxis);
        ASSERT_EQ(shown.series[k].points.size(), fresh.series[k].points.size());
        EXPECT_EQ(shown.series[k].points, fresh.series[k].points);
        EXPECT_EQ(shown.series[k], fresh.series[k]);
    }
    EXPECT_EQ(shown, fresh);  // what the fields above leave out
}

using Change = std::function<void(FakeRegistry&, TfrmStrokeData&)>;

struct Step {
    const char* what;
    Change change;
    // Compared with the window's own report right after the click.
    bool extends;  // the window may keep its chart and extend the newest series
};

struct LiveCase {
    const char* name;
    std::vector<std::vector<float>> trainings;  // powers of each active training
    std::vector<Step> steps;
};

// gtest prints a failing parameter through this overload, so only the case name appears.
void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

TTraining& Nth(FakeRegistry& r, std::size_t i) { return r.trainings[i]; }

// The index and powers are captured by value, because the step runs later in the test body. The
// training is looked up again on each call.
Change Grow(std::size_t i, std::vector<float> powers) {
    return [i, powers](FakeRegistry& r, TfrmStrokeData&) {
        for (float p : powers) AddStroke(Nth(r, i), p);
    };
}

// The row window grows a live record ahead with numbered empty strokes kept as room, then
// fills them in as the strokes arrive, and trims what is left at the end of the session.
Change GrowAhead(std::size_t i, int count) {
    return [i, count](FakeRegistry& r, TfrmStrokeData&) {
        TTraining& t = Nth(r, i);
        // The count before growing becomes the held count, so the added room starts out unrowed.
        const int held = StrokeCount(t);
        SetStrokeCount(t, held + count);
        SetHeldStrokes(t, held);
    };
}

Change FillIn(std::size_t i, std::vector<float> powers) {
    return [i, powers](FakeRegistry& r, TfrmStrokeData&) {
        TTraining& t = Nth(r, i);
        // Filling starts one past the index StrokeCount reports. Each written stroke's index is
        // then passed to SetHeldStrokes, so a later FillIn starts after it.
        auto at = static_cast<std::size_t>(StrokeCount(t)) + 1;
        for (float p : powers) {
            // A fatal assertion here leaves only this lambda, not the test, if the room grown
            // ahead runs out.
            ASSERT_LT(at, t.Strokes.size());
            t.Strokes[at] = StrokeAt(at, p);
            SetHeldStrokes(t, static_cast<int>(at));
            ++at;
        }
    };
}

Change TrimUnrowed(std::size_t i) {
    return [i](FakeRegistry& r, TfrmStrokeData&) {
        TTraining& t = Nth(r, i);
        SetStrokeCount(t, StrokeCount(t));
    };
}

// Brace-initialised in the order Options declares its fields. The settings case applies it to turn
// averages and marks on at once.
const TfrmStrokeData::Options kMarked{0, true, 1, true, true, true, 12, true, true};

// Steps run in order and each one keeps the state the earlier steps left. Each step that only adds
// strokes to, fills in or trims the newest training expects an extension. Changes to the
// catalogue, colours, pens, an older training or the set of trainings expect a rebuild.
const LiveCase kCases[] = {
    {"OneTrainingGrowing",
     {{150, 160, 170}},
     {{"one stroke", Grow(0, {180}), true},
      {"a stroke past the axis top", Grow(0, {950}), true},
      {"a zero stroke, then two", Grow(0, {0, 200, 210}), true},
      {"again", Grow(0, {220}), true}}},
    {"TwoTrainingsTheNewestGrowing",
     {{150, 400, 170, 180}, {100, 110}},
     {{"one stroke", Grow(1, {120}), true},
      {"past the first's top", Grow(1, {990, 1000, 1010}), true},
      {"the older one grows", Grow(0, {190}), false},
      {"the newest again", Grow(1, {130}), true}}},
    {"SettingsChangedInBetween",
     {{150, 160, 170}, {100, 110, 120, 130, 140, 150, 160}},
     {{"averages and marks on (built at once), then a stroke",
       [](FakeRegistry& r, TfrmStrokeData& w) {
           // ApplyOptions rebuilds at once, so the click after this step sees only the added
           // stroke and may still extend.
           w.ApplyOptions(kMarked);
           Grow(1, {170})(r, w);
       },
       true},
      {"the power axis' catalogue range",
       [](FakeRegistry&, TfrmStrokeData&) {
           // The global catalogue is edited in place. The fresh window reads the same catalogue,
           // and SetUp rebuilds it before the next case.
           StrokeParameters[1].AxisMode = AxisModeManual;
           StrokeParameters[1].Max = 2000;
       },
       false},
      {"six strokes with averages", Grow(1, {180, 0, 200, 210, 220, 230}), true},
      {"inverse colour",
       [](FakeRegistry& r, TfrmStrokeData&) { r.inverseColor = true; }, false},
      {"one stroke inverted", Grow(1, {240}), true},
      {"another pen",
       [](FakeRegistry& r, TfrmStrokeData&) { Nth(r, 1).Header.Color = clGreen; }, false},
      {"the older one's pen",
       [](FakeRegistry& r, TfrmStrokeData&) { Nth(r, 0).Header.PenWidth = 3; }, false},
      {"one stroke after them", Grow(1, {250}), true}}},
    {"RowedIntoStrokesGrownAhead",
     {{150, 160, 170}, {100, 110}},
     {{"grown ahead", GrowAhead(1, 20), true},
      {"one stroke filled in", FillIn(1, {120}), true},
      {"past the first's top", FillIn(1, {990, 1000, 1010}), true},
      {"a zero stroke, then two", FillIn(1, {0, 200, 210}), true},
      {"the rest trimmed", TrimUnrowed(1), true}}},
    {"TrainingRemoved",
     {{150, 160, 170}, {100, 110}, {300, 310}},
     {{"the newest grows", Grow(2, {320}), true},
      {"the newest is closed",
       [](FakeRegistry& r, TfrmStrokeData&) { r.trainings.pop_back(); }, false},
      {"the one left newest grows", Grow(1, {120}), true},
      {"the first is closed",
       [](FakeRegistry& r, TfrmStrokeData&) { r.trainings.erase(r.trainings.begin()); }, false},
      {"the newest is unchecked",
       [](FakeRegistry& r, TfrmStrokeData&) { Nth(r, 0).Header.Active = 0; }, false}}},
};

class StrokeDataLiveTest : public ::testing::TestWithParam<LiveCase> {
protected:
    void SetUp() override {
        // The catalogues are rebuilt for every case because steps change them.
        BuildStrokeParameters();
        BuildTrainingParameters();
        // Room enough that adding strokes never moves a training record.
        registry.trainings.reserve(8);
    }
    FakeRegistry registry;
};

TEST_P(StrokeDataLiveTest, EveryAnnouncedChangeShowsWhatAFreshWindowShows) {
    // One colour per training, in order; the cases hold at most three trainings.
    const TColor colors[] = {clRed, clBlue, clFuchsia};
    std::size_t c = 0;
    for (const std::vector<float>& powers : GetParam().trainings) registry.trainings.push_back(Rowed(colors[c++], powers));
    std::unique_ptr<TfrmStrokeData> window = OpenWindow(registry);
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        // The change is made first and announced afterwards, as a row window would do.
        step.change(registry, *window);
        // What the main window's broadcast of a changed training does.
        window->clbTrainingsClick();
        EXPECT_EQ(window->LastChartExtended(), step.extends);
        // The fresh window takes the live window's options, so it differs only in having been
        // built from scratch.
        std::unique_ptr<TfrmStrokeData> fresh = OpenWindow(registry);
        fresh->ApplyOptions(window->CurrentOptions());
        ExpectSameChart(window->ChartData(), fresh->ChartData());
    }
}

// Test names come from each case's name, so those names must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(Announced, StrokeDataLiveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LiveCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pelm
