// The race window over the tests' small registry, on a clock the tests move by hand: its
// controls in each state, the clock and the data grid as the boats step, the split and
// distance rules, the views' layout, its settings, and pixels of the painted lanes.
#include "windows/charts/untRace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/inifile.h"
#include "support/accessible_toggle.h"
#include "support/chart_fake_host.h"
#include "support/dark_palette.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "support/window_input.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"

namespace pelm {
namespace {

using test::FakeRegistry;

class FakeClock : public RaceClock {
public:
    std::int64_t NowMs() const override { return now; }
    std::int64_t now = 5'000'000;
};

// A 500 m session: a stroke of 10 m every `seconds` seconds, power 200 + the stroke number.
TTraining FiveHundred(const char* title, int id, float seconds, TColor color) {
    TTraining t;
    EmptyTraining(t);
    t.Header.Title.set(title);
    t.Header.Active = 1;
    t.Header.Color = color;
    t.Header.PenWidth = 1;
    t.DocumentKey = id;
    SetStrokeCount(t, 50);
    for (int i = 1; i <= 50; ++i) {
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Time = seconds * static_cast<float>(i);
        s.Distance = 10.0f * static_cast<float>(i);
        s.Power = 200.0f + static_cast<float>(i);
    }
    t.Workout.Distance = 500;
    t.Workout.Time = seconds * 50;
    return t;
}

class RaceWindow : public testing::Test, protected test::ScratchSettings {
protected:
    void SetUp() override {
        BuildAllParameters();
        registry.trainings = {FiveHundred("Anna", 11, 2.0f, clRed), FiveHundred("Bert", 12, 2.5f, clLime)};
    }
    TfrmRace& Open(const std::string& ini = "") {
        window_ = std::make_unique<TfrmRace>(nullptr, registry, &clock);
        window_->resize(900, 640);
        window_->LoadSettings(ini, TWindowSizeMode{});
        window_->UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
        window_->FillTrainings(true);
        window_->show();
        QApplication::processEvents();
        return *window_;
    }
    // The race time moves on and the race timer ticks.
    void At(std::int64_t raceMs) {
        clock.now = started_ + raceMs;
        window_->TimerRaceTimer();
    }
    void Start() {
        started_ = clock.now;
        window_->btbStartClick();
    }
    QImage Course() {
        QApplication::processEvents();
        return window_->pbxCourse->grab().toImage();
    }
    std::string Cell(int col, int row) const { return window_->DataGrid().Cell(col, row); }

