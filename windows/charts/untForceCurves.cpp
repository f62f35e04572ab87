/*
 * Implements the force curves chart window on top of CurveWindow. The trainings list gains extra
 * rows for the averages, and the window adds a browse panel, an intervals scroll bar, an "All" box
 * and a "Square" box drawn on the chart. User commands write into the selected training's header,
 * or with Shift into every training's header, and then call Announce. Refresh rebuilds the checks
 * and controls from ForceCurveControlState, recomputes the averages, renders the chart and refills
 * the grid. The event filter stores the last input's modifiers in eventModifiers_ for the commands
 * to read. The refreshes_ counter lets an override tell whether a base call already ran Refresh.
 */
#include "windows/charts/untForceCurves.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <qcustomplot.h>

#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "windows/charts/chart_host.h"
#include "windows/charts/session_logic.h"

namespace pelm {

namespace {

// The edit width goes through CurveEditWidth; the three heights are the least each browse panel
// gets in pnlTraining4Resize.
constexpr int kCurveEditWidth = 36;
constexpr int kBrowseCurvesHeight = 90;
constexpr int kBrowseAverageHeight = 28;
constexpr int kBrowseIntervalsHeight = 52;

// The panel is a child of parent, which owns it; the name lets it be found by object name.
QWidget* LoweredPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

bool Shift(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::ShiftModifier); }

// The list's items: the trainings as every chart window draws them, then the averages
// from their records, without the inverted-colour cross.
class ForceCurvesListDelegate : public ChartTrainingDelegate {
public:
    ForceCurvesListDelegate(TfrmForceCurves* window, QObject* parent)
        : ChartTrainingDelegate(window, parent), window_(window) {}
    // Training rows are drawn by the base delegate. An average row is drawn from its record, which
    // lies past the trainings in the host. A null record paints nothing at all, not even the
    // background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!window_->IsAverageItem(index.row())) {
            ChartTrainingDelegate::paint(painter, option, index);
            return;
        }
        const TTraining* t = window_->RecordAt(index.row());
        if (t == nullptr) return;
        PaintItem(painter, option, index, *t, QString::fromStdString(t->Header.Title.str()), false);
    }

private:
    TfrmForceCurves* window_;
};

// The grid's cells with the pen sample in column 0: the active trainings' rows, then the
// active averages' rows.
class ForceCurvesGridDelegate : public StringGridDelegate {
public:
    ForceCurvesGridDelegate(TfrmForceCurves* window, QObject* parent) : StringGridDelegate(parent), window_(window) {}
    // Data row r of column 0 takes the pen of the r-th active record in list order, trainings
    // first. For example, with training 0 inactive and training 1 active, row 1 gets training 1's
    // pen. Each painted cell walks the records again.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        StringGridDelegate::paint(painter, option, index);
        if (index.column() != 0 || index.row() < 1) return;
        const int count = window_->Host()->TrainingCount();
        int n = 0;
        for (int i = 0; i < count + kAverageCount; ++i) {
            const TTraining* t = window_->RecordAt(i);
            if (t == nullptr || t->Header.Active == 0 || ++n != index.row()) continue;
            window_->DrawPenSample(*painter, option.rect, t->Header.Color, t->Header.PenWidth, t->Header.PenStyle);
            return;
        }
    }

private:
    TfrmForceCurves* window_;
};

}  // namespace

TfrmForceCurves::TfrmForceCurves(TMDIMain* owner, IChartHost& host, QWidget* parent)
    : CurveWindow(owner, &host, parent) {
    setWindowTitle(QStringLiteral("Force Curves"));
    IniSection = "ForceCurves";
    Square = true;
    Chart->setToolTip(QStringLiteral("Force curves chart"));
    pnlTrainings->setMinimumWidth(230);
    TrainingsWidth = 230;
    fitDataRows_ = true;
    // Each delegate is parented to its view and is deleted with it.
    clbTrainings->setItemDelegate(new ForceCurvesListDelegate(this, clbTrainings));
    sgdData->setItemDelegate(new ForceCurvesGridDelegate(this, sgdData));
    BuildPanel(LoweredPanel(pnlTraining3, "pnlNormalise"));
    BuildBrowseControls();
    BuildGrid();
    // The box is a child of the chart, placed at the chart's bottom left by PlaceSquareBox.
    cbxSquare = new QCheckBox(QStringLiteral("Square"), Chart);
    cbxSquare->setChecked(Square);
    cbxSquare->setAutoFillBackground(true);
    // The plot's own background role would fill the box in a button's face, not the chart's ground.
    cbxSquare->setBackgroundRole(QPalette::Window);
    connect(cbxSquare, &QCheckBox::toggled, this, [this] { cbxSquareClick(); });
    // Chart resizes move the square box, and resizes of the browse area lay out its panels.
    Chart->installEventFilter(this);
    pnlTraining4->installEventFilter(this);
    // The averages are set up before the first Refresh reads them.
    InitAverages();
    ShowPlayLook();
    PlaceSquareBox();
}

