/*
 * Draws every active training's strokes as one stroke parameter on X against up to two others, Y
 * on the left axis and Z on the right, and fills a grid with the trainings' own values. Each
 * change of the cream panel's drop-downs and boxes goes through UpdateChart. UpdateChart compares
 * a BuildStamp of the present state with the one the chart was last built from. It then either
 * lets the StrokeChartUpdater extend the newest training's series in place or builds the whole
 * chart anew. The options are kept as nine keys in the window's ini section, and ApplyOptions is
 * the one way they reach the controls.
 */
#include "windows/charts/untStrokeData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "windows/charts/chart_host.h"

namespace pelm {

namespace {

// The cream of the controls' panel, set apart from the form's colour.
constexpr TColor kCream = 0xF0FBFF;
// What an axis shows when its values are times (day fractions).
constexpr const char* kTimeLabels = "nn:ss";

// Each item's data is the parameter's number, so SelectedParam and SelectParam work by number, not
// by position in the list. Every entry shows without scrolling, and the visible count is at least
// one even for an empty list.
QComboBox* ParamList(QWidget* parent, const QString& hint, const std::vector<int>& params) {
    auto* combo = new QComboBox(parent);
    combo->setToolTip(hint);
    for (int p : params) combo->addItem(QString::fromStdString(GetStrokeParamName(p)), p);
    combo->setMaxVisibleItems(std::max(1, combo->count()));
    // As wide as its longest name in the present font: any choice shows whole.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QCheckBox* Option(QWidget* parent, const QString& caption, const QString& hint) {
    auto* box = new QCheckBox(caption, parent);
    box->setToolTip(hint);
    return box;
}

// "X  " and the parameter's long caption; the letter and its two blanks alone for none.
std::string AxisTitle(const char* letter, int param) {
    return std::string(letter) + "  " + GetStrokeParamLongCaption(param);
}

// The time label format is set on every axis but only matters where dateTime is on, that is, where
// the parameter's format is a time format.
void SetAxisLook(ChartAxis& axis, int param, TColor lineColor, const char* letter) {
    axis.dateTime = IsTimeFormat(GetStrokeParamFormat(param));
    axis.dateTimeFormat = kTimeLabels;
    axis.lineColor = lineColor;
    axis.title = AxisTitle(letter, param);
}

}  // namespace

// Gives -1 when nothing is chosen, otherwise the chosen item's parameter number.
int SelectedParam(const QComboBox& combo) {
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

// Both a negative number and a number missing from the list clear the selection, since findData
// gives -1 for the latter.
void SelectParam(QComboBox& combo, int param) {
    combo.setCurrentIndex(param < 0 ? -1 : combo.findData(param));
}

// ApplyOptions with the defaults must come after BuildControls, because it reads and sets the
// controls; it also builds the first chart.
TfrmStrokeData::TfrmStrokeData(TMDIMain* owner, IChartHost& host, QWidget* parent) : TfrmChart(owner, &host, parent) {
    setWindowTitle(QStringLiteral("Stroke Data"));
    IniSection = "StrokeData";
    Square = false;
    fitDataRows_ = true;
    Chart->setToolTip(QStringLiteral("Stroke data chart"));
    BuildControls();
    SetupDataColumns();
    ApplyOptions(Options{});
}

// LoadSettings comes after the window is attached, and it applies the stored options again.
// FillTrainings comes last so the trainings are listed with the final options and appearance.
TfrmStrokeData* TfrmStrokeData::Show(TMDIMain* owner, IChartHost& host, const std::string& iniFile,
                                     TWindowSizeMode placement, const Appearance& look) {
    auto* window = new TfrmStrokeData(owner, host);
    if (owner != nullptr)
        owner->AddMDIChild(window);
    else
        window->show();
    window->LoadSettings(iniFile, placement);
    window->UpdateAppearance(look.font, look.fontColor, look.formColor, look.listColor);
    window->FillTrainings(true);
    return window;
}

void TfrmStrokeData::BuildControls() {
    SetWidgetColor(pnlTraining4, kCream);
    // The cream stays whatever the palette: its captions stay black on it.
    QPalette captions = pnlTraining4->palette();
    // Text is black in the active and inactive groups and grey when disabled, so the Y and Z
    // controls that EnableControls switches off look greyed on the cream.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        captions.setColor(group, QPalette::WindowText, Qt::black);
    captions.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    pnlTraining4->setPalette(captions);
    // Column 0 keeps at least 72 pixels for the captions and boxes; column 1, with the drop-downs,
    // takes the spare width.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setColumnMinimumWidth(0, 72);
    grid->setColumnStretch(1, 1);
    const std::vector<int> params = VisibleStrokeParams();
    lblX = new QLabel(QStringLiteral("X axis"), pnlTraining4);
    cmbX = ParamList(pnlTraining4, QStringLiteral("X axis values"), params);
    cbxY = Option(pnlTraining4, QStringLiteral("Y axis"), QStringLiteral("Show Y axis"));
    cmbY = ParamList(pnlTraining4, QStringLiteral("Y axis values"), params);
    cbxYMarks = Option(pnlTraining4, QStringLiteral("Marks"), QStringLiteral("Show marks for Y values"));
    cbxYAverage = Option(pnlTraining4, QStringLiteral("Averages"), QStringLiteral("Show averages for Y values"));
    cbxZ = Option(pnlTraining4, QStringLiteral("Z axis"), QStringLiteral("Show Z axis"));
    cmbZ = ParamList(pnlTraining4, QStringLiteral("Z axis values"), params);
    cbxZMarks = Option(pnlTraining4, QStringLiteral("Marks"), QStringLiteral("Show marks for Z values"));
    cbxZAverage = Option(pnlTraining4, QStringLiteral("Averages"), QStringLiteral("Show averages for Z values"));
    grid->addWidget(lblX, 0, 0);
    grid->addWidget(cmbX, 0, 1);
    grid->addWidget(cbxY, 1, 0);
    grid->addWidget(cmbY, 1, 1);
    grid->addWidget(cbxYMarks, 2, 0);
    grid->addWidget(cbxYAverage, 2, 1);
    grid->addWidget(cbxZ, 3, 0);
    grid->addWidget(cmbZ, 3, 1);
    grid->addWidget(cbxZMarks, 4, 0);
    grid->addWidget(cbxZAverage, 4, 1);
    // Relies on pnlTraining4's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnlTraining4->layout())->addLayout(grid);

    // The three Z boxes go through cbxZClick instead of UpdateChart alone, so the training list is
    // refreshed as well; the Y marks and averages boxes just rebuild.
    for (QComboBox* combo : {cmbX, cmbY, cmbZ})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateChart(); });
    for (QCheckBox* box : {cbxY, cbxYMarks, cbxYAverage})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateChart(); });
    for (QCheckBox* box : {cbxZ, cbxZMarks, cbxZAverage})
        connect(box, &QCheckBox::toggled, this, [this] { cbxZClick(); });
}

