#pragma once
// The race window ("Race"): the active trainings replayed against each other as boats on a
// course, each stepping at the moments its strokes happened, from one common start. A
// course view shows the whole race distance, a zoom view follows the field, a clock the
// race time, and the data grid each boat's stroke values. The chart of the base is hidden;
// the race draws on two paint boxes. The race itself is RaceEngine's.
#include <memory>
#include <string>
#include <vector>

#include "windows/charts/race_engine.h"
#include "windows/charts/race_paint.h"
#include "windows/charts/untChart.h"

class QCheckBox;
class QPainter;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolButton;

namespace pelm {

class TfrmRace;

// A paint box: draws one of the race views.
class RacePaintBox : public QWidget {
    Q_OBJECT
public:
    RacePaintBox(TfrmRace* window, bool zoom, QWidget* parent);
    // What a paint event draws, onto any painter of the box's size.
    void PaintTo(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TfrmRace* window_;
    bool zoom_;
    RaceTextCache texts_;
};

class TfrmRace : public TfrmChart, public IParameterNames, private RaceSessions {
    Q_OBJECT
public:
    // host: the main window's registry and options; clock: the race's time (nullptr: the
    // program's steady clock). Both must outlive the window.
    TfrmRace(TMDIMain* owner, IChartHost& host, const RaceClock* clock = nullptr, QWidget* parent = nullptr);
    ~TfrmRace() override;

    // ---- Operations of the chart window ----
    void FillTrainings(bool selectFirst) override;
    // The one-line description by the main window's legend items.
    void GetTrainingCaption(int index, std::string& caption) override;
    // The information label takes the clock's text.
    void UpdateInfo() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The grid headings anew.
    void ParameterNamesChanged() override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;
    void clbTrainingsClick() override;
    void clbTrainingsClickCheck() override;
    void clbTrainingsDblClick() override;

    // ---- Own operations ----
    // In the ready state only: the largest summary distance of the active trainings, when
    // there is one, becomes the race distance.
    void SetDefaultDistance();
    void UpdateControls();
    // The boat's whole metres of training index, within the race distance.
    int CurrentDistance(int index) const;
    void RepaintRace();
    // One row per active training with the values of the stroke its boat reached.
    void FillRaceData();
    // What the views draw now.
    RaceScene Scene() const;

    // ---- Handlers ----
    // Start from ready, pause when running, resume when paused.
    void btbStartClick();
    void btbResetClick();
    // The boats' steps that are due (the race timer's tick).
    void TimerRaceTimer();
    void tmrClockTimer();
    void edtSplitChange();
    void cbxCourseClick();
    void cbxZoomClick();

    const RaceEngine& Engine() const { return engine_; }
    RaceState State() const { return engine_.State(); }
    // The race distance and split size the controls hold; the split is the user's and is
    // kept for later races.
    int DistanceSetting() const;
    int SplitSetting() const;
    // The split the race runs and is drawn with: the user's, lowered to a shorter race
    // distance.
    int RaceSplit() const;

    // ---- Controls ----
    QFrame* pnlCourse = nullptr;
    RacePaintBox* pbxCourse = nullptr;
    QWidget* pnlSplit = nullptr;
    QFrame* pnlZoom = nullptr;
    RacePaintBox* pbxZoom = nullptr;
    QToolButton* btbStart = nullptr;
    QToolButton* btbReset = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblDistance = nullptr;
    QLineEdit* edtDistance = nullptr;
    QLabel* lblSplit = nullptr;
    // The split edit with its up-down.
    QSpinBox* udnSplit = nullptr;
    QCheckBox* cbxCourse = nullptr;
    QCheckBox* cbxZoom = nullptr;
    QTimer* tmrClock = nullptr;
    // One timer for every boat: it waits for the earliest due step.
    QTimer* TimerRace = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- RaceSessions over the registry ----
    std::vector<int> SessionIds() const override;
    const TTraining* Session(int id) const override;

    void BuildControls();
    void SetupDataColumns();
    void LayoutViews();
    void ScheduleNextStep();
    // After the race moved: the controls when the state changed, the views and the grid.
    void RaceMoved(RaceState before);

    std::unique_ptr<SteadyRaceClock> ownClock_;
    RaceEngine engine_;
};

}  // namespace pelm