TfrmForceCurves::~TfrmForceCurves() = default;

void TfrmForceCurves::BuildBrowseControls() {
    pnlBrowseCurves = LoweredPanel(pnlTraining4, "pnlBrowseCurves");
    rbtBrowseCurves = new QRadioButton(QStringLiteral("Browse curves"), pnlBrowseCurves);
    cbxShowAll = new QCheckBox(QStringLiteral("All"), pnlBrowseCurves);
    SetHint(cbxShowAll, "All|Show all curves of current training");
    BuildBrowseButtons(pnlBrowseCurves);
    BuildBrowseScroll(pnlBrowseCurves);

    pnlBrowseAverage = LoweredPanel(pnlTraining4, "pnlBrowseAverage");
    rbtBrowseAverage = new QRadioButton(QStringLiteral("Session average"), pnlBrowseAverage);
    pnlBrowseIntervals = LoweredPanel(pnlTraining4, "pnlBrowseIntervals");
    rbtBrowseIntervals = new QRadioButton(QStringLiteral("Browse intervals"), pnlBrowseIntervals);
    sbrIntervals = new QScrollBar(Qt::Horizontal, pnlBrowseIntervals);
    // A range of one position until Refresh sets the selected training's intervals.
    sbrIntervals->setRange(1, 1);
    sbrIntervals->setPageStep(1);
    SetHint(sbrIntervals, "Browse|Browse through curves of current training");
    // The three radio buttons act as one group across their panels; the commands and the
    // refresh check them.
    for (QRadioButton* button : {rbtBrowseCurves, rbtBrowseAverage, rbtBrowseIntervals}) button->setAutoExclusive(false);

    // Shift is read from the event that runs a command.
    for (QWidget* w : std::initializer_list<QWidget*>{btbFirst, btbPrevious, btbNext, btbLast, btbDelete, metCurve,
                                                      sbrCurves, sbrIntervals, rbtBrowseCurves, rbtBrowseAverage,
                                                      rbtBrowseIntervals})
        w->installEventFilter(this);

    // The modifiers are those of the last press or key event on the button, stored by the event
    // filter before clicked fires.
    connect(btbDelete, &QToolButton::clicked, this, [this] { btbDeleteClick(eventModifiers_); });
    connect(sbrIntervals, &QScrollBar::valueChanged, this,
            [this](int position) { sbrIntervalsScroll(position, eventModifiers_); });
    // On the check, not the click: a key, a click or an accessibility tool may choose. The
    // window's own checking is blocked. Unchecking a mode (the buttons are not exclusive)
    // chooses it again, as a click on a checked button always did, Shift taking it to all.
    connect(cbxShowAll, &QCheckBox::toggled, this, [this] { cbxShowAllClick(); });
    // The modes are 0, 1 and 2 in the buttons' order, each captured by value in its own handler.
    int mode = 0;
    for (QRadioButton* button : {rbtBrowseCurves, rbtBrowseAverage, rbtBrowseIntervals}) {
        connect(button, &QRadioButton::toggled, this, [this, mode] { SetBrowseMode(mode, eventModifiers_); });
        ++mode;
    }
}

// Builds column 0 for captions and one column per visible stroke parameter, with their captions in
// header row 0. It keeps at least two rows. params_ is kept for FillCurveGrid.
void TfrmForceCurves::BuildGrid() {
    params_ = VisibleStrokeParams();
    DataModel()->updateGrid([this](TextGrid& grid) {
        grid.SetSize(static_cast<int>(params_.size()) + 1, std::max(grid.RowCount(), 2));
        for (std::size_t c = 0; c < params_.size(); ++c)
            grid.SetCell(static_cast<int>(c) + 1, 0, GetStrokeParamCaption(params_[c]));
    });
}

