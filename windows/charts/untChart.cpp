#include "windows/charts/untChart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

#include "core/untCompute.h"
#include "core/untFiles.h"
#include "ui/chartrenderer.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "windows/charts/chart_host.h"

namespace pelm {

namespace {

// Delphi-style rectangle edges: Right and Bottom lie just outside the rectangle.
int RightEdge(const QRect& r) { return r.left() + r.width(); }
int BottomEdge(const QRect& r) { return r.top() + r.height(); }

// The design's sizes: the list's title line, the trainings side, the grid's caption column.
constexpr int kTitleHeight = 18;
constexpr int kTrainingsMinimumWidth = 150;
// The bottom ticks a chart asks for where it has room (the plot's own default).
constexpr int kChartTicks = 5;
// The chart's side of the trainings splitter never gets less (the splitter's own limit).
constexpr int kChartLeastWidth = 225;
constexpr int kCaptionColumnWidth = 120;
constexpr int kFormMinimumSide = 250;
// The chart's side in lines of the window's font when the window opens at its own size.
constexpr int kChartLines = 22;

int FontSize(const QFont& font) {
    return font.pointSize() > 0 ? font.pointSize() : std::max(1, font.pixelSize() * 3 / 4);
}

// A list item's height: twice the point size, never less than the line drawn 2 pixels
// down with as much below it (a desktop with a raised font DPI draws its points in more
// pixels).
int ItemHeight(const QFont& font) { return std::max(2 * FontSize(font), QFontMetrics(font).height() + 4); }

// The grid's cells, with the pen sample of each active training in column 0.
class ChartGridDelegate : public StringGridDelegate {
public:
    ChartGridDelegate(TfrmChart* window, QObject* parent) : StringGridDelegate(parent), window_(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        StringGridDelegate::paint(painter, option, index);
        if (index.column() != 0 || index.row() < 1) return;
        TColor color = clBlack;
        int width = 0;
        std::uint8_t style = 5;  // invisible
        int n = 0;
        for (int i = 0; i < window_->Host()->TrainingCount(); ++i) {
            const TTraining* t = window_->Host()->TrainingRef(i);
            if (t == nullptr || t->Header.Active == 0 || ++n != index.row()) continue;
            color = t->Header.Color;
            width = t->Header.PenWidth;
            style = t->Header.PenStyle;
            break;
        }
        window_->DrawPenSample(*painter, option.rect, color, width, style);
    }

private:
    TfrmChart* window_;
};

}  // namespace

void RenameParamItems(QComboBox* combo, std::string (*name)(int param)) {
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, QString::fromStdString(name(combo->itemData(i).toInt())));
}

// ---- Captions -------------------------------------------------------------------------

std::string ChartTrainingCaption(const TTraining& training, std::uint8_t legend) {
    const std::string name = DescribeHeader(training.Header, legend, false);
    const int last = StrokeCount(training);
    const int current = training.Header.CurrentStroke;
    char buffer[64];
    switch (training.Header.DisplayMode) {
        case 0:
            if (current == 1 && last == 1) return name;
            std::snprintf(buffer, sizeof buffer, " (%d/%d)", current, last);
            return name + buffer;
        case 1:
            std::snprintf(buffer, sizeof buffer, " [A] (%d)", last);
            return name + buffer;
        case 2:
            std::snprintf(buffer, sizeof buffer, " [Int %d]", training.Header.IntervalIndex + 1);
            return name + buffer;
        default: return {};
    }
}

// ---- The list's items -----------------------------------------------------------------

ChartTrainingDelegate::ChartTrainingDelegate(TfrmChart* window, QObject* parent)
    : QStyledItemDelegate(parent), window_(window) {}

QSize ChartTrainingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // No width of its own: the list makes each item as wide as its viewport is now, so the
    // pen sample at the right edge stays in sight when the list gets narrower.
    return {0, ItemHeight(option.font)};
}

bool ChartTrainingDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->position().x() >= option.rect.left() + 16) return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

