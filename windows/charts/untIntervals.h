#pragma once
// The intervals window: one interval parameter of the active trainings as bars, grouped
// by interval (one bar row per training, one bar per interval) or by training (one bar
// row per interval, one bar per training). The bars stand in 3D, painted by our own
// view (IntervalBarsView) that the user turns, tilts and zooms, or side by side on the
// ordinary 2D chart. The data grid lists every visible training parameter of every
// active training.
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "windows/charts/comparison_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QScrollBar;

namespace pelm {

class IntervalBarsView;

class TfrmIntervals : public ComparisonWindow, public IParameterNames {
    Q_OBJECT
public:
    // Keys of the window's own settings with their defaults. A stored rotation or
    // elevation is clamped to its scroll bar's range (an old 45 becomes 260, a view from
    // behind); without a stored value the window opens at a three-quarter view from the
    // front and above, where every training's bars and the value axis can be read.
    static constexpr int kDefaultValues = 1;  // average power
    static constexpr bool kDefaultGroupByInterval = true;
    static constexpr int kDefaultZoom = 100;
    static constexpr int kDefaultRotation = 335;
    static constexpr int kDefaultElevation = 340;
    static constexpr bool kDefaultMarks = false;
    static constexpr bool kDefault3D = true;
    // The chart's own look when the window is made.
    static constexpr int kInitialZoom = 90;
    static constexpr int kInitialRotation = 325;
    static constexpr int kInitialElevation = 325;
    // Space around the chart inside its panel.
    static constexpr int kChartBorder = 25;

    TfrmIntervals(TMDIMain* owner, IChartHost* host, QWidget* parent = nullptr);

    void UpdateInfo() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The grid headings anew.
    void ParameterNamesChanged() override;
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    void SaveSettings(const std::string& iniFile) override;
    std::vector<std::string> OwnKeys() const override;

    void UpdateChart() override;
    // The mark of bar valueIndex of series `series`: the interval's value of the chosen
    // parameter in its display format; empty when the training is not active or has no
    // such interval.
    std::string GetMarkText(int series, int valueIndex) const;

    // The interval parameter an entry of cmbValues stands for; -1 when none is selected.
    int SelectedParam() const;
    // Selects the entry of a parameter (none for one that has no entry).
    void SelectParam(int param);
    bool GroupByInterval() const;

    // What the chart shows, 3D or not, and the tags of its series (the registry index of
    // the training by interval, the interval index by training).
    const ChartModel& ChartData() const { return chart_; }
    const std::vector<int>& SeriesTags() const { return tags_; }
    IntervalBarsView* Bars3D() const { return bars3D_; }

    QLabel* lblValues = nullptr;
    QComboBox* cmbValues = nullptr;
    QLabel* lblGroupBy = nullptr;
    QRadioButton* rbtInterval = nullptr;
    QRadioButton* rbtTraining = nullptr;
    QScrollBar* sbrZoom = nullptr;
    QScrollBar* sbrRotation = nullptr;
    QScrollBar* sbrElevation = nullptr;
    QLabel* lblZoom = nullptr;
    QLabel* lblRotation = nullptr;
    QLabel* lblElevation = nullptr;
    QCheckBox* cbxMarks = nullptr;
    QCheckBox* cbx3D = nullptr;

    // ---- Handlers of the controls ----
    void sbrZoomChange();
    void sbrRotationChange();
    void sbrElevationChange();
    void cbxMarksClick();
    void cbx3DClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Every visible training parameter.
    std::vector<int> GridParams() const override;

private:
    void BuildIntervalControls();
    void SetupChart();
    // Shows the model on the 3D view or the 2D chart, whichever is on.
    void Redraw();
    void PlaceChart();

    ChartModel chart_;
    std::vector<int> tags_;
    IntervalBarsView* bars3D_ = nullptr;
};

}  // namespace pelm
