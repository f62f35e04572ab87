// TfrmRow: the diagnostic pages "Data", "Heart" and "Wheel", and the live force curve of
// the left chart while a drive goes on.
#include "windows/row/untRow_pages.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untFileError.h"
#include "devices/qt/qttimer.h"
#include "devices/untInterfaceDV.h"
#include "platform/format.h"
#include "platform/xlsworkbook.h"
#include "ui/chartrenderer.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/row/untRow.h"

namespace pelm {

// ---- The raw-sample grid ---------------------------------------------------------------

// A text is stored as its length (one byte, or 255 and four bytes) and its bytes, in the
// last block while it fits; a text longer than a block has a block of its own.
RepeatedTexts::Ref RepeatedTexts::Add(std::string_view text) {
    if (text.empty()) return 0;
    for (Ref ref : recent_)
        if (ref != 0 && View(ref) == text) return ref;
    const std::size_t head = text.size() < 255 ? 1 : 5;
    const std::size_t need = head + text.size();
    if (blocks_.empty() || blocks_.back().size() + need > kBlock) {
        // The block number takes the Ref's upper bits: four thousand blocks, gigabytes
        // of texts, are never reached in a session; a text beyond them is shown empty.
        if (blocks_.size() + 1 >= (std::size_t{1} << (32 - kOffsetBits))) return 0;
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(need, kBlock));
    }
    std::vector<char>& block = blocks_.back();
    const auto ref = static_cast<Ref>((blocks_.size() << kOffsetBits) | block.size());
    if (head == 1) {
        block.push_back(static_cast<char>(text.size()));
    } else {
        block.push_back(static_cast<char>(255));
        const auto size = static_cast<std::uint32_t>(text.size());
        for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    block.insert(block.end(), text.begin(), text.end());
    recent_[next_] = ref;
    next_ = (next_ + 1) % kRecent;
    return ref;
}

std::string_view RepeatedTexts::View(Ref ref) const {
    const std::size_t number = ref >> kOffsetBits;
    const std::size_t offset = ref & (kBlock - 1);
    if (number == 0 || number > blocks_.size()) return {};
    const std::vector<char>& block = blocks_[number - 1];
    if (offset >= block.size()) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(block.data()) + offset;
    std::size_t size = p[0];
    std::size_t head = 1;
    if (size == 255) {
        size = 0;
        for (int i = 0; i < 4; ++i) size |= static_cast<std::size_t>(p[1 + i]) << (8 * i);
        head = 5;
    }
    return {block.data() + offset + head, size};
}

void RepeatedTexts::Clear() {
    std::vector<std::vector<char>>().swap(blocks_);
    recent_.fill(0);
    next_ = 0;
}

std::size_t RepeatedTexts::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& block : blocks_) bytes += block.capacity();
    return bytes;
}

const char* const RowRawGrid::Headings[RowRawGrid::ColumnCount] = {"Puls",  "TnRaw",   "HeartRaw", "HeartCorrected",
                                                                    "Force", "Pattern", "Detection"};

RowRawGrid::RowRawGrid(QObject* parent, std::unique_ptr<ITimer> timer)
    : QAbstractTableModel(parent), refresh_(timer ? std::move(timer) : std::make_unique<QtTimer>()) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hz = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    refreshMs_ = std::clamp(static_cast<int>(std::lround(1000.0 / hz)), 1, 100);
    refresh_->setHandler([this] { ShowNewRows(); });
}

RowRawGrid::Sample& RowRawGrid::Grow(int index) {
    const int row = std::max(index, 1) - 1;
    if (row >= Count()) {
        samples_.grow(static_cast<std::size_t>(row) + 1);
        if (viewed_ && !refresh_->isEnabled()) {
            refresh_->setInterval(static_cast<unsigned>(NextRefreshMs()));
            refresh_->setEnabled(true);
        }
    }
    return samples_[static_cast<std::size_t>(row)];
}

int RowRawGrid::NextRefreshMs() const {
    // A view places all its rows again after an insertion (Qt's row header adds up every
    // row's height, a millisecond for hours of rows) and paints every cell it shows anew
    // (milliseconds for a page of cells, at any font): the grid waits twenty times as long
    // as the last insertion and paint took, so that it never takes more than a twentieth
    // of the main thread however long the session and however large the view.
    constexpr qint64 kShare = 20;
    const qint64 paced = kShare * (lastShowNs_ + lastPaintNs_) / 1'000'000;
    return std::max(refreshMs_, static_cast<int>(std::min<qint64>(paced, 1000)));
}

