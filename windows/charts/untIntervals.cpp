/*
 * Builds the intervals window and keeps its chart model, `chart_`, in step with the controls.
 * SetupChart sets up the 3D look of `chart_` and lays an IntervalBarsView over the 2D chart.
 * BuildIntervalControls makes the parameter combo, the grouping radios, the zoom, rotation and
 * elevation bars and the marks and 3D checks, and wires them. UpdateChart rebuilds the series of
 * `chart_` and their tags in `tags_` from the active trainings. Redraw then hands `chart_` either
 * to the 3D view or to the 2D renderer, whichever `view3D.enabled` selects. The view handlers only
 * change `chart_.view3D` and redraw; showEvent and LoadSettings set the controls with signals
 * blocked and then run each handler once themselves.
 */
#include "windows/charts/untIntervals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <qcustomplot.h>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/interval_bars_view.h"

namespace pelm {

namespace {

// A horizontal bar with the given range and tooltip; its Qt parent owns and deletes it.
QScrollBar* NewScrollBar(QWidget* parent, int min, int max, const char* hint) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(min, max);
    bar->setToolTip(QString::fromUtf8(hint));
    return bar;
}

}  // namespace

// The order matters: SetupChart makes `bars3D_`, which Redraw needs, and BuildIntervalControls
// makes the combo and checks that UpdateChart reads at the end.
TfrmIntervals::TfrmIntervals(TMDIMain* owner, IChartHost* host, QWidget* parent)
    : ComparisonWindow(owner, host, parent) {
    setWindowTitle(QStringLiteral("Intervals"));
    IniSection = "Intervals";
    fitDataRows_ = true;
    SetupChart();
    BuildIntervalControls();
    SetupGrid();
    UpdateChart();
}

void TfrmIntervals::SetupChart() {
    ChartView3D& view = chart_.view3D;
    view.enabled = true;
    view.backWallColor = clSilver;
    view.backColor = clSilver;
    view.depthPercent = 50;
    view.depthAxisIncrement = 1.0;
    view.elevation = kInitialElevation;
    view.rotation = kInitialRotation;
    view.zoomPercent = kInitialZoom;
    view.perspective = true;
    chart_.bottom.title = "Interval";
    chart_.left.dateTimeFormat = "nn:ss";
    chart_.legendVisible = false;

    // The 3D view lies over the 2D chart in the chart's panel; one of them shows.
    bars3D_ = new IntervalBarsView(pnlChart);
    // The panel is filled with the chart's back colour because PlaceChart insets both views by
    // kChartBorder, so the panel's own background shows as the frame around them.
    QPalette pal = pnlChart->palette();
    pal.setColor(QPalette::Window, PaintColor(view.backColor));
    pnlChart->setPalette(pal);
    pnlChart->setAutoFillBackground(true);
    Renderer()->SetBackground(PaintColor(view.backColor));
    // Sizes both views once now; the event filter sizes them again on every resize of the panel.
    PlaceChart();
}

