/*
 * Builds the summary window's controls and turns them into a ChartModel that RenderChart draws.
 * The controls are an X choice of name or date, Y and Z training-parameter lists each with a show
 * box, and a marks box. Every control change calls UpdateChart, which walks the host's trainings,
 * skips the inactive ones and adds the points of each active training. It then labels the bars
 * through GetMarkText. Settings in the window's ini section restore the controls under signal
 * blockers, so the chart is rebuilt once. The parameter lists save and restore each entry's data,
 * the parameter number, rather than its position.
 */
#include "windows/charts/untSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "windows/charts/chart_host.h"

namespace pelm {

namespace {

// Width in pixels of the caption column, which holds the X label and the Y and Z check boxes.
constexpr int kLabelWidth = 80;

}  // namespace

// LoadSettings and SaveSettings return at once on an empty IniSection, so it must be set here. The
// chart is first built from the controls' default values, before any settings are read.
TfrmSummary::TfrmSummary(TMDIMain* owner, IChartHost* host, QWidget* parent)
    : ComparisonWindow(owner, host, parent) {
    setWindowTitle(QStringLiteral("Training Summary"));
    IniSection = "Summary";
    fitDataRows_ = true;
    BuildSummaryControls();
    SetupGrid();
    UpdateChart();
}

// Lays out a three-row grid of caption plus list on pnlTraining3 and puts the marks box on
// pnlTraining4. No signals are connected until the end, so setting the defaults here triggers no
// rebuild.
void TfrmSummary::BuildSummaryControls() {
    auto* axes = new QWidget(pnlTraining3);
    auto* grid = new QGridLayout(axes);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(0);
    // The combo boxes take the panel's width less the captions' 80 pixels.
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    lblX = new QLabel(QStringLiteral("X axis"), axes);
    cmbX = new QComboBox(axes);
    cmbX->setToolTip(QStringLiteral("X axis values"));
    cmbX->addItems({QStringLiteral("Name"), QStringLiteral("Date/Time")});
    // Shows every entry without a scroll bar.
    cmbX->setMaxVisibleItems(cmbX->count());
    cmbX->setCurrentIndex(kDefaultX);
    cbxY = new QCheckBox(QStringLiteral("Y axis"), axes);
    cbxY->setToolTip(QStringLiteral("Show Y axis"));
    cbxY->setChecked(kDefaultShowY);
    cmbY = new QComboBox(axes);
    cmbY->setToolTip(QStringLiteral("Y axis values"));
    cbxZ = new QCheckBox(QStringLiteral("Z axis"), axes);
    cbxZ->setToolTip(QStringLiteral("Show Z axis"));
    cbxZ->setChecked(kDefaultShowZ);
    cmbZ = new QComboBox(axes);
    cmbZ->setToolTip(QStringLiteral("Z axis values"));
    // The shared parameter order is built on first need, and later windows reuse it.
    if (TrainingParameterOrder.empty()) BuildTrainingParameters();
    for (QComboBox* combo : {cmbY, cmbZ}) {
        // Each entry carries its parameter number as data. SelectedParam and SelectParam go by
        // that data, so a saved number finds its entry whatever its position or name.
        for (const std::int32_t param : TrainingParameterOrder)
            combo->addItem(QString::fromStdString(GetTrainingParamName(param)), param);
        // max keeps the visible count at one or more when the parameter order is empty.
        combo->setMaxVisibleItems(std::max(1, combo->count()));
    }
    // Selected only after the lists are filled, since findData on an empty list finds nothing and
    // would leave no selection.
    SelectParam(cmbY, kDefaultY);
    SelectParam(cmbZ, kDefaultZ);
    grid->addWidget(lblX, 0, 0);
    grid->addWidget(cmbX, 0, 1);
    grid->addWidget(cbxY, 1, 0);
    grid->addWidget(cmbY, 1, 1);
    grid->addWidget(cbxZ, 2, 0);
    grid->addWidget(cmbZ, 2, 1);
    pnlTraining3->layout()->addWidget(axes);

    cbxMarks = new QCheckBox(QStringLiteral("Marks"), pnlTraining4);
    cbxMarks->setToolTip(QStringLiteral("Show marks"));
    cbxMarks->setChecked(kDefaultMarks);
    pnlTraining4->layout()->addWidget(cbxMarks);

    // Any change rebuilds the whole chart. LoadSettings blocks these signals so that it rebuilds
    // only once.
    for (QComboBox* combo : {cmbX, cmbY, cmbZ})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateChart(); });
    for (QCheckBox* box : {cbxY, cbxZ, cbxMarks}) connect(box, &QCheckBox::toggled, this, [this] { UpdateChart(); });
}

