#pragma once
// The stroke data window ("Stroke Data"): stroke parameters of every active training
// against a chosen X parameter, a Y parameter on the left axis and a Z parameter on the
// right, each with optional moving averages and value marks, one series per training
// in its colour. The data grid lists the training parameters of the active trainings.
#include <memory>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/untCharts.h"
#include "windows/charts/untChart.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace pelm {

class TfrmStrokeData : public TfrmChart, public IParameterNames {
    Q_OBJECT
public:
    // The settings of the "StrokeData" section this window writes, in this order, with
    // the values a window takes without a settings file.
    struct Options {
        int X = 0;  // stroke parameter numbers; -1 none
        bool ShowY = true;
        int Y = 1;
        bool AverageY = false;
        bool MarksY = false;
        bool ShowZ = true;
        int Z = 12;
        bool AverageZ = false;
        bool MarksZ = false;
        bool operator==(const Options&) const = default;
    };

    // host: the main window's registry and options; must outlive the window.
    TfrmStrokeData(TMDIMain* owner, IChartHost& host, QWidget* parent = nullptr);

    // What the main window does to open the window: created (inside owner's document
    // area when there is one), its settings read, the main window's look applied and the
    // trainings listed with the first one selected.
    static TfrmStrokeData* Show(TMDIMain* owner, IChartHost& host, const std::string& iniFile,
                                TWindowSizeMode placement, const Appearance& look);

    // ---- Operations of the chart window ----
    void FillTrainings(bool selectFirst) override;
    // The one-line description by the main window's legend items, without browsing state.
    void GetTrainingCaption(int index, std::string& caption) override;
    void UpdateInfo() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The axis lists and the grid headings anew.
    void ParameterNamesChanged() override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;

    void clbTrainingsClick() override;
    void clbTrainingsClickCheck() override;
    void clbTrainingsDblClick() override;

    // ---- Own operations ----
    // The chart again from the active trainings and the controls.
    void UpdateChart();
    // The grid's rows: one per active training, its training parameters.
    void FillData();
    // The chart as last built (what the plot shows).
    const ChartModel& ChartData() const;
    // Whether the last UpdateChart extended the newest training's series in place rather
    // than building the chart again.
    bool LastChartExtended() const { return extended_; }

    // The controls' state, and setting them all at once (one rebuild).
    Options CurrentOptions() const;
    void ApplyOptions(const Options& options);

    // ---- Controls (in pnlTraining4) ----
    QLabel* lblX = nullptr;
    QComboBox* cmbX = nullptr;
    QCheckBox* cbxY = nullptr;
    QComboBox* cmbY = nullptr;
    QCheckBox* cbxYMarks = nullptr;
    QCheckBox* cbxYAverage = nullptr;
    QCheckBox* cbxZ = nullptr;
    QComboBox* cmbZ = nullptr;
    QCheckBox* cbxZMarks = nullptr;
    QCheckBox* cbxZAverage = nullptr;

private:
    void BuildControls();
    void SetupDataColumns();
    void cbxZClick();
    void EnableControls(const Options& o);

    // What a chart was built from. While a training is rowed every stroke is announced;
    // when nothing but the newest active training's strokes changed since, its series are
    // extended instead of the whole chart being built again.
    struct TrainingStamp {
        const TTraining* training = nullptr;
        int index = -1;
        StrokeChartSource source;
    };
    struct BuildStamp {
        Options options;
        StrokeChartOptions chart;
        TColor lines = 0;
        std::vector<ParameterType> entries;  // x, y and z catalogue entries
        std::vector<TrainingStamp> trainings;  // the active ones, in registry order
    };
    BuildStamp StampNow(const Options& o);
    bool CanExtend(const BuildStamp& now) const;
    void BuildWhole(const BuildStamp& now);

    BuildStamp built_;
    bool haveBuilt_ = false;
    bool extended_ = false;
    // Keeps the newest active training's series (the chart's last ones) current.
    std::unique_ptr<StrokeChartUpdater> updater_;
};

// The stroke parameter an entry of a parameter list stands for (-1: no entry selected).
int SelectedParam(const QComboBox& combo);
// Selects the entry of a stroke parameter; none when it has no entry (hidden, or beyond
// the catalogue).
void SelectParam(QComboBox& combo, int param);

}  // namespace pelm