void TfrmIntervals::BuildIntervalControls() {
    // Captions left of their controls; the two radio buttons and the two check boxes
    // stand where the narrow trainings area has room for their captions.
    auto* choices = new QWidget(pnlTraining3);
    auto* grid = new QGridLayout(choices);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    lblValues = new QLabel(QStringLiteral("Data"), choices);
    cmbValues = new QComboBox(choices);
    cmbValues->setToolTip(QStringLiteral("Data values"));
    // Each entry carries its parameter number as item data, so SelectedParam and SelectParam work
    // by parameter, not by position in the list.
    for (const int param : VisibleIntervalParams())
        cmbValues->addItem(QString::fromStdString(GetIntervalParamName(param)), param);
    // Tall enough to list every entry without scrolling; at least 1 when there are no entries.
    cmbValues->setMaxVisibleItems(std::max(1, cmbValues->count()));
    // Runs before the connects below, so no UpdateChart fires while the window is still being
    // built.
    SelectParam(kDefaultValues);
    lblGroupBy = new QLabel(QStringLiteral("Group by"), choices);
    rbtInterval = new QRadioButton(QStringLiteral("Interval"), choices);
    // The two radios share a parent, so Qt keeps exactly one of them checked.
    rbtInterval->setChecked(true);
    rbtTraining = new QRadioButton(QStringLiteral("Training"), choices);
    grid->addWidget(lblValues, 0, 0);
    grid->addWidget(cmbValues, 0, 1);
    grid->addWidget(lblGroupBy, 1, 0);
    grid->addWidget(rbtInterval, 1, 1);
    grid->addWidget(rbtTraining, 2, 1);
    pnlTraining3->layout()->addWidget(choices);

    auto* view = new QWidget(pnlTraining4);
    auto* bars = new QGridLayout(view);
    bars->setContentsMargins(0, 2, 0, 2);
    bars->setHorizontalSpacing(5);
    bars->setVerticalSpacing(2);
    bars->setColumnStretch(1, 1);
    // Zoom runs from 10 to 150 percent; rotation and elevation both run from 260 to 370.
    sbrZoom = NewScrollBar(view, 10, 150, "Zoom factor when viewed in 3D");
    sbrRotation = NewScrollBar(view, 260, 370, "Rotation when viewed in 3D");
    sbrElevation = NewScrollBar(view, 260, 370, "Elevation when viewed in 3D");
    // Pairs each caption with its bar; `values` points at the three label members so the loop can
    // create them in place.
    const std::pair<const char*, QScrollBar*> rows[] = {
        {"Zoom", sbrZoom}, {"Rotation", sbrRotation}, {"Elevation", sbrElevation}};
    QLabel** values[] = {&lblZoom, &lblRotation, &lblElevation};
    for (int r = 0; r < 3; ++r) {
        bars->addWidget(new QLabel(QString::fromUtf8(rows[r].first), view), r, 0);
        bars->addWidget(rows[r].second, r, 1);
        *values[r] = new QLabel(view);
        // Wide enough for the widest position, so the bars keep their length.
        (*values[r])->setMinimumWidth((*values[r])->fontMetrics().horizontalAdvance(QStringLiteral("370")));
        bars->addWidget(*values[r], r, 2);
    }
    auto* checks = new QWidget(view);
    auto* checkRow = new QHBoxLayout(checks);
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->setSpacing(5);
    cbxMarks = new QCheckBox(QStringLiteral("Marks"), checks);
    cbxMarks->setToolTip(QStringLiteral("Show marks"));
    cbx3D = new QCheckBox(QStringLiteral("3D"), checks);
    cbx3D->setToolTip(QStringLiteral("View chart in 3D"));
    cbx3D->setChecked(true);
    checkRow->addWidget(cbxMarks, 1);
    checkRow->addWidget(cbx3D, 1);
    bars->addWidget(checks, 3, 0, 1, 3);
    pnlTraining4->layout()->addWidget(view);
    // The chart's look as made, until the settings or the first showing say otherwise.
    sbrZoom->setValue(kInitialZoom);
    sbrRotation->setValue(kInitialRotation);
    sbrElevation->setValue(kInitialElevation);
    lblZoom->setNum(kInitialZoom);
    lblRotation->setNum(kInitialRotation);
    lblElevation->setNum(kInitialElevation);

    connect(cmbValues, &QComboBox::currentIndexChanged, this, [this] { UpdateChart(); });
    // Switching the grouping toggles both radios; only the one that turns on refreshes, so the
    // chart is rebuilt once per switch.
    for (QRadioButton* radio : {rbtInterval, rbtTraining})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) UpdateChart();
        });
    connect(sbrZoom, &QScrollBar::valueChanged, this, [this] { sbrZoomChange(); });
    connect(sbrRotation, &QScrollBar::valueChanged, this, [this] { sbrRotationChange(); });
    connect(sbrElevation, &QScrollBar::valueChanged, this, [this] { sbrElevationChange(); });
    connect(cbxMarks, &QCheckBox::toggled, this, [this] { cbxMarksClick(); });
    connect(cbx3D, &QCheckBox::toggled, this, [this] { cbx3DClick(); });
}

std::vector<int> TfrmIntervals::GridParams() const { return VisibleTrainingParams(); }

int TfrmIntervals::SelectedParam() const {
    // Returns -1 when no entry is current, for example after SelectParam got a value outside the
    // range.
    return cmbValues->currentIndex() < 0 ? -1 : cmbValues->currentData().toInt();
}

void TfrmIntervals::SelectParam(int param) {
    // A number outside 0 to IntervalParameterCount-1 clears the selection. A number that has no
    // entry gives -1 from findData and clears it too, so SelectParam(-5) leaves SelectedParam at
    // -1.
    cmbValues->setCurrentIndex(param < 0 || param >= IntervalParameterCount ? -1 : cmbValues->findData(param));
}

