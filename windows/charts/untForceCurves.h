#pragma once
// The force curves window ("Force Curves"): the force curves of every active training
// over each other, each as its training shows it (current stroke, session average or an
// interval's average), with every stroke's curve behind it on request ("All"); four
// average curves across the trainings, listed after them as items of their own; a grid of
// the shown strokes' values; curve browsing per training or, with Shift, for all
// trainings at once; the normalisation panel and the one-stroke export.
//
// The averages are pseudo-trainings the main window keeps after its trainings (ids -1 ..
// -4); this window fills them afresh on every refresh. The browsing state lives in the
// trainings, so every window showing them follows.
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "ui/untWindowInterfaces.h"
#include "windows/charts/curve_window.h"
#include "windows/charts/force_curves_logic.h"

class QCheckBox;
class QRadioButton;
class QScrollBar;
class QToolButton;

namespace pelm {

class TfrmForceCurves : public CurveWindow, public IStrokeExport, public IParameterNames {
    Q_OBJECT
public:
    // host: the main window's registry (with the four averages after the trainings) and
    // options; must outlive the window.
    TfrmForceCurves(TMDIMain* owner, IChartHost& host, QWidget* parent = nullptr);
    ~TfrmForceCurves() override;

    // ---- Operations of the chart window ----
    // Closes the window when only the four averages are left.
    void TrainingRemoved() override;
    // The trainings, then the four averages.
    void FillTrainings(bool selectFirst) override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The grid headings anew.
    void ParameterNamesChanged() override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;
    // The refresh: browsing controls, every curve, the averages and the grid.
    void clbTrainingsClick() override;
    void clbTrainingsClickCheck() override;
    void clbTrainingsDblClick() override;
    // Save As: the selected item's shown stroke (or average) as a one-stroke file.
    void ExportStroke() override;

    // ---- Own operations ----
    // The four averages as a new window starts them: unchecked, default colours.
    void InitAverages();
    // Draws every curve and recomputes the four averages.
    void UpdateAverages();
    void FillCurveGrid();
    // Mode 0 curves, 1 session average, 2 intervals; with Shift for every training.
    void SetBrowseMode(int mode, Qt::KeyboardModifiers modifiers = {});

    // ---- Commands; Shift applies them to every training (also first .. last, the curve
    // number and the curve scroll bar) ----
    void sbrIntervalsScroll(int position, Qt::KeyboardModifiers modifiers = {});
    void btbDeleteClick(Qt::KeyboardModifiers modifiers = {});
    void cbxShowAllClick();
    void cbxSquareClick();

    // The registry's record of list item index (a training or an average).
    TTraining* RecordAt(int index) const;
    TTraining* SelectedRecord() const;
    bool IsAverageItem(int index) const;
    const ChartModel& ChartData() const;

    // ---- Controls ----
    QRadioButton* rbtBrowseCurves = nullptr;
    QCheckBox* cbxShowAll = nullptr;
    QWidget* pnlBrowseAverage = nullptr;
    QRadioButton* rbtBrowseAverage = nullptr;
    QWidget* pnlBrowseIntervals = nullptr;
    QRadioButton* rbtBrowseIntervals = nullptr;
    QScrollBar* sbrIntervals = nullptr;
    QCheckBox* cbxSquare = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Also the averages' titles in the list and the hand-placed panels' captions.
    int TrainingsControlsWidth() const override;

private:
    void BuildBrowseControls();
    void BuildGrid();
    void pnlTraining4Resize();
    void PlaceSquareBox();
    TTraining* BrowsedTraining() const override;
    void Refresh() override;
    // One browsing step on the selected record, or with Shift on every training.
    void Browse(const std::function<void(TTraining&)>& step, Qt::KeyboardModifiers modifiers) override;

    std::vector<int> params_;  // the grid's stroke parameters, display order
};

}  // namespace pelm
