/*
 * Runs a race between the registry's active trainings, drawn as boats on a course view and a zoom
 * view. Each view is a RacePaintBox that builds a RaceScene from TfrmRace::Scene on every paint,
 * using the registry and the RaceEngine `engine_`. Lanes are keyed by each training's DocumentKey.
 * Two timers drive the race: `tmrClock` refreshes the clock label every 100 ms while the race
 * runs, and the single-shot `TimerRace` fires when the engine's next step is due; it then
 * advances, repaints and refills the grid, and ScheduleNextStep arms it again. The engine's state
 * decides which controls are enabled. The distance is never typed in: it comes from the longest
 * active training or a default, and the split is clamped against it.
 */
#include "windows/charts/untRace.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "windows/charts/chart_host.h"

namespace pelm {

namespace {

constexpr int kChartBorder = 10;  // around the views in the chart panel
constexpr int kViewGap = 8;       // between the course and the zoom view
// Used only when no active training has a positive distance and the distance edit is still empty.
constexpr int kDefaultDistance = 2000;
// The split spin's starting value, and the default when no split is stored.
constexpr int kDefaultSplit = 250;

// "Caption|long hint": the part before the bar is the tooltip, the rest the status tip.
void SetHint(QWidget* widget, const char* hint) {
    // "Reset|Reset the race" gives the tooltip "Reset" and the status tip "Reset the race"; text
    // with no bar is used whole for both.
    const QString text = QString::fromUtf8(hint);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? text : text.left(bar));
    widget->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

QFrame* ViewPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // With the one-pixel layout margin set in BuildControls, this frame line stays visible around
    // the paint box.
    panel->setLineWidth(1);
    SetWidgetColor(panel, clBlue);
    return panel;
}

}  // namespace

// ---- Paint boxes ----------------------------------------------------------------------

RacePaintBox::RacePaintBox(TfrmRace* window, bool zoom, QWidget* parent)
    : QWidget(parent), window_(window), zoom_(zoom) {
    // Qt skips erasing the background first, so each paint has to cover the whole box itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RacePaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTo(painter);
}

void RacePaintBox::PaintTo(QPainter& painter) {
    // The scene is built afresh on each paint; each box lends it its own `texts_`, so the course
    // and zoom views never share them.
    RaceScene scene = window_->Scene();
    scene.texts = &texts_;
    if (zoom_)
        PaintRaceZoom(painter, size(), scene);
    else
        PaintRaceCourse(painter, size(), scene);
}

// ---- The window -----------------------------------------------------------------------

TfrmRace::TfrmRace(TMDIMain* owner, IChartHost& host, const RaceClock* clock, QWidget* parent)
    : TfrmChart(owner, &host, parent),
      ownClock_(clock == nullptr ? std::make_unique<SteadyRaceClock>() : nullptr),
      engine_(clock != nullptr ? *clock : static_cast<const RaceClock&>(*ownClock_), *this) {
    setWindowTitle(QStringLiteral("Race"));
    IniSection = "Race";
    // The race draws only on its two paint boxes, so the ordinary chart stays hidden.
    Chart->setVisible(false);
    // Each session has its row of the grid in sight, whatever the font makes a row's height.
    fitDataRows_ = true;
    // The order matters: the controls and timers must exist before SetDefaultDistance and
    // UpdateControls use them, and edtSplitChange clamps the split against the distance just set.
    BuildControls();
    SetupDataColumns();
    SetDefaultDistance();
    UpdateControls();
    edtSplitChange();
}

TfrmRace::~TfrmRace() {
    // The timers go before the engine they would call.
    TimerRace->stop();
    tmrClock->stop();
}