// Column 0 holds the row captions, then one column per visible training parameter, with its
// caption in row 0. For three parameters the grid has four columns. The row count is kept but
// never drops below two: the header and one row.
void TfrmStrokeData::SetupDataColumns() {
    const std::vector<int> params = VisibleTrainingParams();
    DataModel()->updateGrid([&params](TextGrid& grid) {
        grid.SetSize(static_cast<int>(params.size()) + 1, std::max(grid.RowCount(), 2));
        for (std::size_t c = 0; c < params.size(); ++c)
            grid.SetCell(static_cast<int>(c) + 1, 0, GetTrainingParamCaption(params[c]));
    });
}

// ---- The controls' state ------------------------------------------------------------

TfrmStrokeData::Options TfrmStrokeData::CurrentOptions() const {
    // A snapshot of the controls; an axis with no selection reads as -1.
    Options o;
    o.X = SelectedParam(*cmbX);
    o.ShowY = cbxY->isChecked();
    o.Y = SelectedParam(*cmbY);
    o.AverageY = cbxYAverage->isChecked();
    o.MarksY = cbxYMarks->isChecked();
    o.ShowZ = cbxZ->isChecked();
    o.Z = SelectedParam(*cmbZ);
    o.AverageZ = cbxZAverage->isChecked();
    o.MarksZ = cbxZMarks->isChecked();
    return o;
}

