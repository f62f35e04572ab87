#pragma once
// What the summary window and the intervals window share: both compare whole trainings.
// A training's caption in the list carries no browsing state, every change of the list
// rebuilds the chart and the data grid, and the grid lists each active training's
// training parameters, one column a parameter after the captions.
#include <cstdint>
#include <string>
#include <vector>

#include "windows/charts/untChart.h"

namespace pelm {

class ComparisonWindow : public TfrmChart {
    Q_OBJECT
public:
    ComparisonWindow(TMDIMain* owner, IChartHost* host, QWidget* parent);

    void FillTrainings(bool selectFirst) override;
    // The display name and the legend's items, without the browsing state.
    void GetTrainingCaption(int index, std::string& caption) override;
    void clbTrainingsClick() override;
    void clbTrainingsClickCheck() override;
    void clbTrainingsDblClick() override;

    // The chart again from the registry and the controls.
    virtual void UpdateChart() = 0;
    // The grid's rows again: each active training's values of the grid's parameters.
    void FillData();

protected:
    // The training parameters of the grid's columns, in their order.
    virtual std::vector<int> GridParams() const = 0;
    // The grid's header row from GridParams.
    void SetupGrid();

    // A training's legend text as a bar label: one line per legend item.
    static std::string BarLabel(const TTraining& training, std::uint8_t legend);
    // A drop-down list in the window's list colours.
    static void StyleCombo(QWidget* widget, TColor fontColor, TColor listColor);
};

}  // namespace pelm