void TfrmRace::BuildControls() {
    // The three panels are children of the chart panel with no layout; LayoutViews places them by
    // hand, and `pnlSplit` is only the gap between the two views.
    pnlCourse = ViewPanel(pnlChart);
    pbxCourse = new RacePaintBox(this, false, pnlCourse);
    pnlSplit = new QWidget(pnlChart);
    pnlZoom = ViewPanel(pnlChart);
    pbxZoom = new RacePaintBox(this, true, pnlZoom);
    for (QFrame* panel : {pnlCourse, pnlZoom}) {
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(1, 1, 1, 1);
        l->addWidget(panel == pnlCourse ? pbxCourse : pbxZoom);
    }

    // The clock under the buttons: the side panel is too narrow for both on one line.
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(4, 4, 4, 0);
    btbStart = new QToolButton(pnlTraining2);
    btbStart->setIconSize(QSize(16, 16));
    btbReset = new QToolButton(pnlTraining2);
    btbReset->setIcon(ActionIcon(QStringLiteral("pelm-vcr-stop")));
    SetHint(btbReset, "Reset|Reset the race");
    lblTime = new QLabel(QStringLiteral("-"), pnlTraining2);
    buttons->addWidget(btbStart);
    buttons->addWidget(btbReset);
    buttons->addStretch(1);
    static_cast<QVBoxLayout*>(pnlTraining2->layout())->addLayout(buttons);
    auto* clock = new QHBoxLayout();
    clock->setContentsMargins(4, 0, 4, 0);
    clock->addWidget(lblTime, 1);
    static_cast<QVBoxLayout*>(pnlTraining2->layout())->addLayout(clock);
    connect(btbStart, &QToolButton::clicked, this, [this] { btbStartClick(); });
    connect(btbReset, &QToolButton::clicked, this, [this] { btbResetClick(); });

    // A caption column and an edit column (the side panel is too narrow for four columns
    // of readable width), then the two views' check boxes side by side.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setColumnStretch(1, 1);
    lblDistance = new QLabel(QStringLiteral("&Distance"), pnlTraining4);
    edtDistance = new QLineEdit(pnlTraining4);
    // Disabled from the start; UpdateControls keeps it disabled in every state.
    edtDistance->setEnabled(false);
    edtDistance->setToolTip(QStringLiteral("Race distance (m)"));
    lblDistance->setBuddy(edtDistance);
    lblSplit = new QLabel(QStringLiteral("&Split"), pnlTraining4);
    udnSplit = new QSpinBox(pnlTraining4);
    // The range and step come from the engine, so the spin never offers a split the engine
    // rejects.
    udnSplit->setRange(RaceEngine::kMinSplit, RaceEngine::kMaxSplit);
    udnSplit->setSingleStep(RaceEngine::kSplitStep);
    udnSplit->setValue(kDefaultSplit);
    udnSplit->setToolTip(QStringLiteral("Split distance (m)"));
    lblSplit->setBuddy(udnSplit);
    cbxCourse = new QCheckBox(QStringLiteral("&Course"), pnlTraining4);
    cbxCourse->setChecked(true);
    cbxZoom = new QCheckBox(QStringLiteral("&Zoom"), pnlTraining4);
    cbxZoom->setChecked(true);
    grid->addWidget(lblDistance, 0, 0);
    grid->addWidget(edtDistance, 0, 1);
    grid->addWidget(lblSplit, 1, 0);
    grid->addWidget(udnSplit, 1, 1);
    auto* views = new QHBoxLayout();
    views->addWidget(cbxCourse);
    views->addWidget(cbxZoom);
    grid->addLayout(views, 2, 0, 1, 2);
    static_cast<QVBoxLayout*>(pnlTraining4->layout())->addLayout(grid);
    connect(udnSplit, &QSpinBox::valueChanged, this, [this] { edtSplitChange(); });
    // On the check, not the click: a key, a click or an accessibility tool may change a view.
    connect(cbxCourse, &QCheckBox::toggled, this, [this] { cbxCourseClick(); });
    connect(cbxZoom, &QCheckBox::toggled, this, [this] { cbxZoomClick(); });

    tmrClock = new QTimer(this);
    // Refreshes only the clock label; UpdateControls starts it while the race runs and stops it
    // otherwise.
    tmrClock->setInterval(100);
    connect(tmrClock, &QTimer::timeout, this, [this] { tmrClockTimer(); });
    TimerRace = new QTimer(this);
    // A single-shot, precise timer: each step is armed anew by ScheduleNextStep for exactly the
    // time the engine asks for.
    TimerRace->setSingleShot(true);
    TimerRace->setTimerType(Qt::PreciseTimer);
    connect(TimerRace, &QTimer::timeout, this, [this] { TimerRaceTimer(); });
}