// ---- Layout ---------------------------------------------------------------------------

bool TfrmForceCurves::eventFilter(QObject* watched, QEvent* event) {
    // Only the watched widgets' events pass through here; each event still goes on to the base
    // filter.
    switch (event->type()) {
        case QEvent::Resize:
            if (watched == pnlTraining4) pnlTraining4Resize();
            if (watched == Chart) PlaceSquareBox();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            eventModifiers_ = static_cast<QInputEvent*>(event)->modifiers();
            break;
        default:
            break;
    }
    return CurveWindow::eventFilter(watched, event);
}

// At default fonts the row heights come out at 22 and 25. With w = 230 and an edit width of 36,
// each button is (230 − 20 − 36 − 8) / 5 = 33 pixels wide. The buttons then start at x = 20, 53,
// 86 (the edit), 122 and 155, and Delete sits at 191.
void TfrmForceCurves::pnlTraining4Resize() {
    // The design's rows (22 for a caption, 25 for the buttons) grow with the font.
    const int w = pnlTraining4->width();
    const int caption = std::max({22, rbtBrowseCurves->sizeHint().height(), cbxShowAll->sizeHint().height()});
    const int buttonHeight = std::max(25, metCurve->sizeHint().height());
    const int edit = CurveEditWidth(kCurveEditWidth);
    const int allWidth = cbxShowAll->sizeHint().width();
    rbtBrowseCurves->setGeometry(6, 4, std::max(0, w - 6 - allWidth - 12), caption);
    cbxShowAll->setGeometry(w - allWidth - 6, 4, allWidth, caption);
    const int button = std::max(16, (w - 20 - edit - 8) / 5);
    const int row = 4 + caption + 4;
    int x = 20;
    btbFirst->setGeometry(x, row, button, buttonHeight);
    btbPrevious->setGeometry(x += button, row, button, buttonHeight);
    metCurve->setGeometry(x += button, row, edit, buttonHeight);
    btbNext->setGeometry(x += edit, row, button, buttonHeight);
    btbLast->setGeometry(x += button, row, button, buttonHeight);
    btbDelete->setGeometry(w - 6 - button, row, button, buttonHeight);
    const int scrollRow = row + buttonHeight + 5;
    // The scroll bar spans from the first button to the right edge of the last: 155 + 33 − 20 =
    // 168 wide in the example.
    sbrCurves->setGeometry(20, scrollRow, x + button - 20, 20);
    btbPlay->setGeometry(w - 6 - button, scrollRow, button, 22);
    // At default heights the computed values equal the constants: 60 + 22 + 8 = 90, 22 + 6 = 28
    // and 3 + 22 + 3 + 20 + 4 = 52.
    const int curvesHeight = std::max(kBrowseCurvesHeight, scrollRow + 22 + 8);
    pnlBrowseCurves->setGeometry(0, 0, w, curvesHeight);
    const int averageHeight = std::max(kBrowseAverageHeight, caption + 6);
    pnlBrowseAverage->setGeometry(0, curvesHeight, w, averageHeight);
    rbtBrowseAverage->setGeometry(6, 3, std::max(0, w - 12), caption);
    const int intervalsHeight = std::max(kBrowseIntervalsHeight, 3 + caption + 3 + 20 + 4);
    pnlBrowseIntervals->setGeometry(0, curvesHeight + averageHeight, w, intervalsHeight);
    rbtBrowseIntervals->setGeometry(6, 3, std::max(0, w - 12), caption);
    sbrIntervals->setGeometry(4, 3 + caption + 3, std::max(0, w - 8), 20);
    // The fixed height is the sum of the three panels, 170 at default fonts.
    pnlTraining4->setFixedHeight(curvesHeight + averageHeight + intervalsHeight);
}

void TfrmForceCurves::PlaceSquareBox() {
    const QSize box = cbxSquare->sizeHint();
    cbxSquare->setGeometry(8, Chart->height() - box.height() - 8, box.width(), box.height());
    // raise() keeps the box above the plot, which is also a child of the chart.
    cbxSquare->raise();
}

void TfrmForceCurves::showEvent(QShowEvent* event) {
    // The base show handler may move the selection, so it is saved first and restored after.
    const int selected = SelectedIndex();
    TfrmChart::showEvent(event);
    SetSelectedIndex(selected);
    pnlTraining3Resize();
    pnlTraining4Resize();
    PlaceSquareBox();
    Refresh();
}