// The blockers live in the inner block, so they are released before UpdateChart runs once for all
// nine changes. The base list refresh follows so the list matches the new Z state.
void TfrmStrokeData::ApplyOptions(const Options& o) {
    {
        // One rebuild for all of them, not one per control.
        const QSignalBlocker bx(cmbX), by(cmbY), bz(cmbZ), cy(cbxY), cym(cbxYMarks), cya(cbxYAverage), cz(cbxZ),
            czm(cbxZMarks), cza(cbxZAverage);
        SelectParam(*cmbX, o.X);
        cbxY->setChecked(o.ShowY);
        SelectParam(*cmbY, o.Y);
        cbxYAverage->setChecked(o.AverageY);
        cbxYMarks->setChecked(o.MarksY);
        cbxZ->setChecked(o.ShowZ);
        SelectParam(*cmbZ, o.Z);
        cbxZAverage->setChecked(o.AverageZ);
        cbxZMarks->setChecked(o.MarksZ);
    }
    UpdateChart();
    TfrmChart::clbTrainingsClick();
}

// ---- Chart and grid -----------------------------------------------------------------

void TfrmStrokeData::UpdateChart() {
    // InverseZ must be set before StampNow, which reads it. In place, only the newest, that is the
    // last active, training is handed to the updater, and extended_ ends with the updater's own
    // answer. built_ is stored on both paths, so the next call compares against what is shown now.
    PrepareChart();
    InverseZ = cbxZ->isChecked();
    const Options o = CurrentOptions();
    BuildStamp now = StampNow(o);
    extended_ = CanExtend(now);
    if (extended_) {
        TTraining* newest = Host()->TrainingRef(now.trainings.back().index);
        Renderer()->Update([this, newest](ChartModel& model) { extended_ = updater_->Update(model, *newest); });
    } else {
        BuildWhole(now);
    }
    built_ = std::move(now);
    haveBuilt_ = true;
    EnableControls(o);
}

const ChartModel& TfrmStrokeData::ChartData() const { return Renderer()->model(); }

// The font colour is recorded as the axis line colour, and the right axis is drawn inverted only
// when the Z box is checked and the host asks for inverse colours. Out-of-range parameters such as
// -1 get a default entry, so every stamp has exactly three entries. Only non-null, active
// trainings are recorded, in host order, with their index and a snapshot of their source data.
TfrmStrokeData::BuildStamp TfrmStrokeData::StampNow(const Options& o) {
    BuildStamp stamp;
    stamp.options = o;
    stamp.lines = CurrentAppearance().fontColor;
    StrokeChartOptions& chart = stamp.chart;
    chart.xParam = o.X;
    chart.leftParam = o.Y;
    chart.rightParam = o.Z;
    chart.showLeft = o.ShowY;
    chart.leftAverage = o.AverageY;
    chart.leftMarks = o.MarksY;
    chart.showRight = o.ShowZ;
    chart.rightAverage = o.AverageZ;
    chart.rightMarks = o.MarksZ;
    chart.inverseRight = InverseZ && Host()->InverseColor();
    chart.live = false;
    chart.showCurrent = false;
    for (int param : {o.X, o.Y, o.Z})
        stamp.entries.push_back(param >= 0 && param < StrokeParameterCount ? StrokeParameters[static_cast<std::size_t>(param)]
                                                                           : ParameterType{});
    for (int i = 0; i < Host()->TrainingCount(); ++i) {
        const TTraining* t = Host()->TrainingRef(i);
        if (t == nullptr || t->Header.Active == 0) continue;
        TrainingStamp& ts = stamp.trainings.emplace_back();
        ts.training = t;
        ts.index = i;
        ts.source = StrokeChartSource::Of(*t);
    }
    return stamp;
}