int ChartTrainingDelegate::CaptionRoom(const QRect& item) {
    return std::max(0, item.width() - kCaptionLeft - kPenSampleRoom);
}

QString ChartTrainingDelegate::Caption(int row) const {
    if (row < 0 || row >= window_->Host()->TrainingCount()) return {};
    std::string caption;
    window_->GetTrainingCaption(row, caption);
    return QString::fromStdString(caption);
}

bool ChartTrainingDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QString caption = Caption(index.row());
        if (QFontMetrics(option.font).horizontalAdvance(caption) > CaptionRoom(option.rect)) {
            QToolTip::showText(event->globalPos(), caption, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ChartTrainingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    IChartHost* host = window_->Host();
    if (index.row() >= host->TrainingCount()) return;
    const TTraining* t = host->TrainingRef(index.row());
    if (t == nullptr) return;
    PaintItem(painter, option, index, *t, Caption(index.row()), window_->InverseZ && host->InverseColor());
}

void ChartTrainingDelegate::PaintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                      const TTraining& training, const QString& caption, bool crossed) const {
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& pal = window_->clbTrainings->palette();
    painter->save();
    painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    QStyleOptionButton check;
    check.rect = QRect(r.left() + 2, r.top() + (r.height() - 13) / 2, 13, 13);
    check.state = QStyle::State_Enabled |
                  (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    window_->clbTrainings->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter,
                                                  window_->clbTrainings);
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    // A caption longer than the room before the pen sample ends in an ellipsis (its
    // tooltip gives it whole) instead of stopping mid-word.
    const int room = CaptionRoom(r);
    painter->drawText(QRect(r.left() + kCaptionLeft, r.top() + 2, room, r.height()), Qt::AlignLeft | Qt::AlignTop,
                      painter->fontMetrics().elidedText(caption, Qt::ElideRight, room));
    const int right = RightEdge(r);
    const int bottom = BottomEdge(r);
    painter->fillRect(QRect(QPoint(right - 25, r.top() + 2), QPoint(right - 8, bottom - 3)),
                      window_->Renderer()->Background());
    const QColor color = PaintColor(training.Header.Color);
    const int penWidth = training.Header.PenWidth;  // a packed field: copied before use
    const int width = std::max(0, penWidth);
    const Qt::PenStyle style = QtPenStyle(PenStyleFromByte(training.Header.PenStyle));
    if (crossed) {
        painter->setPen(QPen(PaintColor(InvertColor(training.Header.Color)), width, Qt::SolidLine));
        painter->drawLine(right - 28, bottom - 2, right - 4, r.top() + 2);
        painter->setPen(QPen(color, width, style));
        painter->drawLine(right - 28, r.top() + 2, right - 4, bottom - 2);
    } else {
        painter->setPen(QPen(color, width, style));
        const int y = r.top() + r.height() / 2;
        painter->drawLine(right - 28, y, right - 4, y);
    }
    painter->restore();
}

// ---- The window -----------------------------------------------------------------------

TfrmChart::TfrmChart(TMDIMain* owner, IChartHost* host, QWidget* parent) : TMDIChild(owner, parent), host_(host) {
    BuildActions();
    BuildControls();
    renderer_ = new QtChartRenderer(Chart, this);
    clbTrainings->setItemDelegate(new ChartTrainingDelegate(this, clbTrainings));
    FillDataRows();
}

TfrmChart::~TfrmChart() = default;