// ---- The list ---------------------------------------------------------------------------

TTraining* TfrmForceCurves::RecordAt(int index) const { return index >= 0 ? Host()->TrainingRef(index) : nullptr; }

TTraining* TfrmForceCurves::SelectedRecord() const { return RecordAt(SelectedIndex()); }

// With three trainings, the rows from 3 to 3 + kAverageCount − 1 are averages.
bool TfrmForceCurves::IsAverageItem(int index) const {
    const int count = Host()->TrainingCount();
    return index >= count && index < count + kAverageCount;
}

// Average ids run from −kAverageCount to −1; AverageSlot maps each id to its record past the
// trainings.
void TfrmForceCurves::InitAverages() {
    const int count = Host()->TrainingCount();
    for (int id = -kAverageCount; id <= -1; ++id)
        if (TTraining* average = Host()->TrainingRef(count + AverageSlot(id))) InitAverage(*average, id);
}

void TfrmForceCurves::FillTrainings(bool selectFirst) {
    // Saved here because the base refill clears the selection of any average row. For example,
    // with two trainings, selected row 3 becomes −1 there but is kept here.
    const int selected = SelectedIndex();
    TfrmChart::FillTrainings(selectFirst);
    {
        const QSignalBlocker block(clbTrainings);
        const int count = Host()->TrainingCount();
        for (int k = 0; k < kAverageCount; ++k) {
            const TTraining* average = RecordAt(count + k);
            auto* item = new QListWidgetItem(QString::fromStdString(AverageTitle(AverageId(k))));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(average != nullptr && average->Header.Active != 0 ? Qt::Checked : Qt::Unchecked);
            clbTrainings->addItem(item);
        }
    }
    const int keep = selectFirst ? 0 : selected;
    // Unlike the base, an out-of-range selection falls back to row 0 when any row exists.
    SetSelectedIndex(keep >= 0 && keep < clbTrainings->count() ? keep : (clbTrainings->count() > 0 ? 0 : -1));
    clbTrainingsClick();
}

void TfrmForceCurves::TrainingRemoved() {
    TfrmChart::TrainingRemoved();
    // The average rows are always appended, so kAverageCount rows or fewer means no trainings are
    // left.
    if (clbTrainings->count() <= kAverageCount) {
        QWidget* frame = TMDIMain::SubWindowOf(this);
        (frame != nullptr ? frame : static_cast<QWidget*>(this))->close();
        return;
    }
    clbTrainingsClick();
}

void TfrmForceCurves::clbTrainingsClickCheck() {
    const int index = SelectedIndex();
    // When the host's change notice has already run Refresh, the counter has moved and no second
    // refresh runs.
    const unsigned before = refreshes_;
    TfrmChart::clbTrainingsClickCheck();
    if (IsAverageItem(index))
        if (TTraining* average = RecordAt(index))
            average->Header.Active = clbTrainings->item(index)->checkState() == Qt::Checked ? 1 : 0;
    if (refreshes_ == before) Refresh();
}

void TfrmForceCurves::clbTrainingsDblClick() {
    const unsigned before = refreshes_;
    TfrmChart::clbTrainingsDblClick();
    if (refreshes_ == before) Refresh();
}

// ---- Refresh ----------------------------------------------------------------------------

void TfrmForceCurves::clbTrainingsClick() {
    TfrmChart::clbTrainingsClick();
    Refresh();
}