void TfrmRace::SetupDataColumns() {
    const std::vector<int> params = VisibleStrokeParams();
    DataModel()->updateGrid([&params](TextGrid& grid) {
        // Column 0 holds the captions, so 6 visible parameters give 7 columns. At least two rows
        // are kept, the heading row 0 and one data row.
        grid.SetSize(static_cast<int>(params.size()) + 1, std::max(grid.RowCount(), 2));
        for (std::size_t c = 0; c < params.size(); ++c)
            grid.SetCell(static_cast<int>(c) + 1, 0, GetStrokeParamCaption(params[c]));
    });
}

// ---- The sessions, by document id -------------------------------------------------------

std::vector<int> TfrmRace::SessionIds() const {
    // Lists the DocumentKey of every registry entry, active or not.
    std::vector<int> ids;
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        if (const TTraining* t = Host()->TrainingRef(i)) ids.push_back(t->DocumentKey);
    }
    return ids;
}

const TTraining* TfrmRace::Session(int id) const {
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = Host()->TrainingRef(i);
        if (t != nullptr && t->DocumentKey == id) return t;
    }
    return nullptr;
}

int TfrmRace::CurrentDistance(int index) const {
    const TTraining* t = Host()->TrainingRef(index);
    // Gives 0 when the registry has no training at that index.
    return t != nullptr ? engine_.CurrentDistance(t->DocumentKey) : 0;
}

// ---- Controls -----------------------------------------------------------------------------

int TfrmRace::DistanceSetting() const {
    bool ok = false;
    // " 2000 " reads as 2000; text that is not a number, or a negative number, reads as 0.
    const int distance = edtDistance->text().trimmed().toInt(&ok);
    return ok ? std::max(0, distance) : 0;
}

int TfrmRace::SplitSetting() const { return udnSplit->value(); }

// Only the race's split is clamped here; the spin keeps the user's value, which is what
// SaveSettings stores.
int TfrmRace::RaceSplit() const { return RaceEngine::ClampSplit(SplitSetting(), DistanceSetting()); }

void TfrmRace::SetDefaultDistance() {
    // Acts only while Ready; once a race has started, its distance stays as it is.
    if (engine_.State() != RaceState::Ready) return;
    double largest = 0;
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = Host()->TrainingRef(i);
        // Takes the largest distance among the active trainings' shown workouts.
        if (t != nullptr && t->Header.Active != 0) largest = std::max<double>(largest, ShownWorkout(*t).Distance);
    }
    if (largest > 0 && std::isfinite(largest))
        edtDistance->setText(QString::number(static_cast<long long>(std::min(largest, 1e9))));
    else if (edtDistance->text().isEmpty())
        edtDistance->setText(QString::number(kDefaultDistance));
}

void TfrmRace::UpdateControls() {
    const RaceState state = engine_.State();
    edtDistance->setEnabled(false);
    udnSplit->setEnabled(state == RaceState::Ready);
    if (state == RaceState::Running) {
        // Started only when it is not already running, so repeated calls do not restart the tick.
        if (!tmrClock->isActive()) tmrClock->start();
    } else {
        tmrClock->stop();
    }
    // Reset is available only while paused; the start button shows pause while running and play
    // otherwise.
    btbReset->setEnabled(state == RaceState::Paused);
    if (state == RaceState::Running) {
        btbStart->setIcon(ActionIcon(QStringLiteral("pelm-vcr-pause")));
        SetHint(btbStart, "Pause|Pause the race");
    } else {
        btbStart->setIcon(ActionIcon(QStringLiteral("pelm-vcr-play")));
        SetHint(btbStart, "Start|Start the race");
    }
    ScheduleNextStep();
}

