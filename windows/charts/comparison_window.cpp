/*
 * Chart windows that compare whole trainings. Every list event runs the TfrmChart handler first,
 * then the subclass's UpdateChart, then FillData, so the chart and the grid always follow the
 * list. The grid's columns come from the subclass's GridParams: SetupGrid writes their captions
 * into row 0, and FillData fills the rows through FillTrainingValues with the same parameter list.
 */
#include "windows/charts/comparison_window.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "windows/charts/chart_host.h"

namespace pelm {

ComparisonWindow::ComparisonWindow(TMDIMain* owner, IChartHost* host, QWidget* parent)
    : TfrmChart(owner, host, parent) {}

void ComparisonWindow::FillTrainings(bool selectFirst) {
    TfrmChart::FillTrainings(selectFirst);
    UpdateChart();
    FillData();
}

void ComparisonWindow::GetTrainingCaption(int index, std::string& caption) {
    const TTraining* t = Host()->TrainingRef(index);
    // An index without a record gets an empty caption. The legend comes from the host, without the
    // browsing state.
    caption = t != nullptr ? DescribeHeader(t->Header, Host()->TrainingsLegend(), false) : std::string();
}

void ComparisonWindow::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    UpdateChart();
    FillData();
}

void ComparisonWindow::clbTrainingsClickCheck() {
    TfrmChart::clbTrainingsClickCheck();
    UpdateChart();
    FillData();
}

void ComparisonWindow::clbTrainingsDblClick() {
    TfrmChart::clbTrainingsDblClick();
    UpdateChart();
    FillData();
}

void ComparisonWindow::SetupGrid() {
    const std::vector<int> params = GridParams();
    DataModel()->updateGrid([&params](TextGrid& grid) {
        // There is one column per parameter plus column 0 for the captions, and at least two rows
        // are kept. For three parameters the grid gets four columns.
        grid.SetSize(static_cast<int>(params.size()) + 1, std::max(grid.RowCount(), 2));
        grid.colWidths[0] = 120;
        for (std::size_t k = 0; k < params.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, 0, GetTrainingParamCaption(params[k]));
    });
}

void ComparisonWindow::FillData() { FillTrainingValues(GridParams()); }

std::string ComparisonWindow::BarLabel(const TTraining& training, std::uint8_t legend) {
    std::string label = DescribeHeader(training.Header, legend, true);
    // Each line break of the legend becomes '\r', so every legend item stands on its own line of
    // the bar label.
    std::replace(label.begin(), label.end(), '\n', '\r');
    return label;
}

void ComparisonWindow::StyleCombo(QWidget* widget, TColor fontColor, TColor listColor) {
    SetListColors(widget, listColor, fontColor);
    // A drop-down list's face is a button of the desktop's: the text colour picked for
    // the lists is taken there only where the desktop's would not read on that face.
    KeepTextReadable(widget, QPalette::ButtonText, widget->palette().color(QPalette::Active, QPalette::Button),
                     ColorToQColor(fontColor));
}

}  // namespace pelm