void TfrmChart::BuildActions() {
    pmnCopyData = new QMenu(this);
    SelectDataColumns = pmnCopyData->addAction(QStringLiteral("&Select columns ..."));
    connect(SelectDataColumns, &QAction::triggered, this, [this] { SelectDataColumnsExecute(); });
    pmnCopyData->addSeparator();
    CopyDataAll = pmnCopyData->addAction(QStringLiteral("Copy &All"));
    CopyDataAll->setStatusTip(QStringLiteral("Copy data + headers to the clipboard"));
    CopyDataData = pmnCopyData->addAction(QStringLiteral("Copy &Data"));
    CopyDataData->setStatusTip(QStringLiteral("Copy data only to the clipboard (no headers)"));
    CopyDataRow = pmnCopyData->addAction(QStringLiteral("Copy &Row"));
    CopyDataRow->setStatusTip(QStringLiteral("Copy current row to the clipboard"));
    connect(CopyDataAll, &QAction::triggered, this, [this] { CopyDataExecute(1); });
    connect(CopyDataData, &QAction::triggered, this, [this] { CopyDataExecute(2); });
    connect(CopyDataRow, &QAction::triggered, this, [this] { CopyDataExecute(3); });

    pmnTrainings = new QMenu(this);
    TrainingActive = pmnTrainings->addAction(QStringLiteral("&Active"));
    TrainingActive->setStatusTip(QStringLiteral("Mark training session 'Active'"));
    TrainingActive->setCheckable(true);
    ChartOptions = pmnTrainings->addAction(QStringLiteral("&Chart options..."));
    pmnTrainings->setDefaultAction(ChartOptions);
    OpenTraining = pmnTrainings->addAction(QStringLiteral("&Open training"));
    OpenTraining->setStatusTip(QStringLiteral("Open training window"));
    connect(TrainingActive, &QAction::triggered, this, [this] { TrainingActiveExecute(); });
    connect(ChartOptions, &QAction::triggered, this, [this] { clbTrainingsDblClick(); });
    connect(OpenTraining, &QAction::triggered, this, [this] { OpenTrainingExecute(); });
    connect(pmnTrainings, &QMenu::aboutToShow, this, [this] {
        const int i = SelectedIndex();
        TrainingActive->setEnabled(i >= 0);
        TrainingActive->setChecked(i >= 0 && clbTrainings->item(i)->checkState() == Qt::Checked);
    });
}

