/*
 * Shows one training at a time, picked from a drop-down because the trainings list is hidden: its
 * force curve on the base chart, browse controls to step through, delete or average curves, a
 * stroke chart plotting chosen stroke parameters on X, Y and Z axes, and two value areas with the
 * session summary and the current stroke's values. Construction must run BuildControls before
 * BuildValueDisplays, because the session area joins the row that BuildControls creates. Refresh
 * is the central path: it reads the selection, sets the browse buttons, then redraws the curve
 * chart and the data area. UpdateDataArea keeps a stroke chart updater and a stamp of what it was
 * built from, so an unchanged setup is updated in place rather than rebuilt. Settings hold the
 * axis choices, the splitter height and the trainings width.
 */
#include "windows/charts/untSession.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "ui/untMDIMain.h"
#include "windows/charts/chart_host.h"
#include "windows/values/ValueArea.h"
#include "windows/values/ValueArea_data.h"
#include "windows/values/value_cell_geometry.h"
#include "windows/values/value_cell_paint.h"

namespace pelm {

namespace {

// Date-time label format, used only by axes whose parameter has a time format.
constexpr const char* kTimeLabels = "nn:ss";
// Trainings width when the ini has none, and the floor when the width follows the captions.
constexpr int kDefaultTrainingsWidth = 410;
constexpr int kCurveEditWidth = 36;
// The stroke chart's bottom ticks where it has room (the plot's own default).
constexpr int kStrokeChartTicks = 5;

// A negative param means the axis shows nothing: no date-time labels and a title of the letter
// alone.
void SetAxisLook(ChartAxis& axis, int param, TColor lineColor, const char* letter) {
    axis.dateTime = param >= 0 && IsTimeFormat(GetStrokeParamFormat(param));
    axis.dateTimeFormat = kTimeLabels;
    axis.lineColor = lineColor;
    // Two blanks after the letter; the letter alone while no parameter is shown.
    axis.title = param >= 0 ? std::string(letter) + "  " + GetStrokeParamLongCaption(param) : std::string(letter);
}

}  // namespace

// Order matters: BuildValueDisplays adds to dataRow_ and reads IniFile(), ShowPlayLook needs
// btbPlay, and Refresh needs the combo and btbAverage to exist.
TfrmSession::TfrmSession(TMDIMain* owner, IChartHost& host, QWidget* parent) : CurveWindow(owner, &host, parent) {
    setWindowTitle(QStringLiteral("Session"));
    IniSection = "Session";
    Square = true;
    TrainingsWidth = 500;
    Chart->setToolTip(QStringLiteral("Force curves chart"));
    BuildControls();
    BuildValueDisplays();
    BuildDataMenu();
    ShowPlayLook();
    Refresh();
}

TfrmSession::~TfrmSession() {
    // Each area lets go of its data before the data goes.
    delete StrokeArea;
    delete SessionArea;
    StrokeArea = nullptr;
    SessionArea = nullptr;
}

// Hides the list and the grid and fills the data area with a row holding the stroke chart;
// BuildValueDisplays later appends the session area to that row.
void TfrmSession::BuildControls() {
    pnlTrainings->setMinimumWidth(230);
    pnlList->setVisible(false);
    static_cast<QVBoxLayout*>(pnlTrainings->layout())->setStretchFactor(pnlTraining2, 1);
    BuildPanel(pnlTraining3);
    BuildBrowseControls();

    // The stroke chart takes the data area; the grid is kept but not shown.
    sgdData->setVisible(false);
    auto* row = new QHBoxLayout();
    dataRow_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    StrokeChart = new QCustomPlot(pnlData);
    StrokeChart->setObjectName(QStringLiteral("StrokeChart"));
    StrokeChart->setToolTip(QStringLiteral("Stroke data chart"));
    StrokeChart->setStatusTip(QStringLiteral("Stroke data (right-click for options)"));
    StrokeChart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The check marks are set from Choice just before the menu pops up, so they always match the
    // current axes.
    connect(StrokeChart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popDataPopup();
        popData->popup(StrokeChart->mapToGlobal(at));
    });
    strokeRenderer_ = new QtChartRenderer(StrokeChart, this);
    KeepTickLabelsApartOn(StrokeChart->xAxis, kStrokeChartTicks, this);
    row->addWidget(StrokeChart, 1);
    static_cast<QVBoxLayout*>(pnlData->layout())->addLayout(row, 1);
    setTabOrder(Chart, StrokeChart);
    // The browse controls are placed by hand, so pnlTraining4's resizes are watched in
    // eventFilter.
    pnlTraining4->installEventFilter(this);
}