void TfrmForceCurves::Refresh() {
    const int count = Host()->TrainingCount();
    // Returns while the list is not fully built, for example during the base refill before the
    // averages are added.
    if (clbTrainings->count() != count + kAverageCount) return;
    ++refreshes_;
    {
        const QSignalBlocker block(clbTrainings);
        for (int i = 0; i < clbTrainings->count(); ++i) {
            const TTraining* t = RecordAt(i);
            clbTrainings->item(i)->setCheckState(t != nullptr && t->Header.Active != 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    const int selected = SelectedIndex();
    const ForceCurveControls c = ForceCurveControlState(RecordAt(selected), IsAverageItem(selected));
    // The blockers last to the end of the function, so setting the controls never runs
    // SetBrowseMode or cbxShowAllClick, which would write back into a training.
    const QSignalBlocker blockCurves(rbtBrowseCurves);
    const QSignalBlocker blockAll(cbxShowAll);
    const QSignalBlocker blockAverage(rbtBrowseAverage);
    const QSignalBlocker blockIntervals(rbtBrowseIntervals);
    rbtBrowseCurves->setEnabled(c.browseCurvesEnabled);
    rbtBrowseCurves->setChecked(c.browseCurvesChecked);
    ShowBrowseLook({c.canBack, c.canForward, c.canDelete, c.canBrowse(), c.curveEdit, c.curveMax, c.curveMin,
                    c.curveMax, c.curvePosition});
    cbxShowAll->setEnabled(c.allEnabled);
    cbxShowAll->setChecked(c.allChecked);
    rbtBrowseAverage->setEnabled(c.averageEnabled);
    rbtBrowseAverage->setChecked(c.averageChecked);
    rbtBrowseIntervals->setEnabled(c.intervalsEnabled);
    rbtBrowseIntervals->setChecked(c.intervalsChecked);
    {
        const QSignalBlocker block(sbrIntervals);
        // When the current value lies above the new maximum, the bar is first set to 0..0, which
        // moves its value to 0 before the new range applies.
        if (c.intervalMax < sbrIntervals->value()) sbrIntervals->setRange(0, 0);
        sbrIntervals->setRange(c.intervalMin, c.intervalMax);
        sbrIntervals->setValue(c.intervalPosition);
    }
    sbrIntervals->setEnabled(c.intervalsEnabled);
    // update() queues the repaint, so the average rows' new checks are drawn.
    clbTrainings->viewport()->update();
    UpdateAverages();
    FillCurveGrid();
}

// Builds one chart model for all the trainings and averages and renders it once.
void TfrmForceCurves::UpdateAverages() {
    PrepareChart();
    ChartModel model = CurveChartModel();
    const CurveNormalisation n = Normalisation();
    const int count = Host()->TrainingCount();
    std::vector<const TTraining*> trainings;
    trainings.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TTraining* t = RecordAt(i);
        // Null trainings are kept, so each position matches the host index passed to
        // ComputeAverage.
        trainings.push_back(t);
        if (t == nullptr) continue;
        // Every stroke's curve behind the shown one, drawn in one pass.
        if (t->ShowAllCurves != 0) AddAllForceCurves(model, *t, n.fixedForce, n.force, n.fixedLength, n.length);
        AddForceCurveSeries(model, *t, n.fixedForce, n.force, n.fixedLength, n.length, false);
    }
    for (int id = -kAverageCount; id <= -1; ++id) {
        TTraining* average = RecordAt(count + AverageSlot(id));
        if (average == nullptr) continue;
        // Recomputed shown or not, so a checked average is up to date at once.
        ComputeAverage(*average, id, trainings);
        AddForceCurveSeries(model, *average, n.fixedForce, n.force, n.fixedLength, n.length, false);
    }
    Renderer()->Render(std::move(model));
}

const ChartModel& TfrmForceCurves::ChartData() const { return Renderer()->model(); }

// Fills one grid row per active training, then one per active average, with the caption in cell 0.
// For example, two active trainings and one active average give four grid rows. Cells beyond the
// grid's columns are dropped.
void TfrmForceCurves::FillCurveGrid() {
    FillDataRows();
    const CurveNormalisation n = Normalisation();
    const int count = Host()->TrainingCount();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < count; ++i) {
        const TTraining* t = RecordAt(i);
        if (t == nullptr || t->Header.Active == 0) continue;
        std::string caption;
        GetTrainingCaption(i, caption);
        rows.push_back(ForceCurveRow(*t, caption, n, params_));
    }
    for (int id = -1; id >= -kAverageCount; --id) {
        const TTraining* average = RecordAt(count + AverageSlot(id));
        if (average == nullptr || average->Header.Active == 0) continue;
        rows.push_back(ForceCurveRow(*average, AverageTitle(id), n, params_));
    }
    // Room for a caption with its browsing state and for every average's title, so the
    // column keeps its width as averages come and go.
    std::vector<std::string> captions;
    for (const std::vector<std::string>& row : rows) captions.push_back(row.empty() ? std::string() : row[0]);
    for (int id = -1; id >= -kAverageCount; --id) captions.push_back(AverageTitle(id));
    const int captionWidth = CaptionColumnWidth(captions);
    DataModel()->updateGrid([&rows, captionWidth](TextGrid& grid) {
        const int columns = grid.ColCount();
        grid.SetSize(columns, std::max<int>(2, static_cast<int>(rows.size()) + 1));
        grid.colWidths[0] = captionWidth;
        if (rows.empty())
            for (int c = 0; c < columns; ++c) grid.SetCell(c, 1, {});
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns && static_cast<std::size_t>(c) < rows[r].size(); ++c)
                grid.SetCell(c, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c)]);
    });
    // The data area is fitted after the row count may have changed.
    FitDataArea();
}