// Copies the shared order, so the grid's columns follow the same order as the Y and Z lists.
std::vector<int> TfrmSummary::GridParams() const {
    return std::vector<int>(TrainingParameterOrder.begin(), TrainingParameterOrder.end());
}

// Returns the entry's data, not its position. With entries ordered 3, 1, 2, the second entry gives
// 1.
int TfrmSummary::SelectedParam(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// findData gives -1 for a parameter without an entry, which clears the selection just as a
// negative parameter does.
void TfrmSummary::SelectParam(QComboBox* combo, int param) {
    combo->setCurrentIndex(param < 0 ? -1 : combo->findData(param));
}

// ---- Chart and grid ---------------------------------------------------------------------

void TfrmSummary::UpdateChart() {
    PrepareChart();
    // Entry 1 of cmbX is the date entry. Any other index, including -1 for no selection, places
    // the bars by name.
    const bool byDate = cmbX->currentIndex() == 1;
    const int yParam = SelectedParam(cmbY);
    const int zParam = SelectedParam(cmbZ);
    const bool showY = cbxY->isChecked();
    const bool showZ = cbxZ->isChecked();
    ChartModel chart;
    chart.bottom.dateTime = byDate;
    chart.bottom.dateTimeFormat = "dd/mm";
    chart.right.titleAngle = 90;
    // Times are day fractions: their axes are labelled as times.
    chart.left.dateTimeFormat = chart.right.dateTimeFormat = "nn:ss";
    // A time axis only for a shown axis whose parameter has a time format; a hidden axis stays
    // numeric.
    chart.left.dateTime = showY && IsTimeFormat(GetTrainingParamFormat(yParam));
    chart.right.dateTime = showZ && IsTimeFormat(GetTrainingParamFormat(zParam));
    // The bar series is added first. When Y is shown it is therefore series 0, and the mark loop
    // below relies on that.
    if (showY) {
        ChartSeries& bars = chart.AddSeries(ChartSeriesKind::Bar);
        bars.marksVisible = cbxMarks->isChecked();
        bars.xDateTime = byDate;
    }
    if (showZ) {
        ChartSeries& line = chart.AddSeries(ChartSeriesKind::Line);
        line.verticalAxis = ChartVerticalAxis::Right;
        line.xDateTime = byDate;
        line.penWidth = 2;
        line.penStyle = ChartPenStyle::Solid;
    }
    IChartHost* host = Host();
    // n is the 1-based count of active trainings so far, passed along with each training.
    // Trainings for which ActiveTraining returns null take no number: with only trainings 0 and 2
    // active, they get 1 and 2.
    int n = 0;
    for (int i = 0; i < host->TrainingCount(); ++i) {
        const TTraining* t = ActiveTraining(i);
        if (t == nullptr) continue;
        ++n;
        // By date the bars carry no name label. By name, BarLabel builds it using the host's
        // legend setting.
        const std::string label = byDate ? std::string() : BarLabel(*t, host->TrainingsLegend());
        AddTrainingPoints(chart, *t, label, n, yParam, zParam, showY, showZ, byDate);
    }
    // Marks are set after all points exist. GetMarkText walks the active trainings in the same
    // order as the loop above.
    if (showY) {
        std::vector<ChartPoint>& bars = chart.series[0].points;
        for (std::size_t k = 0; k < bars.size(); ++k) bars[k].markText = GetMarkText(static_cast<int>(k));
    }
    // The bottom axis shows the X choice as its title only when no training is active.
    chart.bottom.title = n > 0 ? std::string() : cmbX->currentText().toStdString();
    chart.left.title = cmbY->currentText().toStdString();
    chart.right.title = cmbZ->currentText().toStdString();
    // A hidden axis's list is disabled, but its selection is kept and still saved.
    cmbY->setEnabled(showY);
    cmbZ->setEnabled(showZ);
    RenderChart(chart);
}

// Counts active trainings in the order UpdateChart adds them. It formats the valueIndex-th one's
// value of the Y parameter selected now, and gives an empty string for a negative or too large
// index.
std::string TfrmSummary::GetMarkText(int valueIndex) const {
    IChartHost* host = Host();
    int k = 0;
    for (int i = 0; i < host->TrainingCount(); ++i) {
        const TTraining* t = ActiveTraining(i);
        if (t == nullptr) continue;
        if (k++ == valueIndex) return FormatTrainingParam(*t, SelectedParam(cmbY));
    }
    return {};
}

// ---- Overrides --------------------------------------------------------------------------

void TfrmSummary::UpdateInfo() {
    // The chart's image carries no info text.
    pnlTraining1->setFixedHeight(1);
    lblInfo->clear();
}

// The base class styles the window, the three lists then get the font and list colours, and
// repaint shows the result at once.
void TfrmSummary::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    for (QComboBox* combo : {cmbX, cmbY, cmbZ}) StyleCombo(combo, fontColor, listColor);
    repaint();
}