void TfrmChart::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    splData = new QSplitter(Qt::Vertical, this);
    splData->setChildrenCollapsible(false);
    splData->setStatusTip(QStringLiteral("Left-click and drag to resize bottom area"));
    outer->addWidget(splData, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setVisible(false);
    outer->addWidget(StatusBar);

    pnlTop = new QWidget(splData);
    auto* topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    splTrainings = new QSplitter(Qt::Horizontal, pnlTop);
    splTrainings->setChildrenCollapsible(false);
    splTrainings->setStatusTip(QStringLiteral("Left-click and drag to resize chart"));
    topLayout->addWidget(splTrainings);
    pnlChart = new QWidget(splTrainings);
    pnlChart->setMinimumWidth(100);
    pnlChart->installEventFilter(this);
    Chart = new QCustomPlot(pnlChart);
    Chart->setGeometry(22, 15, 195, 195);
    // Before every drawing: no more bottom labels than stand apart in the chart's width
    // and font, up to the plot's own number.
    KeepTickLabelsApartOn(Chart->xAxis, kChartTicks, this);

    pnlTrainings = new QWidget(splTrainings);
    pnlTrainings->setMinimumWidth(kTrainingsMinimumWidth);
    auto* side = new QVBoxLayout(pnlTrainings);
    side->setContentsMargins(4, 4, 4, 4);
    pnlList = new QWidget(pnlTrainings);
    auto* list = new QVBoxLayout(pnlList);
    list->setContentsMargins(0, 0, 0, 0);
    pnlTitle = new QLabel(QStringLiteral("Training sessions"), pnlList);
    pnlTitle->setFixedHeight(kTitleHeight);
    pnlTitle->setAlignment(Qt::AlignCenter);
    clbTrainings = new QListWidget(pnlList);
    clbTrainings->setStatusTip(QStringLiteral("Check training session to activate"));
    clbTrainings->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(clbTrainings, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnTrainings->popup(clbTrainings->viewport()->mapToGlobal(at)); });
    connect(clbTrainings, &QListWidget::itemChanged, this, &TfrmChart::ListItemChanged);
    connect(clbTrainings, &QListWidget::itemClicked, this, [this] { clbTrainingsClick(); });
    connect(clbTrainings, &QListWidget::itemDoubleClicked, this, [this] { clbTrainingsDblClick(); });
    list->addWidget(pnlTitle);
    list->addWidget(clbTrainings, 1);
    side->addWidget(pnlList, 1);
    pnlTraining1 = new QWidget(pnlTrainings);
    auto* info = new QVBoxLayout(pnlTraining1);
    info->setContentsMargins(0, 0, 0, 0);
    lblInfo = new QLabel(pnlTraining1);
    lblInfo->setWordWrap(true);
    info->addWidget(lblInfo);
    pnlTraining1->setVisible(false);
    side->addWidget(pnlTraining1);
    for (QWidget** panel : {&pnlTraining2, &pnlTraining3, &pnlTraining4}) {
        *panel = new QWidget(pnlTrainings);
        auto* l = new QVBoxLayout(*panel);
        l->setContentsMargins(0, 0, 0, 0);
        side->addWidget(*panel);
    }
    splTrainings->addWidget(pnlChart);
    splTrainings->addWidget(pnlTrainings);
    splTrainings->setStretchFactor(0, 1);
    splTrainings->setStretchFactor(1, 0);
    connect(splTrainings, &QSplitter::splitterMoved, this, [this] { splTrainingsMoved(); });

    pnlData = new QWidget(splData);
    auto* dataLayout = new QVBoxLayout(pnlData);
    dataLayout->setContentsMargins(4, 4, 4, 4);
    sgdData = new QTableView(pnlData);
    sgdData->setToolTip(QStringLiteral("Data"));
    dataModel_ = new StringGridModel(this);
    SetupStringGridView(*sgdData, *dataModel_);
    sgdData->setItemDelegate(new ChartGridDelegate(this, sgdData));
    sgdData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgdData, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        sgdData->setFocus();
        pmnCopyData->popup(sgdData->viewport()->mapToGlobal(at));
    });
    dataLayout->addWidget(sgdData);
    splData->addWidget(pnlTop);
    splData->addWidget(pnlData);
    splData->setStretchFactor(0, 1);
    splData->setStretchFactor(1, 0);
    connect(splData, &QSplitter::splitterMoved, this, [this] { splDataMoved(); });
    // After the grid's own layout (connected first): its rows have their heights.
    connect(dataModel_, &QAbstractItemModel::modelReset, this, [this] { FitDataArea(); });
}

const TextGrid& TfrmChart::DataGrid() const { return dataModel_->grid(); }

void TfrmChart::RenderChart(const ChartModel& model) { renderer_->Render(model); }

int TfrmChart::SelectedIndex() const { return clbTrainings->currentRow(); }

void TfrmChart::SetSelectedIndex(int index) {
    const QSignalBlocker block(clbTrainings);
    if (index < 0 || index >= clbTrainings->count()) {
        clbTrainings->setCurrentRow(-1);
        clbTrainings->clearSelection();
    } else {
        clbTrainings->setCurrentRow(index);
    }
}

// ---- Layout ---------------------------------------------------------------------------

QSize TfrmChart::minimumSizeHint() const {
    // A fixed minimum would override the layout's: at a large font the sub-window could
    // then squeeze the trainings side's captions.
    return TMDIChild::minimumSizeHint().expandedTo(QSize(kFormMinimumSide, kFormMinimumSide));
}

QSize TfrmChart::sizeHint() const {
    // The layout alone hints at its minimum (the chart asks for no room), so a window placed
    // by the desktop opened with its side and grid squeezed.
    const int handle = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    const int chart = std::max(pnlTop->sizeHint().height(), kChartLines * fontMetrics().height());
    int width = chart;
    if (TrainingsVisible) width += handle + std::max(TrainingsWidth, pnlTrainings->minimumSizeHint().width());
    int height = chart;
    if (DataVisible) height += handle + std::max(DataHeight, pnlData->minimumSizeHint().height());
    return QSize(width, height).expandedTo(minimumSizeHint());
}

bool TfrmChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlChart && event->type() == QEvent::Resize) pnlChartResize();
    return TMDIChild::eventFilter(watched, event);
}