namespace {

// Every listed catalogue field must match; any change, such as a new range or a new name, forces a
// whole rebuild.
bool SameEntry(const ParameterType& a, const ParameterType& b) {
    return a.Order == b.Order && a.AxisMode == b.AxisMode && a.Min == b.Min && a.Max == b.Max &&
           a.Increment == b.Increment && a.SeriesStyle == b.SeriesStyle && a.Unit == b.Unit &&
           a.ShortName == b.ShortName && a.LongName == b.LongName && a.Format == b.Format;
}

}  // namespace

// Once haveBuilt_ is set, was.entries has three elements like now.entries, so the loop stays in
// range. Example: with A and B active, new strokes in B allow an extension. A change in A, or
// activating a third training, changes a source or the count and forces a rebuild.
bool TfrmStrokeData::CanExtend(const BuildStamp& now) const {
    const BuildStamp& was = built_;
    if (!haveBuilt_ || updater_ == nullptr || now.trainings.empty()) return false;
    if (!(now.options == was.options) || now.chart.inverseRight != was.chart.inverseRight || now.lines != was.lines)
        return false;
    for (std::size_t k = 0; k < now.entries.size(); ++k)
        if (!SameEntry(now.entries[k], was.entries[k])) return false;
    if (now.trainings.size() != was.trainings.size()) return false;
    for (std::size_t k = 0; k < now.trainings.size(); ++k) {
        const TrainingStamp& a = now.trainings[k];
        const TrainingStamp& b = was.trainings[k];
        if (a.training != b.training || a.index != b.index) return false;
        // The newest training's own changes are the updater's to judge.
        if (k + 1 == now.trainings.size()) break;
        // The others set the axes the newest one widens: they must be as they were.
        if (a.source != b.source) return false;
    }
    return true;
}

// Every training but the last is drawn directly. The last goes through a fresh updater, which
// later extensions continue from. A single training is both the first and the last, so it sets the
// axes from the catalogue and owns the updater.
void TfrmStrokeData::BuildWhole(const BuildStamp& now) {
    const Options& o = now.options;
    ChartModel model;
    SetAxisLook(model.bottom, o.X, now.lines, "X");
    SetAxisLook(model.left, o.Y, now.lines, "Y");
    SetAxisLook(model.right, o.Z, now.lines, "Z");
    model.right.titleAngle = 90;
    StrokeChartOptions chart = now.chart;
    // The first active training sets the axes from the catalogue; the others only widen them.
    chart.useCatalogue = true;
    // With no active trainings updater_ stays null, which keeps CanExtend false on the next call.
    updater_.reset();
    for (std::size_t k = 0; k < now.trainings.size(); ++k) {
        const TTraining& t = *Host()->TrainingRef(now.trainings[k].index);
        if (k + 1 == now.trainings.size()) {
            updater_ = std::make_unique<StrokeChartUpdater>(chart);
            updater_->Build(model, t);
        } else {
            BuildStrokeChart(model, t, chart);
        }
        chart.useCatalogue = false;
    }
    Renderer()->Render(std::move(model));
}

// Only the Y and Z sub-controls follow their show boxes; the X drop-down stays enabled.
void TfrmStrokeData::EnableControls(const Options& o) {
    cmbY->setEnabled(o.ShowY);
    cbxYAverage->setEnabled(o.ShowY);
    cbxYMarks->setEnabled(o.ShowY);
    cmbZ->setEnabled(o.ShowZ);
    cbxZAverage->setEnabled(o.ShowZ);
    cbxZMarks->setEnabled(o.ShowZ);
}

void TfrmStrokeData::FillData() { FillTrainingValues(VisibleTrainingParams()); }

// ---- Operations of the chart window -------------------------------------------------

void TfrmStrokeData::FillTrainings(bool selectFirst) {
    // The base list refresh comes first, then the chart and the value grid follow the new
    // trainings, as in the three list handlers below.
    TfrmChart::FillTrainings(selectFirst);
    UpdateChart();
    FillData();
}