// ---- Browsing ---------------------------------------------------------------------------

TTraining* TfrmForceCurves::BrowsedTraining() const { return SelectedRecord(); }

// Stops playback, then applies step to the selected record, or with Shift to every training. It
// does nothing without a selection.
void TfrmForceCurves::Browse(const std::function<void(TTraining&)>& step, Qt::KeyboardModifiers modifiers) {
    StopPlay();
    TTraining* selected = SelectedRecord();
    if (selected == nullptr) return;
    if (Shift(modifiers)) {
        // Every training, each within its own strokes; the averages are not browsed.
        for (int i = 0; i < Host()->TrainingCount(); ++i)
            if (TTraining* t = RecordAt(i)) step(*t);
    } else {
        step(*selected);
    }
    Announce();
}

void TfrmForceCurves::sbrIntervalsScroll(int position, Qt::KeyboardModifiers m) {
    // Playback goes on: it steps strokes, not intervals.
    TTraining* selected = SelectedRecord();
    if (selected == nullptr) return;
    if (Shift(m)) {
        for (int i = 0; i < Host()->TrainingCount(); ++i)
            if (TTraining* t = RecordAt(i)) SetIntervalIndex(*t, position);
    } else {
        SetIntervalIndex(*selected, position);
    }
    Announce();
}

// Refused for an average row and whenever the control state forbids deleting.
void TfrmForceCurves::btbDeleteClick(Qt::KeyboardModifiers m) {
    StopPlay();
    const int index = SelectedIndex();
    TTraining* t = SelectedRecord();
    if (t == nullptr || IsAverageItem(index) || !ForceCurveControlState(t, false).canDelete) return;
    // Read before the delete, which changes the current stroke. For example, deleting stroke 3
    // steps the other trainings back; deleting stroke 1 steps them forward.
    const bool back = t->Header.CurrentStroke > 1;
    if (!CurveBrowser::DeleteCurve(*t)) return;
    // The step after the delete moves the other trainings too while Shift is held.
    if (Shift(m)) {
        for (int i = 0; i < Host()->TrainingCount(); ++i) {
            TTraining* other = RecordAt(i);
            if (other == nullptr || other == t) continue;
            back ? CurveBrowser::PreviousCurve(*other) : CurveBrowser::NextCurve(*other);
        }
    }
    // The has-data bytes are saved with the training: its window marks it modified and
    // shows its force-curve table again.
    if (Host()->MDIIndexOfTraining(index) >= 0) Host()->TrainingModified(index);
    Announce();
}

// Leaves exactly one mode button checked, with signals blocked so their toggled handlers do not
// call this again. It then stores the mode, clamped to 0..2, in DisplayMode.
void TfrmForceCurves::SetBrowseMode(int mode, Qt::KeyboardModifiers modifiers) {
    StopPlay();
    {
        const QSignalBlocker blockCurves(rbtBrowseCurves);
        const QSignalBlocker blockAverage(rbtBrowseAverage);
        const QSignalBlocker blockIntervals(rbtBrowseIntervals);
        rbtBrowseCurves->setChecked(mode == 0);
        rbtBrowseAverage->setChecked(mode == 1);
        rbtBrowseIntervals->setChecked(mode == 2);
    }
    TTraining* selected = SelectedRecord();
    if (selected == nullptr) return;
    const auto value = static_cast<std::uint8_t>(std::clamp(mode, 0, 2));
    if (Shift(modifiers)) {
        for (int i = 0; i < Host()->TrainingCount(); ++i)
            if (TTraining* t = RecordAt(i)) t->Header.DisplayMode = value;
    } else {
        selected->Header.DisplayMode = value;
    }
    Announce();
}

void TfrmForceCurves::cbxShowAllClick() {
    TTraining* t = SelectedRecord();
    if (t == nullptr) return;
    t->ShowAllCurves = cbxShowAll->isChecked() ? 1 : 0;
    // Only the chart is rebuilt; the controls and the grid keep their state.
    UpdateAverages();
}

