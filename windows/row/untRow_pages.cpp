// TfrmRow: the diagnostic pages "Data", "Heart" and "Wheel", and the live force curve of
// the left chart while a drive goes on.
#include "windows/row/untRow_pages.h"

#include <QHBoxLayout>
#include <QFontInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untFileError.h"
#include "devices/untInterfaceDV.h"
#include "platform/format.h"
#include "platform/xlsworkbook.h"
#include "ui/chartrenderer.h"
#include "ui/untFileDialog.h"
#include "windows/row/untRow.h"

namespace pelm {

// ---- The raw-sample grid ---------------------------------------------------------------

const char* const RowRawGrid::Headings[RowRawGrid::ColumnCount] = {"Puls",  "TnRaw",   "HeartRaw", "HeartCorrected",
                                                                    "Force", "Pattern", "Detection"};

RowRawGrid::Row& RowRawGrid::At(int index) {
    const int row = std::max(index, 1) - 1;
    if (row >= static_cast<int>(rows_.size())) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, row);
        rows_.resize(static_cast<std::size_t>(row) + 1);
        for (int r = first; r <= row; ++r) rows_[static_cast<std::size_t>(r)].index = r + 1;
        endInsertRows();
    }
    return rows_[static_cast<std::size_t>(row)];
}

void RowRawGrid::SetForce(int index, double force) {
    if (index < 1) return;
    Row& row = At(index);
    row.hasForce = true;
    row.force = force;
    const QModelIndex cell = this->index(index - 1, 4);
    emit dataChanged(cell, cell);
}

void RowRawGrid::Clear() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

std::string RowRawGrid::Text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case 0: return std::to_string(r.index);
        case 1: return Format("%9.7f", {r.wheel});
        case 2: return std::to_string(r.heartRaw);
        case 3: return std::to_string(r.heartCorrected);
        case 4: return r.hasForce ? Format("%6.1f", {r.force}) : std::string();
        case 5: return r.pattern;
        case 6: return r.detection;
        default: return {};
    }
}

int RowRawGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowRawGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RowRawGrid::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QString::fromStdString(Text(index.row(), index.column()));
}

QVariant RowRawGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) return QString::fromLatin1(Headings[section]);
    return {};
}

// ---- Pages -----------------------------------------------------------------------------

namespace {

ChartPoint Point(double x, double y, TColor color = clBlack) {
    ChartPoint p;
    p.x = x;
    p.y = y;
    p.color = color;
    return p;
}

QCustomPlot* MakeTraceChart(QWidget* page, const char* name, QtChartRenderer*& renderer, ChartModel& model,
                            const char* series, TColor color, double top) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* plot = new QCustomPlot(page);
    plot->setObjectName(QString::fromLatin1(name));
    layout->addWidget(plot);
    renderer = new QtChartRenderer(plot, plot);
    renderer->SetZoomable(false);  // fixed axes, followed live
    model = ChartModel{};
    model.right.visible = false;
    model.bottom.title = "Sample";
    model.left.title = series;
    model.left.titleAngle = 90;
    if (top > 0) {
        model.left.SetManual(0, top, top / 8);
    }
    ChartSeries& s = model.AddSeries(ChartSeriesKind::Line);
    s.color = color;
    s.penWidth = 2;
    renderer->Render(model);
    return plot;
}

}  // namespace

void TfrmRow::BuildDiagnosticPages() {
    tshData = new QWidget(pgcRow);
    tshData->setObjectName(QStringLiteral("tshData"));
    auto* layout = new QVBoxLayout(tshData);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 2, 0, 2);
    btnSave = new QPushButton(QStringLiteral("Save..."), tshData);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    top->addWidget(btnSave);
    top->addStretch(1);
    layout->addLayout(top);
    rawGrid_ = new RowRawGrid(this);
    grdData = new QTableView(tshData);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setModel(rawGrid_);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->verticalHeader()->hide();
    const int fontSize = std::max(1, QFontInfo(font()).pixelSize());
    grdData->verticalHeader()->setDefaultSectionSize(2 * fontSize);
    grdData->horizontalHeader()->setMinimumHeight(static_cast<int>(2.5 * fontSize + 0.5));
    const int widths[RowRawGrid::ColumnCount] = {100, 75, 75, 75, 75, 100, 100};
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) grdData->setColumnWidth(c, widths[c]);
    layout->addWidget(grdData, 1);

    auto* heart = new QWidget(pgcRow);
    heart->setObjectName(QStringLiteral("tshHeart"));
    chtHeart = MakeTraceChart(heart, "chtHeart", heartRenderer_, heartModel_, "Heart", clRed, 240);
    auto* wheel = new QWidget(pgcRow);
    wheel->setObjectName(QStringLiteral("tshWheel"));
    chtWheel = MakeTraceChart(wheel, "chtWheel", wheelRenderer_, wheelModel_, "Wheel", clRed, 0);
    // Log, Data, Heart, Wheel, then the Action page and what follows it.
    pgcRow->insertWidget(1, tshData);
    pgcRow->insertWidget(2, heart);
    pgcRow->insertWidget(3, wheel);
    // The traces are drawn while their page is shown: hours of samples need no redraw
    // per pulse.
    connect(pgcRow, &QStackedWidget::currentChanged, this, [this] { RenderDiagnostics(); });
}