void TfrmRace::ScheduleNextStep() {
    const std::int64_t ms = engine_.MsUntilNextStep();
    // A negative wait means the engine has no step pending, so the step timer is stopped.
    if (ms < 0) {
        TimerRace->stop();
        return;
    }
    // The wait is capped at one day so that it fits the timer's int milliseconds.
    TimerRace->start(static_cast<int>(std::min<std::int64_t>(ms, 24 * 3600 * 1000)));
}

void TfrmRace::edtSplitChange() {
    const int split = RaceEngine::ClampSplit(udnSplit->value(), DistanceSetting());
    if (split != udnSplit->value()) {
        // Writing the clamped value back runs with signals blocked, so this handler does not call
        // itself again.
        const QSignalBlocker block(udnSplit);
        udnSplit->setValue(split);
    }
    RepaintRace();
}

void TfrmRace::cbxCourseClick() {
    // One view is always shown.
    if (!cbxCourse->isChecked()) {
        const QSignalBlocker block(cbxZoom);  // laid out once, here
        cbxZoom->setChecked(true);
    }
    LayoutViews();
    RepaintRace();
}

void TfrmRace::cbxZoomClick() {
    // The same rule as for the course: turning off the zoom view turns the course back on, with
    // its signal blocked.
    if (!cbxZoom->isChecked()) {
        const QSignalBlocker block(cbxCourse);
        cbxCourse->setChecked(true);
    }
    LayoutViews();
    RepaintRace();
}

bool TfrmRace::eventFilter(QObject* watched, QEvent* event) {
    const bool result = TfrmChart::eventFilter(watched, event);
    // Resizes that arrive before BuildControls has made the view panels are passed over.
    if (watched == pnlChart && event->type() == QEvent::Resize && pnlCourse != nullptr) LayoutViews();
    return result;
}

void TfrmRace::LayoutViews() {
    const QRect area = pnlChart->rect().adjusted(kChartBorder, kChartBorder, -kChartBorder, -kChartBorder);
    const bool course = cbxCourse->isChecked();
    const bool zoom = cbxZoom->isChecked();
    pnlCourse->setVisible(course);
    pnlSplit->setVisible(course && zoom);
    pnlZoom->setVisible(zoom);
    if (course && zoom) {
        // The course view gets a third of the panel height, less the gap. A panel 620 high gives a
        // course 204 high at top 10, the gap from 214 to 222, and a zoom view 388 high from 222
        // down to 609.
        const int courseHeight = (pnlChart->height() - kViewGap) / 3;
        pnlCourse->setGeometry(area.left(), area.top(), area.width(), courseHeight);
        pnlSplit->setGeometry(area.left(), area.top() + courseHeight, area.width(), kViewGap);
        const int zoomTop = area.top() + courseHeight + kViewGap;
        pnlZoom->setGeometry(area.left(), zoomTop, area.width(), std::max(0, area.bottom() + 1 - zoomTop));
    } else if (course) {
        pnlCourse->setGeometry(area);
    } else {
        pnlZoom->setGeometry(area);
    }
}

// ---- The race -----------------------------------------------------------------------------

void TfrmRace::btbStartClick() {
    // The state before the click lets RaceMoved tell whether the click changed it.
    const RaceState before = engine_.State();
    // A short training's distance lowers this race's split, never the user's setting.
    if (before == RaceState::Ready) SetDefaultDistance();
    engine_.StartClick(DistanceSetting(), RaceSplit());
    // Shows the starting clock at once instead of after the first 100 ms tick.
    if (before == RaceState::Ready) tmrClockTimer();
    RaceMoved(before);
    UpdateControls();
}