void RowRawGrid::ShowNewRows() {
    refresh_->setEnabled(false);
    if (shown_ >= Count()) return;
    QElapsedTimer took;
    took.start();
    beginInsertRows({}, shown_, Count() - 1);
    shown_ = Count();
    endInsertRows();
    lastShowNs_ = took.nsecsElapsed();
}

void RowDataView::paintEvent(QPaintEvent* event) {
    QElapsedTimer took;
    took.start();
    QTableView::paintEvent(event);
    if (Painted) Painted(took.nsecsElapsed());
}

void RowRawGrid::SetShown(bool shown) {
    if (viewed_ == shown) return;
    viewed_ = shown;
    if (shown)
        ShowNewRows();
    else
        refresh_->setEnabled(false);
}

void RowRawGrid::SetSample(int index, double wheel, int heartRaw, int heartCorrected, std::string_view pattern,
                           std::string_view detection) {
    Sample& s = Grow(index);
    s.wheel = wheel;
    s.heartRaw = heartRaw;
    s.heartCorrected = heartCorrected;
    s.pattern = texts_.Add(pattern);
    s.detection = texts_.Add(detection);
    const int row = std::max(index, 1) - 1;
    if (row < shown_) emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
}

void RowRawGrid::SetForce(int index, double force) {
    if (index < 1) return;
    Grow(index);
    const auto row = static_cast<std::int32_t>(index - 1);
    // A drive's points come for the newest row; a point for an older one is put in place.
    const std::size_t at = forceRows_.empty() || forceRows_.back() < row ? forceRows_.size() : ForceAt(row);
    if (at < forceRows_.size() && forceRows_[at] == row) {
        forces_[at] = force;
    } else {
        forceRows_.insert(at, row);
        forces_.insert(at, force);
    }
    if (row < shown_) {
        const QModelIndex cell = this->index(row, 4);
        emit dataChanged(cell, cell);
    }
}