void TfrmRow::RenderDiagnostics() {
    diagnosticsPending_ = false;
    QWidget* shown = pgcRow->currentWidget();
    if (chtHeart != nullptr && shown == chtHeart->parentWidget()) heartRenderer_->Render(heartModel_);
    if (chtWheel != nullptr && shown == chtWheel->parentWidget()) wheelRenderer_->Render(wheelModel_);
}

void TfrmRow::RowRawSample(int index, double wheel, int heartRaw, int heartCorrected) {
    RowRawGrid::Row& row = rawGrid_->At(index);
    row.wheel = wheel;
    row.heartRaw = heartRaw;
    row.heartCorrected = heartCorrected;
    if (auto* dv = dynamic_cast<TDVInterface*>(flow_ ? flow_->CurrentInterface() : nullptr)) {
        row.pattern = dv->GetMagnetPattern();
        row.detection = dv->GetMagnetStatistics();
    }
    heartModel_.series[0].points.push_back(Point(static_cast<double>(index), static_cast<double>(heartRaw)));
    if (wheel < 0.05)
        wheelModel_.series[0].points.push_back(Point(static_cast<double>(index), wheel));
    const QWidget* shown = pgcRow->currentWidget();
    const bool traceShown = (chtHeart != nullptr && shown == chtHeart->parentWidget()) ||
                            (chtWheel != nullptr && shown == chtWheel->parentWidget());
    if (traceShown && !diagnosticsPending_) {
        diagnosticsPending_ = true;
        QTimer::singleShot(200, this, [this] { RenderDiagnostics(); });
    }
}

// ---- The drive on the left chart -------------------------------------------------------

void TfrmRow::RowDriveStarted() {
    if (chtLeft == nullptr) return;
    leftModel_.series[0].points.clear();
    leftModel_.series[1].points.clear();
    RenderLeft();
}

void TfrmRow::RowForcePoint(int puls, double length, double force, double shownForce) {
    if (puls >= 1) rawGrid_->SetForce(logic_.RawIndex(), force);
    if (chtLeft == nullptr) return;
    const TTraining* t = Training();
    const TColor colour = t != nullptr ? t->Header.Color : clBlue;
    // The rest of the previous drive's curve beyond this point, in the inverse colour.
    std::vector<ChartPoint>& old = leftModel_.series[0].points;
    old.clear();
    if (layout_.LeftPrevious && puls <= RowLogic::PointCount) {
        for (int i = std::max(puls, 1); i <= RowLogic::PointCount; ++i)
            if (logic_.PointForce(i) > 0)
                old.push_back(Point(logic_.PointLength(i), logic_.PointForce(i), InvertColor(colour)));
    }
    leftModel_.series[1].points.push_back(Point(length, shownForce, colour));
    RenderLeft();
}

void TfrmRow::RowCurveReceived() {
    const TTraining* t = Training();
    if (chtLeft == nullptr || t == nullptr) return;
    const int last = logic_.LastStroke();
    const auto curvePoints = [t](int stroke, TColor colour) {
        std::vector<ChartPoint> points;
        if (stroke < 0 || stroke >= static_cast<int>(t->Curves.size())) return points;
        const TVtgForceCurve& c = t->Curves[static_cast<std::size_t>(stroke)];
        for (int i = 1; i <= CurveSampleCount; ++i)
            points.push_back(Point(i * 4.5, static_cast<double>(c.Samples[i - 1]), colour));
        return points;
    };
    leftModel_.series[0].points.clear();
    if (layout_.LeftPrevious && last > 1) leftModel_.series[0].points = curvePoints(last - 1, InvertColor(t->Header.Color));
    leftModel_.series[1].points = curvePoints(last, t->Header.Color);
    RenderLeft();
}

// ---- Save... ---------------------------------------------------------------------------

bool TfrmRow::SaveDataGrid(const std::string& fileName) {
    // Every cell in cell format 1, as the grid's workbooks have always been written.
    constexpr int kFormat = 1;
    XlsWorkbook book;
    const auto& rows = rawGrid_->Rows();
    book.reserve((rows.size() + 1) * RowRawGrid::ColumnCount);
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) book.setText(c, 0, RowRawGrid::Headings[c], kFormat);
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) {
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const std::string text = rawGrid_->Text(r, c);
            // A number where the text is one, read with the separator it was written with.
            double value = 0;
            if (TryStrToFloat(text, value)) {
                book.setNumber(c, r + 1, value, kFormat);
            } else if (!text.empty()) {
                book.setText(c, r + 1, text, kFormat);
            }
        }
    }
    if (book.save(fileName)) return true;
    ShowFileError(fileName, book.error().message, book.error().code);
    return false;
}

void TfrmRow::btnSaveClick() {
    if (rawGrid_ == nullptr) return;
    const QString chosen = FileDialogs().getSaveFileName(this, QStringLiteral("Save data"), QString(),
                                                         QStringLiteral("Excel files (*.xls);;All files (*.*)"),
                                                         nullptr, QStringLiteral("xls"));
    if (!chosen.isEmpty()) SaveDataGrid(chosen.toStdString());
}

}  // namespace pelm