// The browse buttons, btbAverage and the scroll bar sit in pnlBrowseCurves, with the combo below
// them; pnlTraining4Resize gives all of them their positions.
void TfrmSession::BuildBrowseControls() {
    pnlBrowseCurves = new QWidget(pnlTraining4);
    pnlBrowseCurves->setObjectName(QStringLiteral("pnlBrowseCurves"));
    BuildBrowseButtons(pnlBrowseCurves);
    btbAverage = GlyphButton(pnlBrowseCurves, "pelm-vcr-average", "Average|Show average curve of current training");
    BuildBrowseScroll(pnlBrowseCurves);
    cmbTraining = new QComboBox(pnlTraining4);
    cmbTraining->setObjectName(QStringLiteral("cmbTraining"));
    cmbTraining->setToolTip(QStringLiteral("Training session"));

    connect(btbDelete, &QToolButton::clicked, this, [this] { btbDeleteClick(); });
    connect(btbAverage, &QToolButton::clicked, this, [this] { btbAverageClick(); });
    // activated fires only on the user's choice, so setting the index from code does not reach
    // cmbTrainingChange.
    connect(cmbTraining, &QComboBox::activated, this, [this](int index) { cmbTrainingChange(index); });
}

// Both value sets may be added to and changed only when the host allows option changes; their own
// options dialog is always off.
void TfrmSession::BuildValueDisplays() {
    const bool canChange = Host()->CanChangeOptions();
    auto makeData = [canChange](const char* section) {
        auto values = std::make_unique<TValueData>();
        values->SetCanAdd(canChange);
        values->SetCanChange(canChange);
        values->SetCanOptions(false);
        values->SetIniSection(section);
        UseProgramLogo(*values);
        return values;
    };
    SessionValues = makeData("SessionSummary");
    // Only visible parameters become items, so hidden ones never appear in the areas.
    for (int p : VisibleTrainingParams())
        SessionValues->AddItem(p, GetTrainingParamName(p), GetTrainingParamLongCaption(p), GetTrainingParamFormat(p));
    StrokeValues = makeData("SessionData");
    for (int p : VisibleStrokeParams())
        StrokeValues->AddItem(p, GetStrokeParamName(p), GetStrokeParamLongCaption(p), GetStrokeParamFormat(p));

    // Each area gets a raw pointer into its value set, which the destructor relies on by deleting
    // the areas first.
    auto makeArea = [](QWidget* parent, TValueData* values, const char* name, const char* section, const char* items) {
        auto* area = new TValueArea(parent);
        area->setObjectName(QString::fromUtf8(name));
        area->SetIniSection(section);
        area->SetDefaultItems(items);
        area->SetUseThemes(false);
        area->SetData(values);
        area->setToolTip(QStringLiteral("(right-click for options)"));
        return area;
    };
    SessionArea = makeArea(pnlData, SessionValues.get(), "SessionArea", "SessionSummary", kSessionItems);
    // Fixed width, placed right of the stroke chart in dataRow_.
    SessionArea->setFixedWidth(200);
    dataRow_->addWidget(SessionArea);
    StrokeArea = makeArea(pnlTraining2, StrokeValues.get(), "StrokeArea", "SessionData", kStrokeItems);
    pnlTraining2->layout()->addWidget(StrokeArea);
    // Items come from the program's ini at once; LoadSettings loads them again from the file it is
    // given.
    for (TValueArea* area : {StrokeArea, SessionArea}) area->LoadItems(IniFile());
}