std::size_t RowRawGrid::ForceAt(int row) const {
    std::size_t lo = 0;
    std::size_t hi = forceRows_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (forceRows_[mid] < row) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

const double* RowRawGrid::Force(int row) const {
    const std::size_t at = ForceAt(row);
    return at < forceRows_.size() && forceRows_[at] == row ? &forces_[at] : nullptr;
}

void RowRawGrid::Clear() {
    beginResetModel();
    refresh_->setEnabled(false);
    shown_ = 0;
    lastShowNs_ = 0;
    samples_.clear();
    forceRows_.clear();
    forces_.clear();
    texts_.Clear();
    ++generation_;
    endResetModel();
}

std::size_t RowRawGrid::Bytes() const {
    return samples_.bytes() + forceRows_.bytes() + forces_.bytes() + texts_.Bytes();
}

std::string RowRawGrid::Text(int row, int column) const {
    if (row < 0 || row >= Count()) return {};
    const Sample& s = At(row);
    switch (column) {
        case 0: return std::to_string(row + 1);
        case 1: return Format("%9.7f", {s.wheel});
        case 2: return std::to_string(s.heartRaw);
        case 3: return std::to_string(s.heartCorrected);
        case 4: {
            const double* force = Force(row);
            return force != nullptr ? Format("%6.1f", {*force}) : std::string();
        }
        case 5: return std::string(texts_.View(s.pattern));
        case 6: return std::string(texts_.View(s.detection));
        default: return {};
    }
}

int RowRawGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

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

// ---- The traces ------------------------------------------------------------------------

namespace {
constexpr double kSecondsPerDay = 86400.0;  // the time axis counts in days, as TDateTime
}  // namespace

RawTrace::RawTrace(Kind kind, QtChartRenderer* renderer, const ChartModel& axes, TColor color)
    : kind_(kind), renderer_(renderer), axes_(axes), shown_(axes) {
    // The model has no series, so the renderer refreshes the axes in place and leaves
    // this graph alone.
    renderer_->Render(shown_);
    QCustomPlot* plot = renderer_->plot();
    graph_ = plot->addGraph(plot->xAxis, plot->yAxis);
    graph_->setPen(QPen(PaintColor(color), 2, Qt::SolidLine));
}

bool RawTrace::Takes(const RowRawGrid::Sample& s) const { return kind_ == Kind::Heart || s.wheel < 0.05; }

double RawTrace::Value(const RowRawGrid::Sample& s) const {
    return kind_ == Kind::Heart ? static_cast<double>(s.heartRaw) : s.wheel;
}

void RawTrace::Empty() {
    graph_->setData(QSharedPointer<QCPGraphDataContainer>::create());
    filled_ = 0;
    elapsed_ = 0;
    anyKey_ = anyValue_ = false;
}

void RawTrace::Follow(const RowRawGrid& grid, bool shown) {
    if (!shown || grid.Generation() != generation_ || grid.Count() < filled_) {
        if (filled_ > 0 || !graph_->data()->isEmpty()) Empty();
        generation_ = grid.Generation();
        if (!shown) return;
    }
    QVector<QCPGraphData> added;
    for (int row = filled_; row < grid.Count(); ++row) {
        const RowRawGrid::Sample& s = grid.At(row);
        // A row skipped on the way holds no interval; nothing a device sends may turn
        // the time back or make it unreadable.
        if (std::isfinite(s.wheel) && s.wheel > 0) elapsed_ += s.wheel;
        if (!Takes(s)) continue;
        const double key = elapsed_ / kSecondsPerDay;
        const double value = Value(s);
        added.push_back({key, value});
        if (!anyKey_) keyLo_ = key;
        keyHi_ = key;
        anyKey_ = true;
        if (std::isfinite(value)) {
            valueLo_ = anyValue_ ? std::min(valueLo_, value) : value;
            valueHi_ = anyValue_ ? std::max(valueHi_, value) : value;
            anyValue_ = true;
        }
    }
    filled_ = grid.Count();
    if (!added.isEmpty()) graph_->data()->add(added, true);
    // The axes that fit themselves take the samples' limits, as they would from points.
    shown_ = axes_;
    if (anyKey_ && shown_.bottom.IsAutomatic()) shown_.bottom.SetManual(keyLo_, keyHi_, shown_.bottom.increment);
    if (anyValue_ && shown_.left.IsAutomatic()) shown_.left.SetManual(valueLo_, valueHi_, shown_.left.increment);
    renderer_->Render(shown_);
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

std::unique_ptr<RawTrace> MakeTraceChart(QWidget* page, const char* name, QCustomPlot*& plot, RawTrace::Kind kind,
                                         const char* series, TColor color, double top) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    plot = new QCustomPlot(page);
    plot->setObjectName(QString::fromLatin1(name));
    layout->addWidget(plot);
    auto* renderer = new QtChartRenderer(plot, plot);
    renderer->SetZoomable(false);  // fixed axes, followed live
    ChartModel model;
    model.right.visible = false;
    // The session time as minutes and seconds.
    model.bottom.title = "Time";
    model.bottom.dateTime = true;
    model.bottom.dateTimeFormat = "nn:ss";
    model.left.title = series;
    model.left.titleAngle = 90;
    if (top > 0) {
        model.left.SetManual(0, top, top / 8);
    }
    return std::make_unique<RawTrace>(kind, renderer, model, color);
}

}  // namespace

