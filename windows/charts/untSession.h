#pragma once
// The session window ("Session"): one training at a time, chosen in a drop-down list. Its
// force curve (the current stroke, the session average or an interval's average) on a
// square chart, below it the training's stroke chart with a marker at the current stroke,
// the current stroke's values (the one measuring the workout target shows what remains)
// and the training's summary values, and the curve-browsing controls with playback,
// deleting a curve, the normalisation panel and the one-stroke export.
//
// The browsing state lives in the training, so every window showing it follows; this
// window never changes which trainings are active.
#include <memory>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/untCharts.h"
#include "ui/untWindowInterfaces.h"
#include "windows/charts/curve_window.h"
#include "windows/charts/session_logic.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QToolButton;

namespace pelm {

class TValueArea;
class TValueData;

class TfrmSession : public CurveWindow, public IStrokeExport, public IParameterNames {
    Q_OBJECT
public:
    static constexpr const char* kStrokeItems = "0.0 0.1 0.2 1.5 1.3 1.6 2.7 2.9 2.21 3.12 3.20 3.16";
    static constexpr const char* kSessionItems = "0.4 1.1 2.0";

    // host: the main window's registry and options; must outlive the window.
    TfrmSession(TMDIMain* owner, IChartHost& host, QWidget* parent = nullptr);
    ~TfrmSession() override;

    // ---- Operations of the chart window ----
    void FillTrainings(bool selectFirst) override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The value cells and the axis menus anew.
    void ParameterNamesChanged() override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;
    // The refresh after every change of the trainings or their data: the browsing
    // controls, the force curve, the stroke chart and both value displays.
    void clbTrainingsClick() override;
    void clbTrainingsClickCheck() override;
    void clbTrainingsDblClick() override;

    // Save As: the current stroke (or average) as a one-stroke file.
    void ExportStroke() override;

    // ---- Own operations ----
    void UpdateCurve();
    void UpdateDataArea();
    const ChartModel& CurveChartData() const;
    const ChartModel& StrokeChartData() const;
    TTraining* SelectedTraining() const;

    // ---- Commands ----
    void btbDeleteClick();
    void btbAverageClick();
    void cmbTrainingChange(int index);
    // A menu entry of the stroke chart: axis 0 X, 1 Y, 2 Z; tag as the entry's.
    void DataPopupClick(int axis, int tag);
    void popDataPopup();

    SessionChartChoice Choice;

    // ---- Value displays ----
    std::unique_ptr<TValueData> StrokeValues;
    std::unique_ptr<TValueData> SessionValues;
    TValueArea* StrokeArea = nullptr;
    TValueArea* SessionArea = nullptr;

    // ---- Controls ----
    QCustomPlot* StrokeChart = nullptr;
    QToolButton* btbAverage = nullptr;
    QComboBox* cmbTraining = nullptr;
    QMenu* popData = nullptr;
    QMenu* XAxis1 = nullptr;
    QMenu* YAxis1 = nullptr;
    QMenu* ZAxis1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BuildBrowseControls();
    void BuildValueDisplays();
    void BuildDataMenu();
    void pnlTraining4Resize();
    // A data area high enough for the stroke chart's longest vertical axis title, within
    // the splitter's limits; never lower than it is.
    void FitStrokeChart();
    // The trainings area's width at which no caption of the stroke values' rows is shortened.
    int StrokeAreaWidthForCaptions() const;
    // The play button's hint follows its glyph.
    void ShowPlayLook() override;
    TTraining* BrowsedTraining() const override;
    // The browsing controls, the force curve, the stroke chart and both value displays.
    void Refresh() override;

    QtChartRenderer* strokeRenderer_ = nullptr;
    // No width was stored: the trainings area follows the stroke values' captions.
    bool captionWidth_ = true;
    // What the stroke chart was built from. A step only moves the marker, and a rowed
    // stroke only adds points: while these stay, the chart is updated in place instead of
    // being built again from every stroke.
    struct StrokeStamp {
        const TTraining* training = nullptr;
        SessionChartChoice choice;
        bool inverseZ = false;
        TColor lines = 0;
        std::string titles;
        bool operator==(const StrokeStamp&) const = default;
    };
    StrokeStamp built_;
    std::unique_ptr<StrokeChartUpdater> updater_;
    bool extended_ = false;

public:
    // Whether the last UpdateDataArea updated the stroke chart in place.
    bool LastStrokeChartExtended() const { return extended_; }

private:
    QHBoxLayout* dataRow_ = nullptr;
};

}  // namespace pelm