// Builds three submenus for the X, Y and Z axes; each action's data is a parameter index or a
// kMenu tag, and the lambda's axis value (0, 1, 2) tells DataPopupClick which axis it is.
void TfrmSession::BuildDataMenu() {
    popData = new QMenu(this);
    XAxis1 = popData->addMenu(QStringLiteral("&X-Axis"));
    YAxis1 = popData->addMenu(QStringLiteral("&Y-Axis"));
    ZAxis1 = popData->addMenu(QStringLiteral("&Z-Axis"));
    const std::vector<int> params = VisibleStrokeParams();
    int axis = 0;
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1}) {
        auto* group = new QActionGroup(menu);
        if (axis > 0) {
            // Average and Marks stay outside the action group, so they toggle on their own beside
            // the one exclusive parameter choice.
            for (auto [tag, caption] : {std::pair{kMenuAverage, "Average"}, std::pair{kMenuMarks, "Marks"}}) {
                QAction* a = menu->addAction(QString::fromUtf8(caption));
                a->setCheckable(true);
                a->setData(tag);
            }
            // Only Y and Z can be empty; X always shows a parameter.
            QAction* empty = menu->addAction(QStringLiteral("Empty"));
            empty->setCheckable(true);
            empty->setData(kMenuEmpty);
            group->addAction(empty);
            menu->addSeparator();
        }
        for (int p : params) {
            QAction* a = menu->addAction(QString::fromStdString(GetStrokeParamName(p)));
            a->setStatusTip(QString::fromStdString(GetStrokeParamLongCaption(p)));
            a->setCheckable(true);
            a->setData(p);
            group->addAction(a);
        }
        connect(menu, &QMenu::triggered, this, [this, axis](QAction* a) { DataPopupClick(axis, a->data().toInt()); });
        ++axis;
    }
}

// ---- Layout ---------------------------------------------------------------------------

bool TfrmSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == pnlTraining4) pnlTraining4Resize();
    return CurveWindow::eventFilter(watched, event);
}

// LayoutBrowse turns the panel width into rectangles for each control; the panel's height is the
// browse rows plus the combo and 2 pixels.
void TfrmSession::pnlTraining4Resize() {
    const int w = pnlTraining4->width();
    const BrowseLayout l = LayoutBrowse(w, CurveEditWidth(kCurveEditWidth));
    pnlBrowseCurves->setGeometry(0, 0, w, l.height);
    Place(btbFirst, l.first);
    Place(btbPrevious, l.previous);
    Place(metCurve, l.curve);
    // The curve number as tall as its font needs, centred on its row of buttons.
    if (const int edit = metCurve->minimumSizeHint().height(); edit > l.curve.h)
        metCurve->setGeometry(l.curve.x, l.curve.y - (edit - l.curve.h + 1) / 2, l.curve.w, edit);
    Place(btbNext, l.next);
    Place(btbLast, l.last);
    Place(btbDelete, l.remove);
    Place(btbAverage, l.average);
    Place(sbrCurves, l.scroll);
    Place(btbPlay, l.play);
    // The training box as tall as its font needs, never less than at the default font.
    const int combo = std::max(23, cmbTraining->sizeHint().height());
    // Example: browse rows 30 high and a combo of 23 give a fixed height of 55.
    pnlTraining4->setFixedHeight(l.height + combo + 2);
    // The combo keeps 4 pixels on each side; a panel narrower than 8 gives it zero width rather
    // than a negative one.
    cmbTraining->setGeometry(4, l.height, std::max(0, w - 8), combo);
}

void TfrmSession::resizeEvent(QResizeEvent* event) {
    TfrmChart::resizeEvent(event);
    // The data area takes a third of the window after every resize, also after the
    // splitter was dragged.
    if (DataVisible) {
        // At least 1 so a very low window still asks for a data area.
        DataHeight = std::max(1, height() / 3);
        const int total = splData->height();
        // Example: a 600-pixel window asks for 200; a splitter of 550 becomes 350 on top and 200
        // below; a splitter of 200 or less is left as it is.
        if (total > DataHeight) splData->setSizes({total - DataHeight, DataHeight});
        // The stroke chart may need more than a third for its titles; this can grow the area
        // further.
        FitStrokeChart();
    }
}

// Per layout row: cell count times (widest caption + room); the result is the widest row plus
// margins. Example: with the 4-pixel border the room is 28; a row of three cells whose widest
// caption is 50 needs 3 * 78 = 234, so 242. Cells whose id is not an item add nothing.
int TfrmSession::StrokeAreaWidthForCaptions() const {
    // A caption starts 8 pixels into its cell's client area and keeps 8 clear of the
    // frame's right corner; the cell's border is 4 pixels on each side.
    constexpr int kCaptionRoom = 16 + 2 * kValueCellBorder + 4;  // and a little space between the cells
    const QFontMetrics metrics(StrokeArea->CellStyle().font);
    const ValueLayout& layout = StrokeArea->Layout();
    int width = 0;
    for (int row = 0; row < layout.RowCount(); ++row) {
        int widest = 0;
        for (int cell = 0; cell < layout.CellCount(row); ++cell) {
            const std::int32_t id = layout.CellID(row, cell);
            if (StrokeValues->HasItem(id))
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(StrokeValues->GetItem(id).Name)));
        }
        width = std::max(width, layout.CellCount(row) * (widest + kCaptionRoom));
    }
    return width + 8;  // the trainings area's own margins
}

