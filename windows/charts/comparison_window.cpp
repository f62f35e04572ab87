#include "windows/charts/comparison_window.h"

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

const TTraining* ComparisonWindow::ActiveTraining(int index) const {
    const TTraining* t = Host()->TrainingRef(index);
    return t != nullptr && t->Header.Active != 0 ? t : nullptr;
}

void ComparisonWindow::SetupGrid() {
    const std::vector<int> params = GridParams();
    DataModel()->updateGrid([&params](TextGrid& grid) {
        grid.SetSize(static_cast<int>(params.size()) + 1, std::max(grid.RowCount(), 2));
        grid.colWidths[0] = 120;
        for (std::size_t k = 0; k < params.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, 0, GetTrainingParamCaption(params[k]));
    });
}

void ComparisonWindow::FillData() {
    FillDataRows();
    const std::vector<int> params = GridParams();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = ActiveTraining(i);
        if (t == nullptr) continue;
        std::vector<std::string>& cells = rows.emplace_back();
        for (const int param : params) cells.push_back(FormatTrainingParam(*t, param));
    }
    DataModel()->updateGrid([&rows](TextGrid& grid) {
        if (rows.empty()) {
            for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 1, {});
            return;
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) + 1 < grid.ColCount(); ++c)
                grid.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    });
}

std::string ComparisonWindow::BarLabel(const TTraining& training, std::uint8_t legend) {
    std::string label = DescribeHeader(training.Header, legend, true);
    std::replace(label.begin(), label.end(), '\n', '\r');
    return label;
}

void ComparisonWindow::SetListColors(QWidget* widget, TColor fontColor, TColor listColor) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, PaintColor(listColor));
    pal.setColor(QPalette::Text, PaintColor(fontColor));
    pal.setColor(QPalette::ButtonText, PaintColor(fontColor));
    widget->setPalette(pal);
}

}  // namespace pelm
