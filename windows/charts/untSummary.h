#pragma once
// The summary window: compares whole trainings. Every active training gives one bar of a
// chosen training parameter (left axis) and, when asked, one point of a second parameter
// on a line (right axis), one after the other by name or at the recording date. The data
// grid lists every visible training parameter of every active training.
#include <string>
#include <vector>

#include "windows/charts/comparison_window.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace pelm {

class TfrmSummary : public ComparisonWindow {
    Q_OBJECT
public:
    // Keys of the window's own settings with their defaults.
    static constexpr int kDefaultX = 0;       // by name
    static constexpr bool kDefaultShowY = true;
    static constexpr int kDefaultY = 1;       // total time
    static constexpr bool kDefaultShowZ = false;
    static constexpr int kDefaultZ = 2;       // total energy
    static constexpr bool kDefaultMarks = false;

    TfrmSummary(TMDIMain* owner, IChartHost* host, QWidget* parent = nullptr);

    void UpdateInfo() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;

    // Chart and grid again, as after every change of the list.
    void FormActivate() override;

    void UpdateChart() override;
    // The mark of the valueIndex-th bar: that active training's value of the Y parameter
    // in its display format; empty when there is no such training.
    std::string GetMarkText(int valueIndex) const;

    // The training parameter an entry of cmbY or cmbZ stands for; -1 when none is selected.
    static int SelectedParam(const QComboBox* combo);
    // Selects the entry of a parameter (none for a parameter that has no entry).
    static void SelectParam(QComboBox* combo, int param);

    QLabel* lblX = nullptr;
    QComboBox* cmbX = nullptr;
    QCheckBox* cbxY = nullptr;
    QComboBox* cmbY = nullptr;
    QCheckBox* cbxZ = nullptr;
    QComboBox* cmbZ = nullptr;
    QCheckBox* cbxMarks = nullptr;

protected:
    // Every training parameter, shown or not.
    std::vector<int> GridParams() const override;

private:
    void BuildSummaryControls();
};

}  // namespace pelm