// Grows the data area until the longest vertical axis title fits along the plot; it never shrinks
// the area.
void TfrmSession::FitStrokeChart() {
    // Before the window is shown its panels have no sizes to measure yet.
    if (!DataVisible || !isVisible()) return;
    // The vertical titles run along the plot; the bottom axis' labels and title and the
    // chart's margins take the rest of the chart's height.
    int title = 0;
    for (const QCPAxis* axis : {StrokeChart->yAxis, StrokeChart->yAxis2})
        if (axis->visible() && !axis->label().isEmpty())
            title = std::max(title, QFontMetrics(axis->labelFont()).horizontalAdvance(axis->label()));
    // No visible axis with a title: nothing to fit.
    if (title == 0) return;
    const QCPAxis* bottom = StrokeChart->xAxis;
    // The bottom axis takes a line of tick labels, a line of title and 12 pixels of margin.
    const int below = QFontMetrics(bottom->tickLabelFont()).height() + QFontMetrics(bottom->labelFont()).height() + 12;
    // Whatever pnlData holds besides the chart, such as its margins.
    const int around = pnlData->height() - StrokeChart->height();
    const int need = title + below + around;
    const int total = splData->height();
    const int limit = height() - 225;  // the splitter's own limit keeps the top usable
    const int wanted = std::min(need, limit);
    // Example: title 180, below 40, around 10 give 230; in a 500-pixel window the limit is 275, so
    // 230 is wanted; with pnlData at 200 and a splitter of 480 the sizes become 250 and 230.
    if (wanted <= pnlData->height() || total <= wanted) return;
    splData->setSizes({total - wanted, wanted});
    DataHeight = wanted;
}

void TfrmSession::showEvent(QShowEvent* event) {
    TfrmChart::showEvent(event);
    // The base shows its list without a selection; here the list is hidden and the
    // drop-down list's choice is the selection.
    SetSelectedIndex(cmbTraining->currentIndex());
    // Lays out both panels again now that they have real sizes.
    pnlTraining3Resize();
    pnlTraining4Resize();
    Refresh();
}

// ---- Choosing the training --------------------------------------------------------------

TTraining* TfrmSession::SelectedTraining() const {
    // Index into the host's registry; a negative index means no training.
    const int index = SelectedIndex();
    return index >= 0 ? Host()->TrainingRef(index) : nullptr;
}

// Rebuilds the combo as a copy of the hidden list, with the same selection.
void TfrmSession::FillTrainings(bool selectFirst) {
    const int before = cmbTraining->currentIndex();
    // The base refill clears the hidden list's selection when it is not the first fill.
    if (!selectFirst && before >= 0) SetSelectedIndex(before);
    TfrmChart::FillTrainings(selectFirst);
    {
        // Clearing and refilling would otherwise emit change signals while the combo is half
        // built.
        const QSignalBlocker block(cmbTraining);
        cmbTraining->clear();
        for (int i = 0; i < clbTrainings->count(); ++i) cmbTraining->addItem(clbTrainings->item(i)->text());
        cmbTraining->setCurrentIndex(SelectedIndex());
    }
    // One refresh for the new selection and contents.
    clbTrainingsClick();
}

void TfrmSession::cmbTrainingChange(int index) {
    SetSelectedIndex(index);
    clbTrainingsClick();
}

// ---- Refresh --------------------------------------------------------------------------

void TfrmSession::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    Refresh();
}

// Checking a training changes what is drawn but not which training is browsed, so the browse
// controls are left as they are.
void TfrmSession::clbTrainingsClickCheck() {
    TfrmChart::clbTrainingsClickCheck();
    UpdateCurve();
    UpdateDataArea();
}

void TfrmSession::clbTrainingsDblClick() {
    TfrmChart::clbTrainingsDblClick();
    UpdateCurve();
    UpdateDataArea();
}

