#pragma once
// A small training registry standing in for the main window under the chart windows'
// tests: the trainings are held here, and what the window asks of the main window is
// recorded for the tests to look at.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/colornames.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "windows/charts/chart_host.h"

namespace pelm::test {

class FakeRegistry : public IChartHost {
public:
    int TrainingCount() const override { return static_cast<int>(trainings.size()); }
    // After the trainings, the four average pseudo-trainings (ids -1 .. -4), as the main
    // window keeps them.
    TTraining* TrainingRef(int index) override {
        if (index >= 0 && index < TrainingCount()) return &trainings[static_cast<std::size_t>(index)];
        const int slot = index - TrainingCount();
        return slot >= 0 && slot < 4 ? &averages[static_cast<std::size_t>(slot)] : nullptr;
    }
    int MDIIndexOfTraining(int index) const override { return index < TrainingCount() ? index : -1; }
    void TrainingsChanged(TMDIChild*) override { ++changes; }
    void TrainingModified(int index) override { modified.push_back(index); }
    void ShowTraining(int index) override { shown.push_back(index); }
    bool CanChangeOptions() const override { return true; }
    bool InverseColor() const override { return inverseColor; }
    std::uint8_t TrainingsLegend() const override { return legend; }
    std::string LastDir() const override { return lastDir; }
    void SetLastDir(const std::string& folder) override { lastDir = folder; }
    bool ExecuteChartOptions(TTraining& training) override {
        ++optionDialogs;
        optionsTraining = &training;
        return optionsAnswer;
    }
    QAction* LayoutDataAction() const override { return nullptr; }
    QAction* LayoutTrainingsAction() const override { return nullptr; }

    void Add(const std::string& title, bool active, int strokes = 2) {
        TTraining t;
        t.Header.Title.set(title);
        t.Header.Active = active ? 1 : 0;
        t.Header.CurrentStroke = 1;
        t.Header.Color = clRed;
        t.Header.PenWidth = 2;
        t.Strokes.resize(static_cast<std::size_t>(strokes) + 1);
        trainings.push_back(std::move(t));
    }

    std::vector<TTraining> trainings;
    std::array<TTraining, 4> averages{};
    int changes = 0;
    int optionDialogs = 0;
    bool optionsAnswer = false;
    TTraining* optionsTraining = nullptr;
    std::uint8_t legend = DescribeTitle;
    bool inverseColor = false;  // the main window's option to draw right-axis series inverted
    std::vector<int> modified;
    std::vector<int> shown;
    std::string lastDir;
};

}  // namespace pelm::test