void TfrmRace::btbResetClick() {
    engine_.Reset();
    // SetDefaultDistance acts only if the engine is Ready after the reset.
    SetDefaultDistance();
    UpdateControls();
    RepaintRace();
    FillRaceData();
}

void TfrmRace::TimerRaceTimer() {
    const RaceState before = engine_.State();
    // Repaints when the engine advanced or changed state; the timer is armed again in every case
    // because it fires only once.
    if (engine_.Advance() || engine_.State() != before) RaceMoved(before);
    ScheduleNextStep();
}

void TfrmRace::RaceMoved(RaceState before) {
    // A change of state sets the buttons and timers; every move repaints and refills the grid.
    if (engine_.State() != before) {
        UpdateControls();
        // The clock shows where the race stopped.
        tmrClockTimer();
    }
    RepaintRace();
    FillRaceData();
}

void TfrmRace::tmrClockTimer() {
    lblTime->setText(QString::fromStdString(FormatRaceClock(engine_.RaceTimeMs())));
}

void TfrmRace::RepaintRace() {
    PrepareChart();
    // Only the checked views are asked to repaint; a hidden view is left alone.
    if (cbxCourse->isChecked()) pbxCourse->update();
    if (cbxZoom->isChecked()) pbxZoom->update();
}

RaceScene TfrmRace::Scene() const {
    RaceScene scene;
    scene.distance = DistanceSetting();
    scene.split = RaceSplit();
    scene.font = font();
    scene.text = PaintColor(CurrentAppearance().fontColor);
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = Host()->TrainingRef(i);
        if (t == nullptr || t->Header.Active == 0) continue;
        RaceBoatView& boat = scene.boats.emplace_back();
        boat.caption = DescribeHeader(t->Header, Host()->TrainingsLegend(), false);
        boat.color = t->Header.Color;
        // One boat per active training, in registry order, at the distance the engine gives for
        // its DocumentKey. The split is set only when the engine has a lane for it.
        boat.distance = engine_.CurrentDistance(t->DocumentKey);
        if (const RaceLane* lane = engine_.Lane(t->DocumentKey)) boat.split = lane->split;
    }
    return scene;
}

void TfrmRace::FillRaceData() {
    FillDataRows();
    const std::vector<int> params = VisibleStrokeParams();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = Host()->TrainingRef(i);
        if (t == nullptr || t->Header.Active == 0) continue;
        // The row is added before the checks below, so the rows stay in the same registry order as
        // the scene's boats, one row per active training.
        std::vector<std::string>& row = rows.emplace_back();
        const RaceLane* lane = engine_.Lane(t->DocumentKey);
        const int high = StrokeCount(*t);
        // A boat that has not reached stroke 1 has an empty row.
        if (lane == nullptr || lane->index < 1 || lane->index > high) continue;
        // The lane's index is used directly as the index into `Strokes`; the check above keeps it
        // between 1 and StrokeCount.
        const TVtgStrokeData& stroke = t->Strokes[static_cast<std::size_t>(lane->index)];
        for (int p : params) row.push_back(FormatStrokeParam(stroke, p, t->Ini));
    }
    DataModel()->updateGrid([&rows](TextGrid& grid) {
        // Writes at least row 1, so with no active training the first data row is cleared. Rows
        // past the grid's end are skipped, and cells past a row's values are blanked.
        const int last = std::max<int>(1, static_cast<int>(rows.size()));
        for (int r = 1; r <= last && r < grid.RowCount(); ++r)
            for (int c = 1; c < grid.ColCount(); ++c) {
                const std::vector<std::string>* row =
                    r - 1 < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(r - 1)] : nullptr;
                const std::size_t k = static_cast<std::size_t>(c - 1);
                grid.SetCell(c, r, row != nullptr && k < row->size() ? (*row)[k] : std::string());
            }
    });
}

// ---- Operations of the chart window -----------------------------------------------------