bool TfrmIntervals::GroupByInterval() const { return rbtInterval->isChecked(); }

// ---- Layout -------------------------------------------------------------------------------

bool TfrmIntervals::eventFilter(QObject* watched, QEvent* event) {
    // The base filter runs first and its result is returned unchanged; this only adds the
    // re-placing of the views.
    const bool handled = TfrmChart::eventFilter(watched, event);
    if (watched == pnlChart && event->type() == QEvent::Resize) PlaceChart();
    return handled;
}

void TfrmIntervals::PlaceChart() {
    // A 400×300 panel gives an inner rectangle at (25,25) of 350×250, shared by the 2D chart and
    // the 3D view.
    const QRect inner = pnlChart->rect().adjusted(kChartBorder, kChartBorder, -kChartBorder, -kChartBorder);
    Chart->setGeometry(inner);
    bars3D_->setGeometry(inner);
}

void TfrmIntervals::showEvent(QShowEvent* event) {
    TfrmChart::showEvent(event);
    // The scroll bars take the chart's present look.
    const ChartView3D& view = chart_.view3D;
    // The blockers stay alive until the function returns, so the three setValue calls run no
    // handler; the handlers are then called once each to update the labels and redraw.
    const QSignalBlocker blocks[] = {QSignalBlocker(sbrZoom), QSignalBlocker(sbrRotation),
                                     QSignalBlocker(sbrElevation)};
    sbrZoom->setValue(view.zoomPercent);
    sbrRotation->setValue(view.rotation);
    sbrElevation->setValue(view.elevation);
    sbrZoomChange();
    sbrRotationChange();
    sbrElevationChange();
}

// ---- View controls ------------------------------------------------------------------------

void TfrmIntervals::sbrZoomChange() {
    // Only the look changes, so Redraw is enough; the series stay as they are.
    chart_.view3D.zoomPercent = sbrZoom->value();
    lblZoom->setNum(sbrZoom->value());
    Redraw();
}

void TfrmIntervals::sbrRotationChange() {
    chart_.view3D.rotation = sbrRotation->value();
    lblRotation->setNum(sbrRotation->value());
    Redraw();
}

void TfrmIntervals::sbrElevationChange() {
    chart_.view3D.elevation = sbrElevation->value();
    lblElevation->setNum(sbrElevation->value());
    Redraw();
}

void TfrmIntervals::cbxMarksClick() {
    // Covers the series that exist now; UpdateChart passes the same check to the series it builds
    // later.
    for (ChartSeries& s : chart_.series) s.marksVisible = cbxMarks->isChecked();
    Redraw();
}

void TfrmIntervals::cbx3DClick() {
    // The bars are disabled in 2D because only the 3D view uses them.
    for (QScrollBar* bar : {sbrZoom, sbrRotation, sbrElevation}) bar->setEnabled(cbx3D->isChecked());
    chart_.view3D.enabled = cbx3D->isChecked();
    // UpdateChart, not just Redraw, because it also reads the check into `view3D.enabled` itself.
    UpdateChart();
}

void TfrmIntervals::Redraw() {
    if (chart_.view3D.enabled) {
        // Whichever view is shown gets the model; the other is hidden, so the two never show at
        // once over the same rectangle.
        bars3D_->SetModel(chart_);
        Chart->hide();
        bars3D_->show();
    } else {
        RenderChart(chart_);
        bars3D_->hide();
        Chart->show();
    }
}

// ---- Chart and grid -----------------------------------------------------------------------