void TfrmChart::pnlChartResize() {
    const QRect area = pnlChart->rect();
    if (!Square) {
        Chart->setGeometry(area);
        return;
    }
    const int side = std::min(area.width(), area.height());
    Chart->setGeometry((area.width() - side) / 2, (area.height() - side) / 2, side, side);
}

void TfrmChart::resizeEvent(QResizeEvent* event) {
    TMDIChild::resizeEvent(event);
    acceptedDataHeight_ = pnlData->height();
    acceptedTrainingsWidth_ = pnlTrainings->width();
}

void TfrmChart::changeEvent(QEvent* event) {
    TMDIChild::changeEvent(event);
    // Another font: the controls' and the rows' needs change once the layouts have it.
    if (event->type() == QEvent::FontChange && !fitPending_) {
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fitPending_ = false;
            FitTrainingsArea();
            FitDataArea();
            GrowToLayout();
        });
    }
}

int TfrmChart::TrainingsControlsWidth() const {
    // Cached sizes of nested layouts are from the font they were last laid out in.
    for (QLayout* layout : pnlTrainings->findChildren<QLayout*>()) layout->invalidate();
    return pnlTrainings->minimumSizeHint().width();
}

void TfrmChart::FitTrainingsArea() {
    pnlTitle->setFixedHeight(std::max(kTitleHeight, pnlTitle->fontMetrics().height() + 2));
    // The list scrolls: two items in sight are enough where a large font leaves the side
    // little height, so the data area below keeps room for its rows.
    clbTrainings->setMinimumHeight(2 * ItemHeight(clbTrainings->font()) + 2 * clbTrainings->frameWidth());
    const int needed = std::max(kTrainingsMinimumWidth, TrainingsControlsWidth());
    pnlTrainings->setMinimumWidth(needed);
    // Wide enough for the trainings' names where the chart keeps its room; beyond that a
    // name ends in an ellipsis.
    const int wanted = std::max(needed, std::min(TrainingNamesWidth(), width() - kChartLeastWidth));
    if (TrainingsWidth >= wanted) return;
    TrainingsWidth = wanted;
    if (TrainingsVisible && pnlTrainings->width() < wanted) ApplyTrainingsArea();
}

int TfrmChart::TrainingNamesWidth() {
    if (pnlList->isHidden()) return 0;
    const QFontMetrics metrics(clbTrainings->font());
    int widest = 0;
    for (int i = 0; i < host_->TrainingCount(); ++i) {
        std::string caption;
        GetTrainingCaption(i, caption);
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(caption)));
    }
    if (widest == 0) return 0;
    // Around an item: the side's margins, the list's frame and a scroll bar's room.
    const QMargins side = pnlTrainings->layout()->contentsMargins();
    return widest + ChartTrainingDelegate::kCaptionLeft + ChartTrainingDelegate::kPenSampleRoom + side.left() +
           side.right() + 2 * clbTrainings->frameWidth() + clbTrainings->verticalScrollBar()->sizeHint().width();
}

void TfrmChart::GrowToLayout() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A maximised window keeps the area it was given.
    if (frame == nullptr || frame->isMaximized() || frame->isMinimized()) return;
    if (layout() != nullptr) layout()->invalidate();
    // Placed by the desktop, the window was sized before the views placed their controls
    // and before it had the user's font: it takes its own size in that font now.
    const QSize frameRoom = frame->size() - size();
    QSize wanted = minimumSizeHint().expandedTo(size()) + frameRoom;
    if (openAtOwnSize_ && frame->parentWidget() != nullptr) {
        // Within the main window's area, where that has room for what the controls need.
        const QSize area = frame->parentWidget()->size();
        wanted = wanted.expandedTo((sizeHint() + frameRoom).boundedTo(area));
    }
    openAtOwnSize_ = false;
    if (wanted == frame->size()) return;
    frame->resize(wanted);
    if (const QWidget* area = frame->parentWidget()) {
        // Moved in as far as the area allows, so the grown window shows whole.
        const int x = std::max(0, std::min(frame->x(), area->width() - wanted.width()));
        const int y = std::max(0, std::min(frame->y(), area->height() - wanted.height()));
        frame->move(x, y);
    }
}

