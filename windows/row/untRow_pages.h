#pragma once
// The row window's diagnostic "Data" grid: one row per raw sample of the wheel sensor,
// kept as a few numbers and formatted only for the rows shown or saved, so that hours
// of rowing cost a few dozen bytes a sample. The "Heart" and "Wheel" traces are drawn
// from the same samples.
#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chartmodel.h"
#include "devices/untInterface.h"

class QCPGraph;

namespace pelm {

class QtChartRenderer;

// Values appended for hours, in blocks of a fixed size: growing never copies what is
// held nor asks for a block twice the size, so the memory in use follows the count and
// the blocks freed by Clear are of one size the allocator readily reuses or gives back.
template <typename T, std::size_t PerBlock>
class BlockVector {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return blocks_[i / PerBlock][i % PerBlock]; }
    const T& operator[](std::size_t i) const { return blocks_[i / PerBlock][i % PerBlock]; }
    T& back() { return (*this)[size_ - 1]; }
    // Grows to n values, the new ones value-initialised.
    void grow(std::size_t n) {
        while (size_ < n) {
            if (size_ % PerBlock == 0) blocks_.push_back(std::make_unique<T[]>(PerBlock));
            (*this)[size_++] = T{};
        }
    }
    void push_back(const T& value) {
        grow(size_ + 1);
        back() = value;
    }
    // Puts value at i, moving the later ones up.
    void insert(std::size_t i, const T& value) {
        grow(size_ + 1);
        for (std::size_t k = size_ - 1; k > i; --k) (*this)[k] = (*this)[k - 1];
        (*this)[i] = value;
    }
    void clear() {
        std::vector<std::unique_ptr<T[]>>().swap(blocks_);
        size_ = 0;
    }
    std::size_t bytes() const { return blocks_.size() * PerBlock * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// Texts that mostly repeat (the magnet pattern cycles through the magnets, the magnet
// statistics change seldom), kept once each in blocks of bytes: a text equal to one of
// the last few stored is not stored again. A text is named by its block and offset; 0
// is the empty text.
class RepeatedTexts {
public:
    using Ref = std::uint32_t;

    Ref Add(std::string_view text);
    std::string_view View(Ref ref) const;
    // Forgets every text and gives the memory back.
    void Clear();
    std::size_t Bytes() const;

private:
    static constexpr std::size_t kRecent = 16;
    static constexpr unsigned kOffsetBits = 20;  // blocks of a megabyte
    static constexpr std::size_t kBlock = std::size_t{1} << kOffsetBits;
    std::vector<std::vector<char>> blocks_;
    std::array<Ref, kRecent> recent_{};
    std::size_t next_ = 0;
};

class RowRawGrid : public QAbstractTableModel {
public:
    static constexpr int ColumnCount = 7;
    static const char* const Headings[ColumnCount];

    // One raw sample as kept. Column 0 is the row's number and needs no field; the force
    // points, which only the pulses of a drive have, are kept beside the samples.
    struct Sample {
        double wheel = 0;
        std::int32_t heartRaw = 0;
        std::int32_t heartCorrected = 0;
        RepeatedTexts::Ref pattern = 0;
        RepeatedTexts::Ref detection = 0;
    };

    // timer: what brings the new rows in at each refresh; null gives a Qt timer.
    explicit RowRawGrid(QObject* parent = nullptr, std::unique_ptr<ITimer> timer = nullptr);

    // Row index (1..) set to a sample, the grid grown to it when needed (rows skipped on
    // the way keep zeros and empty texts). New rows reach the views together at the next
    // display refresh: a view, and an accessibility client of it, answer a row insertion
    // with work that grows with the rows it knows, too much for a hundred a second.
    void SetSample(int index, double wheel, int heartRaw, int heartCorrected, std::string_view pattern,
                   std::string_view detection);
    void SetForce(int index, double force);
    // Empties the grid and gives its memory back.
    void Clear();
    // Every sample held, also those the views are not told of yet.
    int Count() const { return static_cast<int>(samples_.size()); }
    // Tells the views of the rows added since the last refresh.
    void ShowNewRows();
    // Whether a view shows the grid: while none does, new rows wait unannounced, and
    // showing it again announces them together.
    void SetShown(bool shown);
    // How long the view took to paint what it shows, which each refresh costs again.
    void SetPaintNs(qint64 ns) { lastPaintNs_ = ns; }
    const Sample& At(int row) const { return samples_[static_cast<std::size_t>(row)]; }
    // The force point of row (0..), when it has one.
    const double* Force(int row) const;
    // Counts the clears, so that a trace filled from earlier samples starts again.
    unsigned Generation() const { return generation_; }
    // The bytes held for the samples and their texts.
    std::size_t Bytes() const;
    // The cell's text as shown: "%9.7f" wheel, "%d" heart values, "%6.1f" force.
    std::string Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Sample& Grow(int index);
    // The wait before the next refresh: the refresh time, or longer after a refresh that
    // took long.
    int NextRefreshMs() const;
    // The place of row's force point, or of the first one after it.
    std::size_t ForceAt(int row) const;

    // The rows the views know.
    int shown_ = 0;
    bool viewed_ = true;
    std::unique_ptr<ITimer> refresh_;
    int refreshMs_ = 16;  // the screen's refresh
    // How long telling the views of the last rows took, and the view's last paint.
    qint64 lastShowNs_ = 0;
    qint64 lastPaintNs_ = 0;
    // A block of samples holds about a minute of rowing.
    BlockVector<Sample, 4096> samples_;
    BlockVector<std::int32_t, 8192> forceRows_;  // ascending
    BlockVector<double, 8192> forces_;
    RepeatedTexts texts_;
    unsigned generation_ = 0;
};

// The Data grid's view: it tells how long each paint took, which paces the grid's
// refreshes, for each of them has the view paint again.
class RowDataView : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(qint64 ns)> Painted;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Hours of pulses are held in these: three numbers and two text names a sample.
static_assert(sizeof(RowRawGrid::Sample) == 24);

// The "Heart" or "Wheel" page's chart: the renderer draws its axes, and one graph the
// samples (all of them, or those a filter takes) while the page is shown, each at the
// session time it ends (the wheel intervals summed up to it). A hidden page keeps no copy
// of the samples.
class RawTrace {
public:
    enum class Kind : std::uint8_t { Heart, Wheel };

    RawTrace(Kind kind, QtChartRenderer* renderer, const ChartModel& axes, TColor color);
    // Brings the graph up to the grid's samples when shown; empties it when hidden.
    void Follow(const RowRawGrid& grid, bool shown);
    QtChartRenderer* Renderer() const { return renderer_; }
    QCPGraph* Graph() const { return graph_; }

private:
    bool Takes(const RowRawGrid::Sample& s) const;
    double Value(const RowRawGrid::Sample& s) const;
    void Empty();

    Kind kind_;
    QtChartRenderer* renderer_;
    ChartModel axes_;  // as built, the value axis fitted to the samples where it is automatic
    ChartModel shown_;
    QCPGraph* graph_ = nullptr;
    int filled_ = 0;  // rows looked at
    double elapsed_ = 0;  // seconds: the wheel intervals of the rows looked at
    unsigned generation_ = 0;
    // Where the samples taken lie, for the axes that fit themselves.
    double keyLo_ = 0, keyHi_ = 0, valueLo_ = 0, valueHi_ = 0;
    bool anyKey_ = false;
    bool anyValue_ = false;
};

}  // namespace pelm