void TfrmIntervals::UpdateChart() {
    PrepareChart();
    // Series and tags are cleared together because `tags_[s]` describes series s, and GetMarkText
    // indexes the tags by series.
    chart_.ClearSeries();
    tags_.clear();
    chart_.view3D.enabled = cbx3D->isChecked();
    const int param = SelectedParam();
    IChartHost* host = Host();
    // Ends as the highest interval index among the active trainings: a training with 4 intervals
    // gives 3. A training with one interval or none gives 0 or -1, which leaves `maxIndex` at 0.
    int maxIndex = 0;
    for (int i = 0; i < host->TrainingCount(); ++i)
        if (const TTraining* t = ActiveTraining(i))
            maxIndex = std::max(maxIndex, static_cast<int>(t->Intervals.size()) - 1);
    // Without a training of two or more intervals the chart stays empty, titles and all.
    if (maxIndex == 0) {
        Redraw();
        return;
    }
    const bool marks = cbxMarks->isChecked();
    // The value axis uses a time format only when a parameter is selected and that parameter is
    // formatted as a time.
    chart_.left.dateTime = param >= 0 && IsTimeFormat(GetIntervalParamFormat(param));
    if (GroupByInterval()) {
        chart_.bottom.title = "Intervals";
        // One BuildIntervalChart call per active training, each tagged with its registry index.
        for (int i = 0; i < host->TrainingCount(); ++i) {
            const TTraining* t = ActiveTraining(i);
            if (t == nullptr) continue;
            BuildIntervalChart(chart_, *t, param, maxIndex, marks);
            tags_.push_back(i);
        }
    } else {
        chart_.bottom.title = "Trainings";
        // One pass per interval index: 3 active trainings and `maxIndex` 4 give k = 0..4 with 3
        // bars each, and `tags_` ends as {0,1,2,3,4}. The tag is pushed only on the first
        // training's call, the one that gets true as its last argument.
        for (int k = 0; k <= maxIndex; ++k) {
            int counter = 0;
            int n = 0;
            for (int i = 0; i < host->TrainingCount(); ++i) {
                const TTraining* t = ActiveTraining(i);
                if (t == nullptr) continue;
                AddIntervalBar(chart_, *t, counter, param, k, marks, n == 0);
                if (n == 0) tags_.push_back(k);
                // Labels the point just added, the bar of this training at interval k, with the
                // training's bar label.
                chart_.series.back().points.back().label = BarLabel(*t, host->TrainingsLegend());
                ++n;
            }
        }
    }
    // Mark texts are filled only after every series exists, because GetMarkText looks its series
    // up through the finished `tags_`.
    for (std::size_t s = 0; s < chart_.series.size(); ++s) {
        std::vector<ChartPoint>& points = chart_.series[s].points;
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k].markText = GetMarkText(static_cast<int>(s), static_cast<int>(k));
    }
    chart_.left.title = cmbValues->currentText().toStdString();
    Redraw();
}

std::string TfrmIntervals::GetMarkText(int series, int valueIndex) const {
    // Any series without a tag, or a negative index, gets no text.
    if (series < 0 || series >= static_cast<int>(tags_.size()) || valueIndex < 0) return {};
    const int param = SelectedParam();
    IChartHost* host = Host();
    const TTraining* t = nullptr;
    int interval = 0;
    if (GroupByInterval()) {
        // Grouped by interval, the series tag is the training's registry index and the bar index
        // is the interval.
        t = ActiveTraining(tags_[static_cast<std::size_t>(series)]);
        interval = valueIndex;
    } else {
        // Grouped by training, the bar index counts active trainings in registry order, and n
        // grows only for active ones. With [active, inactive, active] and valueIndex 1, the third
        // entry is chosen.
        int n = 0;
        for (int i = 0; i < host->TrainingCount() && t == nullptr; ++i)
            if (const TTraining* active = ActiveTraining(i); active != nullptr && n++ == valueIndex) t = active;
        interval = tags_[static_cast<std::size_t>(series)];
    }
    // No text when no training matches or the training has fewer intervals than the bar's index,
    // as with a shorter training.
    if (t == nullptr || interval >= static_cast<int>(t->Intervals.size())) return {};
    return FormatIntervalParam(t->Intervals[static_cast<std::size_t>(interval)], param);
}

// ---- Overrides ----------------------------------------------------------------------------

void TfrmIntervals::UpdateInfo() {
    const QFont& f = font();
    // Uses the pixel size when the font has one; otherwise converts points at the screen's DPI. A
    // 10-point font at 96 DPI gives 13.33 pixels, so the strip is 20 high.
    const double pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * logicalDpiY() / 72.0;
    // Rounded half to even, as the rest of the program rounds.
    pnlTraining1->setFixedHeight(static_cast<int>(std::abs(std::nearbyint(1.5 * pixels))));
    // The info line names the grouping that is checked.
    const QRadioButton* shown = rbtInterval->isChecked() ? rbtInterval : rbtTraining;
    lblInfo->setText(QStringLiteral("Grouped by : %1").arg(shown->text()));
}