void TfrmRow::FitDataHeadings() {
    // The design's widths (75 pixels for "HeartCorrected" or "0.0139153") hold neither
    // every heading nor every number in a larger font: each column is as wide as its
    // heading and the widest text it takes, measured in the grid's font. The magnet
    // texts have a place per magnet: their columns follow the longest one shown.
    static const char* const kWidest[RowRawGrid::ColumnCount] = {"0000000", "00.0000000", "-00000", "-00000",
                                                                 "-00000.0", "", ""};
    QHeaderView* header = grdData->horizontalHeader();
    const QFontMetrics metrics(grdData->font());
    const int margins = 2 * (grdData->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdData) + 1) + 2;
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) {
        int needed = header->sectionSizeHint(c);
        QString widest = QString::fromLatin1(kWidest[c]);
        if (c == 5) widest.fill(QLatin1Char('O'), static_cast<qsizetype>(widestPattern_));
        if (c == 6) widest.fill(QLatin1Char('0'), static_cast<qsizetype>(widestDetection_));
        if (!widest.isEmpty()) needed = std::max(needed, metrics.horizontalAdvance(widest) + margins);
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
}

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
    rawGrid_ = new RowRawGrid(this, seams_.MakeDataTimer ? seams_.MakeDataTimer() : nullptr);
    auto* view = new RowDataView(tshData);
    view->Painted = [this](qint64 ns) { rawGrid_->SetPaintNs(ns); };
    grdData = view;
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setModel(rawGrid_);
    // Qt's accessible table moves every cell a client has asked for on each row insertion;
    // once a client has read the whole grid that is hours of cells a refresh. Told the
    // grid is new, it forgets them at once and the insertion that follows costs nothing;
    // a client asks again for the cells it shows.
    connect(rawGrid_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        if (!QAccessible::isActive()) return;
        QAccessibleTableModelChangeEvent renewed(grdData, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&renewed);
    });
    // The row header places its rows lazily, at the next paint; placing them here puts
    // that work in the insertion's time, which paces the next one.
    connect(rawGrid_, &QAbstractItemModel::rowsInserted, this,
            [this] { grdData->verticalHeader()->visualIndexAt(0); });
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetUpRowHeader(grdData->verticalHeader());
    const int fontSize = std::max(1, QFontInfo(font()).pixelSize());
    grdData->horizontalHeader()->setMinimumHeight(static_cast<int>(2.5 * fontSize + 0.5));
    const int widths[RowRawGrid::ColumnCount] = {100, 75, 75, 75, 75, 100, 100};
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) grdData->setColumnWidth(c, widths[c]);
    FitDataHeadings();
    layout->addWidget(grdData, 1);

    auto* heart = new QWidget(pgcRow);
    heart->setObjectName(QStringLiteral("tshHeart"));
    heartTrace_ = MakeTraceChart(heart, "chtHeart", chtHeart, RawTrace::Kind::Heart, "Heart", clRed, 240);
    auto* wheel = new QWidget(pgcRow);
    wheel->setObjectName(QStringLiteral("tshWheel"));
    wheelTrace_ = MakeTraceChart(wheel, "chtWheel", chtWheel, RawTrace::Kind::Wheel, "Wheel", clRed, 0);
    // Log, Data, Heart, Wheel, then the Action page and what follows it.
    pgcRow->insertWidget(1, tshData);
    pgcRow->insertWidget(2, heart);
    pgcRow->insertWidget(3, wheel);
    // The traces are drawn while their page is shown: hours of samples need no redraw
    // per pulse, and no copy of them while the page is hidden.
    connect(pgcRow, &QStackedWidget::currentChanged, this, [this] { RenderDiagnostics(); });
    // Likewise the grid is told of new rows only while its page is shown.
    rawGrid_->SetShown(pgcRow->currentWidget() == tshData);
    connect(pgcRow, &QStackedWidget::currentChanged, this,
            [this] { rawGrid_->SetShown(pgcRow->currentWidget() == tshData); });
}

void TfrmRow::SetUpRowHeader(QHeaderView* header) const {
    header->hide();
    header->setDefaultSectionSize(2 * std::max(1, QFontInfo(font()).pixelSize()));
}

void TfrmRow::ClearRawSamples() {
    rawGrid_->Clear();
    // The row header keeps an entry per row it has seen, emptied but not given back by a
    // reset: a new one holds nothing.
    auto* header = new QHeaderView(Qt::Vertical, grdData);
    SetUpRowHeader(header);
    grdData->setVerticalHeader(header);
#if defined(__GLIBC__)
    // Hours of samples freed in many pieces stay with the allocator, in the middle of its
    // heap, unless it is asked to hand them back; a new session is the moment to do so.
    malloc_trim(0);
#endif
}

void TfrmRow::RenderDiagnostics() {
    diagnosticsPending_ = false;
    const QWidget* shown = pgcRow->currentWidget();
    heartTrace_->Follow(*rawGrid_, shown == chtHeart->parentWidget());
    wheelTrace_->Follow(*rawGrid_, shown == chtWheel->parentWidget());
}

void TfrmRow::RowRawSample(int index, double wheel, int heartRaw, int heartCorrected) {
    std::string pattern;
    std::string detection;
    if (auto* dv = dynamic_cast<TDVInterface*>(flow_ ? flow_->CurrentInterface() : nullptr)) {
        pattern = dv->GetMagnetPattern();
        detection = dv->GetMagnetStatistics();
    }
    rawGrid_->SetSample(index, wheel, heartRaw, heartCorrected, pattern, detection);
    if (pattern.size() > widestPattern_ || detection.size() > widestDetection_) {
        widestPattern_ = std::max(widestPattern_, pattern.size());
        widestDetection_ = std::max(widestDetection_, detection.size());
        FitDataHeadings();
    }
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
    const int rows = rawGrid_->Count();
    book.reserve((static_cast<std::size_t>(rows) + 1) * RowRawGrid::ColumnCount);
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) book.setText(c, 0, RowRawGrid::Headings[c], kFormat);
    for (int c = 0; c < RowRawGrid::ColumnCount; ++c) {
        for (int r = 0; r < rows; ++r) {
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
    if (!chosen.isEmpty()) SaveDataGrid(FileNameToStd(chosen));
}

}  // namespace pelm