void TfrmSession::Refresh() {
    ++refreshes_;
    // A selection the registry no longer has counts as none.
    if (SelectedIndex() >= Host()->TrainingCount()) SetSelectedIndex(-1);
    const TTraining* t = SelectedTraining();
    const CurveBrowseState s = BrowseState(t);
    // DisplayMode 1 shows the average curve; btbAverage then becomes the way back to strokes.
    const bool average = t != nullptr && t->Header.DisplayMode == 1;
    ShowBrowseLook({s.canBack, s.canForward, s.canDelete, s.canBrowse(), s.current, s.last, s.scrollMin, s.scrollMax,
                    s.current});
    btbAverage->setEnabled(t != nullptr);
    if (!average) {
        btbAverage->setIcon(ActionIcon(QStringLiteral("pelm-vcr-average")));
        SetHint(btbAverage, "Average|Show average curve of current training");
    } else {
        btbAverage->setIcon(ActionIcon(QStringLiteral("pelm-vcr-stroke")));
        SetHint(btbAverage, "Strokes|Show forcecurve of current stroke");
    }
    UpdateCurve();
    UpdateDataArea();
}

// The chart is always prepared and rendered; a force curve is added only for a selected, active
// training, so otherwise an empty chart is drawn.
void TfrmSession::UpdateCurve() {
    PrepareChart();
    ChartModel model = CurveChartModel();
    if (const TTraining* t = SelectedTraining(); t != nullptr && t->Header.Active != 0) {
        const CurveNormalisation n = Normalisation();
        AddForceCurveSeries(model, *t, n.fixedForce, n.force, n.fixedLength, n.length, false);
    }
    RenderChart(model);
}

// Sets the axis titles and looks and the value areas for the selected training, then either
// updates the built stroke chart in place or renders a new model. With no training only letter
// titles are drawn and the window title is left unchanged.
void TfrmSession::UpdateDataArea() {
    FillDataRows();
    ChartModel model;
    const TColor lines = CurrentAppearance().fontColor;
    model.bottom.title = "X";
    model.left.title = "Y";
    model.right.title = "Z";
    model.right.titleAngle = 90;
    for (ChartAxis* axis : {&model.bottom, &model.left, &model.right}) axis->lineColor = lines;
    const TTraining* t = SelectedTraining();
    extended_ = false;
    if (t != nullptr) {
        setWindowTitle(QStringLiteral("Session ") + QString::fromStdString(t->Header.Title.str()));
        SetAxisLook(model.bottom, Choice.DataX, lines, "X");
        SetAxisLook(model.left, Choice.DataY, lines, "Y");
        SetAxisLook(model.right, Choice.DataZ, lines, "Z");
        const StrokeChartOptions options = SessionStrokeChartOptions(Choice, Host()->InverseColor());
        // The stamp covers the training, the choice, the inverse setting, the line colour and all
        // three titles; any difference forces a full rebuild below.
        const StrokeStamp now{t, Choice, options.inverseRight, lines,
                              model.bottom.title + '\n' + model.left.title + '\n' + model.right.title};
        // In place only when there are strokes, an updater exists and nothing in the stamp changed
        // since it was built.
        if (StrokeCount(*t) > 0 && updater_ != nullptr && now == built_) {
            strokeRenderer_->Update([this, t](ChartModel& shown) { updater_->Update(shown, *t); });
            extended_ = true;
        } else if (StrokeCount(*t) > 0) {
            updater_ = std::make_unique<StrokeChartUpdater>(options);
            updater_->Build(model, *t);
            built_ = now;
        } else {
            // No strokes: the chart is drawn with bare axes and no updater is kept.
            updater_.reset();
        }

        for (int p = 0; p < TrainingParameterCount; ++p) {
            // Parameters with Order -1 are not shown, so their values are not set.
            if (TrainingParameters[static_cast<std::size_t>(p)].Order == -1) continue;
            SessionValues->SetValue(p, false, GetTrainingParamValue(*t, p));
        }
        SessionValues->UpdateAreas();
        const std::array<double, StrokeParameterCount> values = SessionStrokeValues(*t);
        for (int p = 0; p < StrokeParameterCount; ++p) {
            if (StrokeParameters[static_cast<std::size_t>(p)].Order == -1) continue;
            StrokeValues->SetValue(p, false, values[static_cast<std::size_t>(p)]);
        }
        StrokeValues->UpdateAreas();
    } else {
        updater_.reset();
    }
    // A chart updated in place is already shown; every other case renders the model built here.
    if (!extended_) strokeRenderer_->Render(std::move(model));
    // Titles may have changed length, so the data area is fitted again.
    FitStrokeChart();
}