void TfrmForceCurves::cbxSquareClick() {
    Square = cbxSquare->isChecked();
    pnlChartResize();
    PlaceSquareBox();
}

// ---- Appearance and settings ----------------------------------------------------------

int TfrmForceCurves::TrainingsControlsWidth() const {
    // The list item draws its text 18 pixels in and keeps 34 at the right for the pen
    // sample; the side panel has 4 on each side, the list its frame and a scroll bar.
    const QFontMetrics metrics(clbTrainings->font());
    // For example, a widest title of 100, a frame of 1 and a scroll bar of 16 give a title width
    // of 4 + 18 + 100 + 34 + 2 + 16 + 4 = 178.
    int text = 0;
    for (int id = -1; id >= -kAverageCount; --id)
        text = std::max(text, metrics.horizontalAdvance(QString::fromStdString(AverageTitle(id))));
    const int titles = 4 + 18 + text + 34 + 2 * clbTrainings->frameWidth() +
                       clbTrainings->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, clbTrainings) + 4;
    // The browsing panels: "Browse curves" with "All" at the right, the other two radio
    // buttons alone; the normalisation panel in its two rows.
    const int side = 8;
    const int browse = 6 + rbtBrowseCurves->sizeHint().width() + 12 + cbxShowAll->sizeHint().width() + 6;
    const int alone = 12 + std::max(rbtBrowseAverage->sizeHint().width(), rbtBrowseIntervals->sizeHint().width());
    return std::max({CurveWindow::TrainingsControlsWidth(), titles, side + browse, side + alone,
                     side + NormalisationPanelWidth()});
}

void TfrmForceCurves::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Panels are laid out again after the base call, because their row heights follow the new
    // font.
    CurveWindow::UpdateAppearance(font, fontColor, formColor, listColor);
    FitTrainingsArea();
    pnlTraining3Resize();
    pnlTraining4Resize();
    PlaceSquareBox();
    // The box stands on the chart, whose ground is the window's colour: it fills that ground
    // itself, and its text reads on it.
    SetWidgetColor(cbxSquare, formColor, fontColor);
    Refresh();
    repaint();
}

void TfrmForceCurves::ParameterNamesChanged() {
    // Refreshes the parameter captions and columns; the values are filled on the next Refresh.
    BuildGrid();
}

std::vector<std::string> TfrmForceCurves::OwnKeys() const {
    std::vector<std::string> keys = CurveWindow::OwnKeys();
    keys.emplace_back("Square");
    return keys;
}

void TfrmForceCurves::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    TfrmChart::LoadSettings(iniFile, placement);
    FitTrainingsArea();  // a width stored by an earlier version may be too narrow
    if (IniSection.empty()) return;
    // The defaults, a default panel and the current Square, stand when the file is missing or
    // fails to load.
    CurveNormalisation panel;
    bool square = Square;
    IniFile ini;
    if (!iniFile.empty() && ini.load(iniFile)) {
        panel.Load(ini, IniSection);
        square = ini.readBool(IniSection, "Square", square);
    }
    ShowNormalisation(panel);
    {
        // Blocked so cbxSquareClick does not run; Square and the layout are set explicitly below.
        const QSignalBlocker block(cbxSquare);
        cbxSquare->setChecked(square);
    }
    Square = square;
    pnlChartResize();
    PlaceSquareBox();
    pnlTraining4Resize();
    UpdateInfo();
    Refresh();
}

void TfrmForceCurves::SaveSettings(const std::string& iniFile) {
    // The file is loaded after the base save, so the keys that save wrote are kept when it is
    // written back.
    TfrmChart::SaveSettings(iniFile);
    if (IniSection.empty() || iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    Normalisation().Save(ini, IniSection);
    ini.writeBool(IniSection, "Square", Square);
    ini.updateFile();
}

// ---- One-stroke export ------------------------------------------------------------------

void TfrmForceCurves::ExportStroke() {
    const int index = SelectedIndex();
    const TTraining* t = SelectedRecord();
    // With no selection SelectedRecord is null, so the row's item is never read for index −1.
    if (t == nullptr || clbTrainings->item(index)->checkState() != Qt::Checked) {
        pelm::Host().showInfo(kStrokeExportNoCurve);
        return;
    }
    // The folder of trainings stays as it was.
    SaveStrokeExport(*t);
}

}  // namespace pelm