void TfrmChart::FitDataArea() {
    if (!fitDataRows_ || !DataVisible || !isVisible()) return;
    int rows = 0;
    for (int r = 0; r < dataModel_->rowCount(); ++r) rows += sgdData->rowHeight(r);
    const QHeaderView* header = sgdData->horizontalHeader();
    // The columns are wider than the area: their scroll bar takes a row's room too.
    const int need = rows + (header->isVisible() ? header->height() : 0) + 2 * sgdData->frameWidth() +
                     sgdData->horizontalScrollBar()->sizeHint().height() + (pnlData->height() - sgdData->height());
    const int total = splData->height();
    const int wanted = std::min(need, height() - 225);  // the splitter's own limit
    if (wanted <= pnlData->height() || total <= wanted) return;
    splData->setSizes({total - wanted, wanted});
    acceptedDataHeight_ = wanted;
}

int TfrmChart::CaptionColumnWidth(const std::vector<std::string>& captions) const {
    // The pen sample fills the cell's last 10 pixels; 2 more keep the text off it.
    constexpr int kPenSampleRoom = 12;
    int width = kCaptionColumnWidth;
    for (const std::string& caption : captions)
        width = std::max(width, GridTextWidth(sgdData->font(), QString::fromStdString(caption)) + kPenSampleRoom);
    return width;
}

void TfrmChart::showEvent(QShowEvent* event) {
    TMDIChild::showEvent(event);
    FitTrainingsArea();
    UpdateLayout(nullptr);
    SetSelectedIndex(-1);
    QTimer::singleShot(0, this, [this] {
        GrowToLayout();
        update();
    });
}

void TfrmChart::splDataMoved() {
    const int proposed = pnlData->height();
    if (!DataHeightAllowed(proposed, height())) {
        splData->setSizes({std::max(0, splData->height() - acceptedDataHeight_), acceptedDataHeight_});
        return;
    }
    acceptedDataHeight_ = proposed;
    clbTrainings->viewport()->update();
}

void TfrmChart::splTrainingsMoved() {
    const int proposed = pnlTrainings->width();
    if (!TrainingsWidthAllowed(proposed, width())) {
        splTrainings->setSizes({std::max(0, splTrainings->width() - acceptedTrainingsWidth_), acceptedTrainingsWidth_});
        return;
    }
    acceptedTrainingsWidth_ = proposed;
}

void TfrmChart::ApplyDataArea() {
    pnlData->setVisible(DataVisible);
    if (!DataVisible) return;
    const int total = std::max(splData->height(), DataHeight + 1);
    splData->setSizes({total - DataHeight, DataHeight});
    acceptedDataHeight_ = DataHeight;
    FitDataArea();
}

void TfrmChart::ApplyTrainingsArea() {
    pnlTrainings->setVisible(TrainingsVisible);
    if (!TrainingsVisible) return;
    const int total = std::max(splTrainings->width(), TrainingsWidth + 1);
    splTrainings->setSizes({total - TrainingsWidth, TrainingsWidth});
    acceptedTrainingsWidth_ = TrainingsWidth;
}

void TfrmChart::UpdateLayout(QAction* action) {
    QAction* dataAction = host_->LayoutDataAction();
    QAction* trainings = host_->LayoutTrainingsAction();
    if (action == nullptr) {
        // This window's state goes to the main window's actions.
        if (dataAction != nullptr) dataAction->setChecked(DataVisible);
        if (trainings != nullptr) trainings->setChecked(TrainingsVisible);
    }
    // A triggered checkable action has turned its check already.
    if (dataAction != nullptr) DataVisible = dataAction->isChecked();
    if (trainings != nullptr) TrainingsVisible = trainings->isChecked();
    ApplyDataArea();
    ApplyTrainingsArea();
}

}  // namespace pelm