// The models as the two renderers show them now.
const ChartModel& TfrmSession::CurveChartData() const { return Renderer()->model(); }
const ChartModel& TfrmSession::StrokeChartData() const { return strokeRenderer_->model(); }

// ---- Browsing -------------------------------------------------------------------------

TTraining* TfrmSession::BrowsedTraining() const { return SelectedTraining(); }

// Stops the animation first so it does not step over a curve being deleted; nothing happens when
// the browse state forbids deletion or the deletion fails.
void TfrmSession::btbDeleteClick() {
    StopPlay();
    const int index = SelectedIndex();
    TTraining* t = SelectedTraining();
    if (t == nullptr || !BrowseState(t).canDelete) return;
    if (!CurveBrowser::DeleteCurve(*t)) return;
    // The has-data bytes are saved with the training: its window marks it modified and
    // shows its force-curve table again.
    if (Host()->MDIIndexOfTraining(index) >= 0) Host()->TrainingModified(index);
    Announce();
}

void TfrmSession::btbAverageClick() {
    StopPlay();
    TTraining* t = SelectedTraining();
    if (t == nullptr) return;
    // Interval mode returns to strokes as well.
    t->Header.DisplayMode = t->Header.DisplayMode == 0 ? 1 : 0;
    Announce();
}

void TfrmSession::ShowPlayLook() {
    CurveWindow::ShowPlayLook();
    // The hint follows the play timer: Stop while it runs, Play otherwise.
    SetHint(btbPlay, tmrPlay->isActive() ? "Stop|Stop animation" : "Play|Play animation");
}

// ---- Stroke chart menu ------------------------------------------------------------------

void TfrmSession::popDataPopup() {
    const int chosen[3] = {Choice.DataX, Choice.DataY, Choice.DataZ};
    // X has no Average or Marks entries, so its flags are always false.
    const bool averages[3] = {false, Choice.AverageY, Choice.AverageZ};
    const bool marks[3] = {false, Choice.MarksY, Choice.MarksZ};
    int axis = 0;
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1}) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const int tag = a->data().toInt();
            if (tag == kMenuAverage)
                a->setChecked(averages[axis]);
            else if (tag == kMenuMarks)
                a->setChecked(marks[axis]);
            else
                a->setChecked(tag == chosen[axis]);
        }
        ++axis;
    }
}

// ChooseAxisEntry applies the menu tag to Choice for that axis; the menu is rechecked and the data
// area redrawn, where the changed stamp causes a rebuild.
void TfrmSession::DataPopupClick(int axis, int tag) {
    ChooseAxisEntry(Choice, axis, tag);
    popDataPopup();
    UpdateDataArea();
}

// ---- Appearance and settings ----------------------------------------------------------

void TfrmSession::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    CurveWindow::UpdateAppearance(font, fontColor, formColor, listColor);
    StyleEdit(cmbTraining, listColor, fontColor);
    strokeRenderer_->SetAxisFont(font);
    strokeRenderer_->SetColors(PaintColor(fontColor), PaintColor(formColor));
    // Both value areas follow the window's font and colours.
    for (TValueArea* area : {StrokeArea, SessionArea}) area->UpdateAppearance(font, fontColor, formColor, listColor);
    // The captions' room depends on the font; a stored width stays as the user left it.
    if (captionWidth_ && TrainingsVisible) {
        // Example: captions needing 380 pixels give 410, the floor; captions needing 450 give 450.
        const int width = std::max(kDefaultTrainingsWidth, StrokeAreaWidthForCaptions());
        if (width != TrainingsWidth) {
            TrainingsWidth = width;
            UpdateLayout(nullptr);
        }
    }
    // Redraws both charts with the new colours and fonts.
    Refresh();
    repaint();
}