void TfrmIntervals::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TfrmChart::UpdateAppearance(font, fontColor, formColor, listColor);
    // The chart keeps its own ground whatever the window's colours.
    Renderer()->SetBackground(PaintColor(chart_.view3D.backColor));
    // The 3D view paints its own text, so it takes the font and text colour directly.
    bars3D_->setFont(font);
    bars3D_->SetTextColor(PaintColor(fontColor));
    StyleCombo(cmbValues, fontColor, listColor);
    // The positions' labels keep the widest position's width in the new font.
    for (QLabel* label : {lblZoom, lblRotation, lblElevation})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("370")));
    FitTrainingsArea();
    Redraw();
    repaint();
}

void TfrmIntervals::ParameterNamesChanged() {
    SetupGrid();
}

// ---- Settings -----------------------------------------------------------------------------

std::vector<std::string> TfrmIntervals::OwnKeys() const {
    // The base keys plus the seven that LoadSettings and SaveSettings use under IniSection.
    std::vector<std::string> keys = TfrmChart::OwnKeys();
    keys.insert(keys.end(), {"Values", "GroupByInterval", "Zoom", "Rotation", "Elevation", "Marks", "3D"});
    return keys;
}

void TfrmIntervals::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    TfrmChart::LoadSettings(iniFile, placement);
    // Without a section, only the base settings are loaded.
    if (IniSection.empty()) return;
    int values = kDefaultValues;
    bool byInterval = kDefaultGroupByInterval;
    int zoom = kDefaultZoom;
    int rotation = kDefaultRotation;
    int elevation = kDefaultElevation;
    bool marks = kDefaultMarks;
    bool view3D = kDefault3D;
    IniFile ini;
    // A missing file reads as an empty one: the defaults.
    if (!iniFile.empty() && ini.load(iniFile)) {
        const std::string& s = IniSection;
        values = ini.readInteger(s, "Values", values);
        byInterval = ini.readBool(s, "GroupByInterval", byInterval);
        zoom = ini.readInteger(s, "Zoom", zoom);
        rotation = ini.readInteger(s, "Rotation", rotation);
        elevation = ini.readInteger(s, "Elevation", elevation);
        marks = ini.readBool(s, "Marks", marks);
        view3D = ini.readBool(s, "3D", view3D);
    }
    {
        // The handlers run once each below, in their order.
        const QSignalBlocker blocks[] = {QSignalBlocker(cmbValues),   QSignalBlocker(rbtInterval),
                                         QSignalBlocker(rbtTraining), QSignalBlocker(sbrZoom),
                                         QSignalBlocker(sbrRotation), QSignalBlocker(sbrElevation),
                                         QSignalBlocker(cbxMarks),    QSignalBlocker(cbx3D)};
        SelectParam(values);
        rbtInterval->setChecked(byInterval);
        rbtTraining->setChecked(!byInterval);
        // Each value is clamped to its bar's range, so a stored zoom of 200 becomes 150.
        sbrZoom->setValue(ClampInt(zoom, sbrZoom->minimum(), sbrZoom->maximum()));
        sbrRotation->setValue(ClampInt(rotation, sbrRotation->minimum(), sbrRotation->maximum()));
        sbrElevation->setValue(ClampInt(elevation, sbrElevation->minimum(), sbrElevation->maximum()));
        cbxMarks->setChecked(marks);
        cbx3D->setChecked(view3D);
    }
    // UpdateChart sets only `enabled` in `view3D`, so the three bar handlers are still needed to
    // copy zoom, rotation and elevation into the model. cbx3DClick then enables the bars to match
    // and rebuilds once more.
    UpdateChart();
    sbrZoomChange();
    sbrRotationChange();
    sbrElevationChange();
    cbxMarksClick();
    cbx3DClick();
}

void TfrmIntervals::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    // Nothing of this window is written without a section, without a path, or when the file is not
    // writable. Nothing is written either when the file fails to load.
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string& s = IniSection;
    // Can store -1 when nothing is selected; loading it back goes through SelectParam and again
    // selects nothing.
    ini.writeInteger(s, "Values", SelectedParam());
    ini.writeBool(s, "GroupByInterval", rbtInterval->isChecked());
    ini.writeInteger(s, "Zoom", sbrZoom->value());
    ini.writeInteger(s, "Rotation", sbrRotation->value());
    ini.writeInteger(s, "Elevation", sbrElevation->value());
    ini.writeBool(s, "Marks", cbxMarks->isChecked());
    ini.writeBool(s, "3D", cbx3D->isChecked());
    ini.updateFile();
}

}  // namespace pelm