    FakeRegistry registry;
    FakeClock clock;
    std::int64_t started_ = 0;
    std::unique_ptr<TfrmRace> window_;
};

void ExpectControls(const TfrmRace& w, const std::string& tip, const std::string& status, bool reset, bool split,
                    bool clock) {
    EXPECT_EQ(w.btbStart->toolTip().toStdString(), tip);
    EXPECT_EQ(w.btbStart->statusTip().toStdString(), status);
    EXPECT_EQ(w.btbReset->isEnabled(), reset);
    EXPECT_EQ(w.udnSplit->isEnabled(), split);
    EXPECT_EQ(w.tmrClock->isActive(), clock);
    EXPECT_FALSE(w.edtDistance->isEnabled());
}

TEST_F(RaceWindow, ItsControlsCarryTheirCaptionsAndTheDefaults) {
    TfrmRace& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Race"));
    EXPECT_EQ(w.IniSection, "Race");
    EXPECT_FALSE(w.Chart->isVisible());
    EXPECT_EQ(w.lblTime->text(), QStringLiteral("-"));
    EXPECT_EQ(w.lblDistance->text(), QStringLiteral("&Distance"));
    EXPECT_EQ(w.lblSplit->text(), QStringLiteral("&Split"));
    EXPECT_EQ(w.cbxCourse->text(), QStringLiteral("&Course"));
    EXPECT_EQ(w.cbxZoom->text(), QStringLiteral("&Zoom"));
    EXPECT_EQ(w.udnSplit->minimum(), 50);
    EXPECT_EQ(w.udnSplit->maximum(), 10000);
    EXPECT_EQ(w.udnSplit->singleStep(), 50);
    EXPECT_EQ(w.edtDistance->text(), QStringLiteral("2000"));
    EXPECT_EQ(w.udnSplit->value(), 250);
    EXPECT_TRUE(w.cbxCourse->isChecked());
    EXPECT_TRUE(w.cbxZoom->isChecked());
    EXPECT_EQ(w.tmrClock->interval(), 100);
    // The grid: one column per visible stroke parameter after the captions.
    const std::vector<int> params = VisibleStrokeParams();
    ASSERT_EQ(w.DataGrid().ColCount(), static_cast<int>(params.size()) + 1);
    EXPECT_EQ(Cell(1, 0), GetStrokeParamCaption(params[0]));
    ExpectControls(w, "Start", "Start the race", false, true, false);
}

TEST_F(RaceWindow, StartPauseResumeAndResetWalkTheStatesWithTheClock) {
    TfrmRace& w = Open();
    Start();
    EXPECT_EQ(w.State(), RaceState::Running);
    // The largest summary distance is the race distance.
    EXPECT_EQ(w.edtDistance->text(), QStringLiteral("500"));
    ExpectControls(w, "Pause", "Pause the race", false, false, true);
    EXPECT_TRUE(w.TimerRace->isActive());
    At(2000);
    At(2100);
    w.tmrClockTimer();
    EXPECT_EQ(w.lblTime->text(), QStringLiteral("Time : 0:00:02.1"));
    w.UpdateInfo();
    EXPECT_EQ(w.lblInfo->text(), QStringLiteral("Time : 0:00:02.1"));
    // Anna reached stroke 1, Bert is still at the start: his row stays empty.
    EXPECT_EQ(w.CurrentDistance(0), 10);
    EXPECT_EQ(w.CurrentDistance(1), 0);
    // Column 1 holds the first visible stroke parameter.
    const int power = 1;
    const int param = VisibleStrokeParams().front();
    EXPECT_EQ(Cell(0, 1), "Anna");
    EXPECT_EQ(Cell(power, 1), FormatStrokeParam(registry.trainings[0].Strokes[1], param, registry.trainings[0].Ini));
    EXPECT_NE(Cell(power, 1), "");
    EXPECT_EQ(Cell(0, 2), "Bert");
    EXPECT_EQ(Cell(power, 2), "");

    clock.now = started_ + 3000;
    w.btbStartClick();
    EXPECT_EQ(w.State(), RaceState::Paused);
    ExpectControls(w, "Start", "Start the race", true, false, false);
    EXPECT_FALSE(w.TimerRace->isActive());
    // Ten seconds of pause: the clock goes on from where it stopped.
    clock.now += 10'000;
    started_ += 10'000;
    w.btbStartClick();
    w.tmrClockTimer();
    EXPECT_EQ(w.lblTime->text(), QStringLiteral("Time : 0:00:03.0"));
    ExpectControls(w, "Pause", "Pause the race", false, false, true);

    // Every boat home: paused, and only Reset leads back.
    At(200'000);
    EXPECT_EQ(w.State(), RaceState::Paused);
    EXPECT_EQ(w.CurrentDistance(0), 500);
    EXPECT_EQ(w.CurrentDistance(1), 500);
    EXPECT_EQ(w.Engine().FinishOrder(), (std::vector<int>{11, 12}));
    ExpectControls(w, "Start", "Start the race", true, false, false);
    w.btbResetClick();
    EXPECT_EQ(w.State(), RaceState::Ready);
    EXPECT_EQ(w.CurrentDistance(0), 0);
    EXPECT_EQ(Cell(power, 1), "");
    ExpectControls(w, "Start", "Start the race", false, true, false);
}

// A check mark changing in the ready state (the space key on the list's current item)
// and Start take the distance anew; a shorter race is run and drawn with a lowered split,
// while the user's split stays in its box for later races.
TEST_F(RaceWindow, AShortRaceLowersItsOwnSplitNeverTheUsersAndNeverBelowFifty) {
    struct Case {
        float summary;  // the sessions' distance; 0 none
        int split;
        const char* distance;
        int raced;
    };
    const Case cases[] = {
        {300, 500, "300", 300},
        {300, 300, "300", 300},
        {300, 250, "300", 250},
        {30, 100, "30", 50},
        // No summary distance: the saved distance stays.
        {0, 250, "2000", 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        for (TTraining& t : registry.trainings) t.Workout.Distance = c.summary;
        TfrmRace& w = Open();
        w.udnSplit->setValue(c.split);
        w.clbTrainings->setCurrentRow(0);
        QTest::keyClick(w.clbTrainings, Qt::Key_Space);
        EXPECT_EQ(w.clbTrainings->item(0)->checkState(), Qt::Unchecked);
        QTest::keyClick(w.clbTrainings, Qt::Key_Space);
        EXPECT_EQ(w.clbTrainings->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(w.edtDistance->text().toStdString(), c.distance);
        EXPECT_EQ(w.udnSplit->value(), c.split);
        EXPECT_EQ(w.Scene().split, c.raced);
        started_ = clock.now;
        test::WindowClick(w.btbStart, Qt::LeftButton, w.btbStart->rect().center());
        ASSERT_EQ(w.State(), RaceState::Running);
        EXPECT_EQ(w.Engine().Split(), c.raced);
        EXPECT_EQ(w.udnSplit->value(), c.split);
    }
}

TEST_F(RaceWindow, AfterAShortRaceALongOneRunsWithTheUsersSplitWhichIsTheOneSaved) {
    for (TTraining& t : registry.trainings) t.Workout.Distance = 200;
    TfrmRace& w = Open();
    const auto click = [&w](QWidget* button) { test::WindowClick(button, Qt::LeftButton, button->rect().center()); };
    click(w.btbStart);
    ASSERT_EQ(w.State(), RaceState::Running);
    EXPECT_EQ(w.edtDistance->text(), QStringLiteral("200"));
    EXPECT_EQ(w.Engine().Split(), 200);
    click(w.btbStart);
    click(w.btbReset);
    ASSERT_EQ(w.State(), RaceState::Ready);
    for (TTraining& t : registry.trainings) t.Workout.Distance = 2000;
    click(w.btbStart);
    ASSERT_EQ(w.State(), RaceState::Running);
    EXPECT_EQ(w.edtDistance->text(), QStringLiteral("2000"));
    EXPECT_EQ(w.Engine().Split(), 250);
    const std::string ini = Write("[Race]\n");
    w.SaveSettings(ini);
    EXPECT_EQ(IniFile(ini).readInteger("Race", "Split", 0), 250);
}

TEST_F(RaceWindow, OneViewIsAlwaysShownAndTheCourseTakesAThirdOfBoth) {
    TfrmRace& w = Open();
    const int chartHeight = w.pnlChart->height();
    EXPECT_EQ(w.pnlCourse->height(), (chartHeight - 8) / 3);
    EXPECT_EQ(w.pnlSplit->height(), 8);
    EXPECT_TRUE(w.pnlZoom->isVisible());
    w.cbxCourse->click();
    EXPECT_FALSE(w.cbxCourse->isChecked());
    EXPECT_FALSE(w.pnlCourse->isVisible());
    EXPECT_FALSE(w.pnlSplit->isVisible());
    EXPECT_EQ(w.pnlZoom->height(), chartHeight - 20);
    w.cbxZoom->click();
    EXPECT_TRUE(w.cbxCourse->isChecked());
    EXPECT_FALSE(w.cbxZoom->isChecked());
    EXPECT_TRUE(w.pnlCourse->isVisible());
    EXPECT_FALSE(w.pnlZoom->isVisible());
    EXPECT_EQ(w.pnlCourse->height(), chartHeight - 20);
}

// Each training has its row of the data grid in sight, at the default and a large font,
// on a light and a dark desktop.
TEST_F(RaceWindow, EveryTrainingsRowOfTheGridIsInSight) {
    struct Row {
        bool darkDesktop;
        int points;
    };
    for (const Row& r : {Row{false, 9}, Row{false, 12}, Row{true, 9}, Row{true, 12}}) {
        SCOPED_TRACE(std::string(r.darkDesktop ? "dark" : "light") + " desktop, " + std::to_string(r.points) + " pt");
        std::optional<test::DarkPalette> dark;
        if (r.darkDesktop) dark.emplace();
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(r.points);
        QApplication::setFont(font);
        TfrmRace& w = Open();
        w.UpdateAppearance(font, clWindowText, clBtnFace, clWindow);
        QApplication::processEvents();
        const QRect shown = w.sgdData->viewport()->rect();
        for (int row = 1; row <= 2; ++row) {
            const QRect cell = w.sgdData->visualRect(w.sgdData->model()->index(row, 1));
            EXPECT_TRUE(shown.contains(cell)) << "row " << row << " at " << cell.top() << " to " << cell.bottom()
                                              << ", the grid shows " << shown.top() << " to " << shown.bottom();
        }
        window_.reset();
        QApplication::setFont(before);
    }
}

// An accessibility tool toggles a view's box without clicking it: the views follow, and
// one is still always shown.
TEST_F(RaceWindow, AViewToggledByAnAccessibilityToolIsShownOrHidden) {
    TfrmRace& w = Open();
    struct Step {
        QCheckBox* TfrmRace::*box;
        bool course;
        bool zoom;
    };
    for (const Step& s : std::vector<Step>{{&TfrmRace::cbxCourse, false, true},
                                           {&TfrmRace::cbxZoom, true, false},
                                           {&TfrmRace::cbxZoom, true, true}}) {
        SCOPED_TRACE((w.*s.box)->text().toStdString());
        test::ToggleByAccessibility(w.*s.box);
        EXPECT_EQ(w.cbxCourse->isChecked(), s.course);
        EXPECT_EQ(w.cbxZoom->isChecked(), s.zoom);
        EXPECT_EQ(w.pnlCourse->isVisible(), s.course);
        EXPECT_EQ(w.pnlZoom->isVisible(), s.zoom);
        EXPECT_EQ(w.pnlSplit->isVisible(), s.course && s.zoom);
    }
}

TEST_F(RaceWindow, SettingsAreReadAndWrittenUnderRace) {
    TfrmRace& w = Open(Write("[Race]\nDistance=1000\nSplit=100\nCourse=0\nZoom=1\n"));
    EXPECT_EQ(w.edtDistance->text(), QStringLiteral("1000"));
    EXPECT_EQ(w.udnSplit->value(), 100);
    EXPECT_FALSE(w.cbxCourse->isChecked());
    EXPECT_TRUE(w.cbxZoom->isChecked());
    w.udnSplit->setValue(150);
    const std::string ini = Write("[Race]\nDistance=1000\n");
    w.SaveSettings(ini);
    IniFile file;
    ASSERT_TRUE(file.load(ini));
    EXPECT_EQ(file.readInteger("Race", "Distance", 0), 1000);
    EXPECT_EQ(file.readInteger("Race", "Split", 0), 150);
    EXPECT_FALSE(file.readBool("Race", "Course", true));
    EXPECT_TRUE(file.readBool("Race", "Zoom", false));
}

TEST_F(RaceWindow, AClosedTrainingTakesItsLaneAlongAndTheOthersKeepTheirs) {
    TfrmRace& w = Open();
    Start();
    At(4000);
    const int anna = w.Engine().Lane(11)->index;
    const int bert = w.Engine().Lane(12)->index;
    // The registry renumbers: Bert comes first, then Anna closes.
    std::swap(registry.trainings[0], registry.trainings[1]);
    w.FillTrainings(false);
    EXPECT_EQ(w.Engine().Lane(11)->index, anna);
    EXPECT_EQ(w.Engine().Lane(12)->index, bert);
    EXPECT_EQ(w.CurrentDistance(1), 10 * (anna));
    registry.trainings.pop_back();
    w.TrainingRemoved();
    EXPECT_EQ(w.Engine().Lane(11), nullptr);
    EXPECT_EQ(w.Engine().Lane(12)->index, bert);
    EXPECT_EQ(w.State(), RaceState::Running);
    EXPECT_EQ(w.DataGrid().RowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "Bert");
    // The last running boat's training closes: the race pauses where it is.
    registry.trainings.clear();
    registry.Add("Carl", false);
    registry.trainings[0].DocumentKey = 13;
    w.TrainingRemoved();
    EXPECT_EQ(w.State(), RaceState::Paused);
    EXPECT_TRUE(w.btbReset->isEnabled());
    EXPECT_FALSE(w.TimerRace->isActive());
}

// ---- Pixels of the lanes ------------------------------------------------------------------

bool IsBlue(QRgb c) { return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 255; }
bool IsBlack(QRgb c) { return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0; }

TEST_F(RaceWindow, TheCourseShowsBanksBoatsInTheirColoursAndDottedSplitLines) {
    TfrmRace& w = Open();
    Start();
    At(20'000);  // Anna at 100 m, Bert at 80 m
    w.btbStartClick();
    const QImage image = Course();
    const int W = image.width();
    const int H = image.height();
    const int D = 500;
    ASSERT_EQ(w.edtDistance->text().toInt(), D);
    const int S = 250;
    // The banks.
    EXPECT_EQ(image.pixel(W / 2, 5), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(2, H - 3), qRgb(0, 128, 0));
    // The boats: ellipses ending at their distance, in the middle of their lane.
    const int L = W / 8;
    const int h = (H - 40) / 2;
    struct Boat {
        int lane;
        int metres;
        QRgb colour;
    };
    for (const Boat& b : {Boat{1, 100, qRgb(255, 0, 0)}, Boat{2, 80, qRgb(0, 255, 0)}}) {
        const int xb = W / 6 + b.metres * (W - W / 6 - 10) / D;
        const int y = static_cast<int>(10 + b.lane * h - h / 2.0);
        EXPECT_EQ(image.pixel(xb - L / 2, y), b.colour) << "lane " << b.lane;
        // The water just ahead of the bow.
        EXPECT_TRUE(IsBlue(image.pixel(xb + 3, y))) << "lane " << b.lane;
    }
    // The split line at 250 m: two dotted columns, black and water by turns.
    const int xs = W / 6 + S * (W - W / 6 - 10) / D;
    for (int x : {xs, xs + 1}) {
        int black = 0, water = 0;
        for (int y = 12; y < H - 32; ++y) {
            if (y == 10 + h || y == 11 + h) continue;  // the lane separator
            const QRgb c = image.pixel(x, y);
            black += IsBlack(c) ? 1 : 0;
            water += IsBlue(c) ? 1 : 0;
        }
        EXPECT_GT(black, (H - 44) / 4) << x;
        EXPECT_GT(water, (H - 44) / 4) << x;
    }
    // Outside the split lines the water is plain.
    EXPECT_TRUE(IsBlue(image.pixel(xs + 20, 15)));
}

TEST_F(RaceWindow, TheZoomViewFollowsTheFieldWithLongerBoats) {
    TfrmRace& w = Open();
    w.udnSplit->setValue(100);
    Start();
    // Anna at 110 m, Bert at 90 m, neither just past a split line: the view is centred
    // on 100 m.
    At(22'500);
    w.btbStartClick();
    QApplication::processEvents();
    const QImage image = w.pbxZoom->grab().toImage();
    const int W = image.width();
    const int H = image.height();
    const int V = 125;  // a split and a quarter
    const int c = 100;
    const int Lz = std::max(30, W * 10 / V);
    const int h = (H - 40) / 2;
    struct Boat {
        int lane;
        int metres;
        QRgb colour;
    };
    for (const Boat& b : {Boat{1, 110, qRgb(255, 0, 0)}, Boat{2, 90, qRgb(0, 255, 0)}}) {
        const int xb = W * (b.metres + V / 2 - c) / V;
        const int y = static_cast<int>(10 + b.lane * h - h / 2.0);
        EXPECT_EQ(image.pixel(xb - Lz / 2, y), b.colour) << "lane " << b.lane;
    }
    // The split line at 100 m is in view.
    const int xs = W * (100 + V / 2 - c) / V;
    int black = 0;
    for (int y = 12; y < H - 32; ++y) black += IsBlack(image.pixel(xs, y)) ? 1 : 0;
    EXPECT_GT(black, 0);
}

// A boat's name beside it on the course, at a small and a large font, at the start (no
// room behind the stern) and half-way (room), and in the zoom view beside its split time:
// what the name adds to the picture lies clear of the boat and its split time, is at least
// as wide as the name, and its text reads on its box.
TEST(RacePaint, ABoatsNameShowsWholeBesideTheBoatAndReadsOnItsBox) {
    struct Row {
        int points;
        int metres;
        double split;  // the split time shown on the boat, 0 for none
        bool zoom;     // the zoom view, whose short boats carry a split time longer than themselves
    };
    const Row rows[] = {{9, 0, 0, false},    {12, 0, 0, false},   {9, 1000, 0, false},
                        {12, 1000, 0, false}, {9, 1000, 49.0, true}, {12, 1000, 49.0, true}};
    const QSize size(700, 160);
    const QString name = QStringLiteral("First session");
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.points) + " pt at " + std::to_string(r.metres) + " m, split " +
                     std::to_string(r.split));
        RaceScene scene;
        scene.distance = 2000;
        scene.split = 500;
        scene.font = QApplication::font();
        scene.font.setPointSize(r.points);
        scene.boats.push_back({name.toStdString(), clRed, r.metres, r.split});
        const auto paint = [&](const RaceScene& s) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (r.zoom)
                PaintRaceZoom(painter, size, s);
            else
                PaintRaceCourse(painter, size, s);
            painter.end();
            return image;
        };
        const QImage named = paint(scene);
        RaceScene unnamed = scene;
        unnamed.boats[0].caption.clear();
        const QImage bare = paint(unnamed);
        // What the name adds.
        QRect added;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (named.pixel(x, y) != bare.pixel(x, y)) added |= QRect(x, y, 1, 1);
        ASSERT_FALSE(added.isEmpty());
        const int bow = CourseX(r.metres, size.width(), scene.distance);
        const int stern = bow - size.width() / 8;
        EXPECT_TRUE(r.zoom || added.right() < stern || added.left() > bow)
            << "the name from " << added.left() << " to " << added.right() << ", the boat from " << stern << " to "
            << bow;
        // The name alone, written where nothing covers it: as wide as its ink.
        QImage alone(size, QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            QPainter painter(&alone);
            painter.setFont(scene.font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(10, size.height() / 2), name);
        }
        QRect ink;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (alone.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
        EXPECT_GE(added.width(), ink.width());
        if (r.metres > 0 && !r.zoom) {
            EXPECT_LT(added.right(), stern) << "with room, behind the stern";
        }
        if (r.split > 0) {
            // The split time's box, wider than the boat: the name ends before it.
            RaceScene timeless = unnamed;
            timeless.boats[0].split = 0;
            const QImage plain = paint(timeless);
            QRect time;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (bare.pixel(x, y) != plain.pixel(x, y)) time |= QRect(x, y, 1, 1);
            ASSERT_FALSE(time.isEmpty());
            EXPECT_LT(added.right(), time.left()) << "the name runs under its split time";
        }
        // The box is the colour most of the added pixels have; the text's darkest or
        // lightest pixel reads on it.
        std::map<QRgb, int> counts;
        for (int y = added.top(); y <= added.bottom(); ++y)
            for (int x = added.left(); x <= added.right(); ++x) ++counts[named.pixel(x, y)];
        const QColor box = QColor::fromRgb(
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
        double best = 1.0;
        for (const auto& [rgb, n] : counts) best = std::max(best, ContrastRatio(QColor::fromRgb(rgb), box));
        EXPECT_GE(best, kReadableContrast) << "on " << box.name().toStdString();
    }
}

TEST(RacePaint, ALongRaceWithShortSplitsLeavesOutTheLinesItHasNoRoomFor) {
    RaceScene scene;
    scene.distance = 100'000;
    scene.split = 50;
    scene.font = QApplication::font();
    scene.boats.push_back({"Anna", clRed, 0, 0});
    QImage image(700, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintRaceCourse(painter, image.size(), scene);
    }
    const int x0 = CourseX(0, 700, scene.distance);
    const int xD = CourseX(scene.distance, 700, scene.distance);
    int dotted = 0;
    for (int x = x0 + 2; x < xD - 2; ++x) {
        bool black = false;
        for (int y = 12; y < 200 - 32 && !black; ++y) black = IsBlack(image.pixel(x, y));
        dotted += black ? 1 : 0;
    }
    // 1,999 split lines would blacken every column; two of every four at most are drawn.
    EXPECT_GT(dotted, 0);
    EXPECT_LE(dotted, (xD - x0) / 2 + 2);
}

// The list's items: the caption from x 18 up to the pen sample in the item's last 34
// pixels. A name shows whole where the window has room ("Wednesday 2000 m" lost its "m"
// in a list of about 165 pixels); one that cannot fit ends in an ellipsis and its tooltip
// gives it whole.
TEST_F(RaceWindow, ATrainingsNameShowsWholeOrEndsInAnEllipsisWithTheWholeNameAsTooltip) {
    constexpr int kCaptionLeft = 18;
    constexpr int kPenSampleRoom = 34;
    const std::string longName(160, 'W');
    for (int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont font(points);
        registry.trainings = {FiveHundred("Wednesday 2000 m", 11, 2.0f, clRed), FiveHundred("Friday", 12, 2.5f, clLime),
                              FiveHundred(longName.c_str(), 13, 3.0f, clBlue)};
        TfrmRace& w = Open();
        QApplication::processEvents();
        QListWidget* list = w.clbTrainings;
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->count(); ++row) {
            std::string caption;
            w.GetTrainingCaption(row, caption);
            const QString text = QString::fromStdString(caption);
            const QRect item = list->visualItemRect(list->item(row));
            const bool fits = metrics.horizontalAdvance(text) <= item.width() - kCaptionLeft - kPenSampleRoom;
            SCOPED_TRACE(caption.substr(0, 20));
            // Only the name no window this wide can hold is cut.
            EXPECT_EQ(fits, caption.find(longName) == std::string::npos);
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, item.center(), list->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(list->viewport(), &help);
            EXPECT_EQ(QToolTip::text(), fits ? QString() : text);
            QToolTip::hideText();
        }
        // The side is wider than the name that was cut, with the list's frame and margins.
        EXPECT_GE(w.pnlTrainings->width(), metrics.horizontalAdvance(QStringLiteral("Wednesday 2000 m")) +
                                               kCaptionLeft + kPenSampleRoom);
        window_.reset();
    }
}

}  // namespace
}  // namespace pelm