void TfrmSession::ParameterNamesChanged() {
    SessionValues->RenameItems([](std::int32_t id) { return GetTrainingParamName(id); });
    StrokeValues->RenameItems([](std::int32_t id) { return GetStrokeParamName(id); });
    // Only actions whose data is a parameter index (non-negative) are renamed; Average, Marks and
    // Empty keep their text.
    for (QMenu* menu : {XAxis1, YAxis1, ZAxis1})
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() >= 0)
                a->setText(QString::fromStdString(GetStrokeParamName(a->data().toInt())));
}

// The keys this window writes into its section on top of the base's.
std::vector<std::string> TfrmSession::OwnKeys() const {
    std::vector<std::string> keys = CurveWindow::OwnKeys();
    for (const char* key : {"DataX", "DataY", "DataZ", "AverageY", "AverageZ", "MarksY", "MarksZ"})
        keys.emplace_back(key);
    return keys;
}

void TfrmSession::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    // Defaults first, so the base load and the ini override them only where keys exist.
    DataHeight = 200;
    TrainingsWidth = kDefaultTrainingsWidth;
    TfrmChart::LoadSettings(iniFile, placement);
    // Reset so that keys missing from the file fall back to the defaults, not to a previous load.
    Choice = SessionChartChoice{};
    CurveNormalisation panel;
    IniFile ini;
    // An empty name or an unreadable file leaves every default in place.
    if (!iniFile.empty() && ini.load(iniFile)) {
        const std::string& s = IniSection;
        panel.Load(ini, s);
        Choice.DataX = ini.readInteger(s, "DataX", Choice.DataX);
        Choice.DataY = ini.readInteger(s, "DataY", Choice.DataY);
        Choice.DataZ = ini.readInteger(s, "DataZ", Choice.DataZ);
        Choice.AverageY = ini.readBool(s, "AverageY", Choice.AverageY);
        Choice.AverageZ = ini.readBool(s, "AverageZ", Choice.AverageZ);
        Choice.MarksY = ini.readBool(s, "MarksY", Choice.MarksY);
        Choice.MarksZ = ini.readBool(s, "MarksZ", Choice.MarksZ);
        DataHeight = ini.readInteger(s, "DataHeight", DataHeight);
        TrainingsWidth = ini.readInteger(s, "TrainingsWidth", TrainingsWidth);
        for (TValueData* values : {StrokeValues.get(), SessionValues.get()}) {
            values->LoadColors(ini);
            values->LoadOptions(ini);
        }
        for (TValueArea* area : {StrokeArea, SessionArea}) area->LoadItems(ini);
    }
    // Without a stored width the stroke values get room for every caption of their rows.
    captionWidth_ = !ini.valueExists(IniSection, "TrainingsWidth");
    // Example: a stored-width-free load with captions needing 480 gives 480 instead of 410.
    if (captionWidth_) TrainingsWidth = std::max(TrainingsWidth, StrokeAreaWidthForCaptions());
    ShowNormalisation(panel);
    UpdateLayout(nullptr);
    pnlTraining4Resize();
    UpdateInfo();
    Refresh();
}

void TfrmSession::SaveSettings(const std::string& iniFile) {
    TfrmChart::SaveSettings(iniFile);
    // Nothing of this window's own is written when there is no section or file, or the file cannot
    // be written or loaded.
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    const std::string& s = IniSection;
    Normalisation().Save(ini, s);
    ini.writeInteger(s, "DataX", Choice.DataX);
    ini.writeInteger(s, "DataY", Choice.DataY);
    ini.writeInteger(s, "DataZ", Choice.DataZ);
    ini.writeBool(s, "AverageY", Choice.AverageY);
    ini.writeBool(s, "AverageZ", Choice.AverageZ);
    ini.writeBool(s, "MarksY", Choice.MarksY);
    ini.writeBool(s, "MarksZ", Choice.MarksZ);
    // The ini is written before each area saves its items into the same file by name.
    ini.updateFile();
    for (TValueArea* area : {StrokeArea, SessionArea}) area->SaveItems(iniFile);
}

// ---- One-stroke export ------------------------------------------------------------------

void TfrmSession::ExportStroke() {
    // Export needs a selected, active training; otherwise the user gets an info message and
    // nothing is saved.
    const TTraining* t = SelectedTraining();
    if (t == nullptr || t->Header.Active == 0) {
        pelm::Host().showInfo(kStrokeExportNoCurve);
        return;
    }
    // As in the force curves window: a stroke file is no training, so the folder of
    // trainings stays as it was.
    SaveStrokeExport(*t);
}

}  // namespace pelm