void TfrmRace::FillTrainings(bool selectFirst) {
    // The base refills the list first; the engine is then told that the sessions may have changed.
    TfrmChart::FillTrainings(selectFirst);
    // A closed training takes its lane along; the others keep theirs.
    const RaceState before = engine_.State();
    engine_.SessionsChanged();
    if (engine_.State() != before) {
        UpdateControls();
        tmrClockTimer();
    }
    RepaintRace();
    FillRaceData();
}

void TfrmRace::GetTrainingCaption(int index, std::string& caption) {
    const TTraining* t = Host()->TrainingRef(index);
    // The same caption as the boat in Scene, so the list and the views name trainings alike.
    caption = t != nullptr ? DescribeHeader(t->Header, Host()->TrainingsLegend(), false) : std::string();
}

void TfrmRace::UpdateInfo() {
    // The info line mirrors the clock label.
    lblInfo->setText(lblTime->text());
}

void TfrmRace::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    for (QWidget* edit : {static_cast<QWidget*>(edtDistance), static_cast<QWidget*>(udnSplit)}) {
        // The disabled look stays the style's: the distance is never edited, the split not
        // during a race, and neither may look as if it could be.
        SetListColors(edit, listColor, fontColor);
        edit->setFont(font);
    }
    update();
    RepaintRace();
}

void TfrmRace::ParameterNamesChanged() {
    SetupDataColumns();
}

void TfrmRace::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    RepaintRace();
    FillRaceData();
}

void TfrmRace::clbTrainingsClickCheck() {
    TfrmChart::clbTrainingsClickCheck();
    // While Ready, checking or unchecking a training can change the longest distance, so the
    // default is taken again.
    if (engine_.State() == RaceState::Ready) SetDefaultDistance();
    RepaintRace();
    FillRaceData();
}

void TfrmRace::clbTrainingsDblClick() {
    TfrmChart::clbTrainingsDblClick();
    RepaintRace();
    FillRaceData();
}

// ---- Settings -----------------------------------------------------------------------------

std::vector<std::string> TfrmRace::OwnKeys() const {
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    // The four keys that LoadSettings and SaveSettings use under IniSection.
    for (const char* key : {"Distance", "Split", "Course", "Zoom"}) keys.emplace_back(key);
    return keys;
}

void TfrmRace::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    TfrmChart::LoadSettings(iniFile, placement);
    int distance = kDefaultDistance;
    int split = kDefaultSplit;
    bool course = true;
    bool zoom = true;
    IniFile ini;
    // A missing file reads as an empty one: the defaults.
    if (!iniFile.empty() && ini.load(iniFile)) {
        distance = ini.readInteger(IniSection, "Distance", distance);
        split = ini.readInteger(IniSection, "Split", split);
        course = ini.readBool(IniSection, "Course", course);
        zoom = ini.readBool(IniSection, "Zoom", zoom);
    }
    if (!course && !zoom) course = true;  // one view is always shown
    // A stored negative distance becomes 0.
    edtDistance->setText(QString::number(std::max(0, distance)));
    {
        const QSignalBlocker block(udnSplit);
        // Blocked here; edtSplitChange below then clamps the value once against the loaded
        // distance.
        udnSplit->setValue(split);
    }
    {
        // Laid out once below, and never with both views off on the way.
        const QSignalBlocker blockCourse(cbxCourse);
        const QSignalBlocker blockZoom(cbxZoom);
        cbxCourse->setChecked(course);
        cbxZoom->setChecked(zoom);
    }
    LayoutViews();
    edtSplitChange();
    RepaintRace();
}

void TfrmRace::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    if (iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    // Stores the parsed distance, not the raw text.
    ini.writeInteger(IniSection, "Distance", DistanceSetting());
    // Stores the user's spin value, not the race's clamped split.
    ini.writeInteger(IniSection, "Split", SplitSetting());
    ini.writeBool(IniSection, "Course", cbxCourse->isChecked());
    ini.writeBool(IniSection, "Zoom", cbxZoom->isChecked());
    ini.updateFile();
}

}  // namespace pelm