// A missing training gets an empty caption.
void TfrmStrokeData::GetTrainingCaption(int index, std::string& caption) {
    const TTraining* t = Host()->TrainingRef(index);
    caption = t != nullptr ? DescribeHeader(t->Header, Host()->TrainingsLegend(), false) : std::string();
}

void TfrmStrokeData::UpdateInfo() {
    // The image of a stroke chart carries no info text.
    lblInfo->clear();
    // The info panel collapses to a single pixel's height.
    pnlTraining1->setFixedHeight(1);
}

void TfrmStrokeData::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    for (QComboBox* combo : {cmbX, cmbY, cmbZ}) SetListColors(combo, listColor, fontColor);
    // The axis lines follow the font colour.
    if (cmbX != nullptr) UpdateChart();
    repaint();
}

// Items are renamed in place and keep their parameter numbers, so the selections stay; the grid's
// column captions are written again.
void TfrmStrokeData::ParameterNamesChanged() {
    for (QComboBox* combo : {cmbX, cmbY, cmbZ}) RenameParamItems(combo, GetStrokeParamName);
    SetupDataColumns();
}

void TfrmStrokeData::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    UpdateChart();
    FillData();
}

void TfrmStrokeData::clbTrainingsClickCheck() {
    TfrmChart::clbTrainingsClickCheck();
    UpdateChart();
    FillData();
}

void TfrmStrokeData::clbTrainingsDblClick() {
    TfrmChart::clbTrainingsDblClick();
    UpdateChart();
    FillData();
}

void TfrmStrokeData::cbxZClick() {
    UpdateChart();
    // The list's pen samples follow InverseZ.
    TfrmChart::clbTrainingsClick();
}

// ---- Settings -----------------------------------------------------------------------

std::vector<std::string> TfrmStrokeData::OwnKeys() const {
    // The base keys plus the nine option keys, the same names LoadSettings and SaveSettings use.
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    for (const char* key : {"X", "ShowY", "Y", "AverageY", "MarksY", "ShowZ", "Z", "AverageZ", "MarksZ"})
        keys.emplace_back(key);
    return keys;
}

// Each key falls back to its default. ApplyOptions runs even when the file is missing or
// unreadable, so the controls then return to the defaults.
void TfrmStrokeData::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    TfrmChart::LoadSettings(iniFile, placement);
    if (IniSection.empty()) return;
    Options o;
    IniFile ini;
    // A missing file reads as an empty one: the defaults.
    if (!iniFile.empty() && ini.load(iniFile)) {
        const std::string& s = IniSection;
        o.X = ini.readInteger(s, "X", o.X);
        o.ShowY = ini.readBool(s, "ShowY", o.ShowY);
        o.Y = ini.readInteger(s, "Y", o.Y);
        o.AverageY = ini.readBool(s, "AverageY", o.AverageY);
        o.MarksY = ini.readBool(s, "MarksY", o.MarksY);
        o.ShowZ = ini.readBool(s, "ShowZ", o.ShowZ);
        o.Z = ini.readInteger(s, "Z", o.Z);
        o.AverageZ = ini.readBool(s, "AverageZ", o.AverageZ);
        o.MarksZ = ini.readBool(s, "MarksZ", o.MarksZ);
    }
    ApplyOptions(o);
}

// Nothing is written without a section, a file name, or a writable and loadable file. The existing
// file is loaded first so its other sections are kept when updateFile writes it back.
void TfrmStrokeData::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const Options o = CurrentOptions();
    const std::string& s = IniSection;
    ini.writeInteger(s, "X", o.X);
    ini.writeBool(s, "ShowY", o.ShowY);
    ini.writeInteger(s, "Y", o.Y);
    ini.writeBool(s, "AverageY", o.AverageY);
    ini.writeBool(s, "MarksY", o.MarksY);
    ini.writeBool(s, "ShowZ", o.ShowZ);
    ini.writeInteger(s, "Z", o.Z);
    ini.writeBool(s, "AverageZ", o.AverageZ);
    ini.writeBool(s, "MarksZ", o.MarksZ);
    ini.updateFile();
}

}  // namespace pelm