void TfrmSummary::ParameterNamesChanged() {
    // SetupGrid gives the grid its new headings before the chart is rebuilt.
    for (QComboBox* combo : {cmbY, cmbZ}) RenameParamItems(combo, GetTrainingParamName);
    SetupGrid();
    UpdateChart();  // the axis titles are the lists' texts
}

// The base class activation runs before the rebuild.
void TfrmSummary::FormActivate() {
    TfrmChart::FormActivate();
    UpdateChart();
    FillData();
}

// ---- Settings ---------------------------------------------------------------------------

std::vector<std::string> TfrmSummary::OwnKeys() const {
    // The base class's keys come first, then this window's six, in the order SaveSettings writes
    // them.
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    keys.insert(keys.end(), {"X", "ShowY", "Y", "ShowZ", "Z", "Marks"});
    return keys;
}

void TfrmSummary::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    TfrmChart::LoadSettings(iniFile, placement);
    // A window without a section reads only the base class settings.
    if (IniSection.empty()) return;
    // Each value starts at its default, so a key missing from the file keeps it.
    int x = kDefaultX;
    bool showY = kDefaultShowY;
    int y = kDefaultY;
    bool showZ = kDefaultShowZ;
    int z = kDefaultZ;
    bool marks = kDefaultMarks;
    IniFile ini;
    // A missing file reads as an empty one: the defaults.
    if (!iniFile.empty() && ini.load(iniFile)) {
        const std::string& s = IniSection;
        x = ini.readInteger(s, "X", x);
        showY = ini.readBool(s, "ShowY", showY);
        y = ini.readInteger(s, "Y", y);
        showZ = ini.readBool(s, "ShowZ", showZ);
        z = ini.readInteger(s, "Z", z);
        marks = ini.readBool(s, "Marks", marks);
    }
    {
        // One rebuild after all controls took their values.
        const QSignalBlocker blocks[] = {QSignalBlocker(cmbX), QSignalBlocker(cbxY), QSignalBlocker(cmbY),
                                         QSignalBlocker(cbxZ), QSignalBlocker(cmbZ), QSignalBlocker(cbxMarks)};
        // An X index outside the list selects nothing, and UpdateChart then places the bars by
        // name.
        cmbX->setCurrentIndex(x >= 0 && x < cmbX->count() ? x : -1);
        cbxY->setChecked(showY);
        SelectParam(cmbY, y);
        cbxZ->setChecked(showZ);
        SelectParam(cmbZ, z);
        cbxMarks->setChecked(marks);
    }
    // The one rebuild, after the blockers have gone out of scope.
    UpdateChart();
}

void TfrmSummary::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    // The base class settings are written first. Nothing more is written when the file can't be
    // written or loaded.
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string& s = IniSection;
    // X is saved as the list position (-1 for none), while Y and Z are saved as parameter numbers
    // (-1 for none), which is how LoadSettings reads them back.
    ini.writeInteger(s, "X", cmbX->currentIndex());
    ini.writeBool(s, "ShowY", cbxY->isChecked());
    ini.writeInteger(s, "Y", SelectedParam(cmbY));
    ini.writeBool(s, "ShowZ", cbxZ->isChecked());
    ini.writeInteger(s, "Z", SelectedParam(cmbZ));
    ini.writeBool(s, "Marks", cbxMarks->isChecked());
    ini.updateFile();
}

}  // namespace pelm
