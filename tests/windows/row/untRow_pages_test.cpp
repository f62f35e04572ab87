// The row window's Data, Heart and Wheel pages over a demonstration session rowed
// through the real window: the grid shows every sample the device sent as its texts,
// the traces draw them against the session time while their page is shown, and a new
// session starts them empty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <qcustomplot.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/colornames.h"
#include "devices/fake_seams.h"
#include "support/accessibility_on.h"
#include "support/text_fit.h"
#include "windows/row/row_window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"

namespace pelm {
namespace {

using rowtest::RowWindowTest;
using test::PumpUntil;

// The Data page's two formatted columns, as C prints them, except that a value that
// rounds to zero shows no minus sign (a force of -0.04 N reads "0.0", not "-0.0").
std::string WithoutNegativeZero(const char* text) {
    std::string printed = text;
    const std::size_t minus = printed.find('-');
    if (minus != std::string::npos && printed.find_first_of("123456789") == std::string::npos)
        printed.replace(minus, 1, " ");
    return printed;
}

std::string WheelText(double wheel) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.7f", wheel);
    return WithoutNegativeZero(text);
}

std::string ForceText(double force) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.1f", force);
    return WithoutNegativeZero(text);
}

void Click(QWidget* widget, QPoint at) {
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class RowPagesWindow : public RowWindowTest {
protected:
    // One row as the device sent it: the seven texts the Data page must show.
    using Texts = std::vector<std::string>;

    // A session that ends by itself after 200 m, its samples and force points noted as
    // the device hands them to the window.
    void RowUntilTheEnd() {
        BuildTrainingParameters();
        Record().Ini.LimitKind = 2;
        Record().Ini.LimitDistance = 200;
        Make();
        row->resize(900, 700);
        ConnectAndRun();
        Watch();
        ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
        test::Pump(20);
    }

    void Watch() {
        TDVInterface* dv = Device();
        ASSERT_NE(dv, nullptr);
        auto raw = dv->OnRawData;
        dv->OnRawData = [this, raw, dv](TInterface& sender, double wheel, int heartRaw, int heartCorrected) {
            // A flywheel that now and then turns slower than the demonstration's.
            if (slowEvery > 0 && ++events % slowEvery == 0) wheel = 0.0625;
            const int before = row->Logic().RawIndex();
            raw(sender, wheel, heartRaw, heartCorrected);
            const int index = row->Logic().RawIndex();
            if (index == before) return;  // not stored: the start countdown
            sent[index] = {std::to_string(index),
                           WheelText(wheel),
                           std::to_string(heartRaw),
                           std::to_string(heartCorrected),
                           "",
                           dv->GetMagnetPattern(),
                           dv->GetMagnetStatistics()};
        };
        auto force = dv->OnForceData;
        dv->OnForceData = [this, force](TInterface& sender, int puls, double length, double f, double dt) {
            force(sender, puls, length, f, dt);
            const int index = row->Logic().RawIndex();
            if (puls >= 1 && sent.count(index) != 0) sent[index][4] = ForceText(f);
        };
    }

    Texts Shown(int row0) const {
        const QAbstractItemModel* model = row->grdData->model();
        Texts texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts.push_back(model->data(model->index(row0, c)).toString().toStdString());
        return texts;
    }

    // A 900 x 700 row window rowing: the demonstration's first sample has come; null
    // when it has not.
    TDVInterface* StartRowing(RowWindowSeams seams = {}) {
        Make(std::move(seams));
        row->resize(900, 700);
        ConnectAndRun();
        if (!PumpUntil([&] { return row->Logic().RawIndex() > 0; })) return nullptr;
        return Device();
    }

    // The status bar's click moves to the next page; clicked until the page is shown.
    void ShowPage(QWidget* page) {
        const QPoint free(row->StatusBar->width() - 10, row->StatusBar->height() / 2);
        for (int i = 0; i < row->pgcRow->count() && row->pgcRow->currentWidget() != page; ++i)
            Click(row->StatusBar, free);
        ASSERT_EQ(row->pgcRow->currentWidget(), page);
    }

    std::map<int, Texts> sent;
    int slowEvery = 0;
    int events = 0;
};

// Each heading of the Data page shows whole, in the design font and in a larger one the
// options give ("HeartCorrected" was cut in its 75 pixels).
TEST_F(RowPagesWindow, EveryHeadingOfTheDataPageShowsWholeAlsoInALargerFont) {
    Make();
    ShowPage(row->grdData->parentWidget());
    QFont large = row->font();
    large.setPointSize(12);
    for (const QFont& font : {row->font(), large}) {
        SCOPED_TRACE(font.pointSize());
        row->UpdateAppearance(font, clBlack, clBtnFace, clWindow);
        QApplication::processEvents();
        QHeaderView* header = row->grdData->horizontalHeader();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            const QString heading = row->grdData->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(heading) + margins)
                << heading.toStdString();
        }
    }
}

// Every cell of the Data page shows its number or magnet text whole, in a small and a
// large desktop font the main window hands on ("0.0139153" read "0...." in its design
// width, the magnet statistics lost their last places).
TEST_F(RowPagesWindow, EveryCellOfTheDataPageShowsWholeInASmallAndALargeDesktopFont) {
    RowUntilTheEnd();
    ShowPage(row->grdData->parentWidget());
    const QAbstractItemModel* model = row->grdData->model();
    ASSERT_GT(model->rowCount(), 100);
    for (const int points : {9, 12}) {
        SCOPED_TRACE(points);
        const test::ApplicationFont desktop(points);
        row->UpdateAppearance(QApplication::font(), clBlack, clBtnFace, clWindow);
        QApplication::processEvents();
        const QFontMetrics metrics(row->grdData->font());
        const int margins =
            2 * (row->grdData->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, row->grdData) + 1);
        for (int c = 0; c < model->columnCount(); ++c) {
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->data(model->index(r, c)).toString();
                if (metrics.horizontalAdvance(text) + margins <= row->grdData->columnWidth(c)) continue;
                ADD_FAILURE() << "column " << c << " row " << r << ": \"" << text.toStdString() << "\" in "
                              << row->grdData->columnWidth(c) << " px";
                break;  // one cut cell says it for the column
            }
        }
    }
}

TEST_F(RowPagesWindow, TheDataPageShowsEverySampleAndForceAsTheDeviceSentThem) {
    slowEvery = 97;
    RowUntilTheEnd();
    ShowPage(row->tshData);
    const QAbstractItemModel* model = row->grdData->model();
    ASSERT_EQ(model, row->RawGrid());
    const std::vector<const char*> headings = {"Puls", "TnRaw", "HeartRaw", "HeartCorrected", "Force", "Pattern",
                                               "Detection"};
    ASSERT_EQ(model->columnCount(), static_cast<int>(headings.size()));
    for (int c = 0; c < model->columnCount(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(), headings[static_cast<std::size_t>(c)]);
    EXPECT_EQ(model->rowCount(), row->Logic().RawIndex());
    ASSERT_GT(sent.size(), 500u);
    int forces = 0;
    for (const auto& [index, texts] : sent) {
        ASSERT_EQ(Shown(index - 1), texts) << "row " << index;
        forces += texts[4].empty() ? 0 : 1;
    }
    EXPECT_GT(forces, 100);
    // The magnet texts are there (whether they change within 200 m depends on how fast
    // the device learns its magnets, which differs between builds).
    EXPECT_FALSE(sent.rbegin()->second[5].empty());
    EXPECT_FALSE(sent.rbegin()->second[6].empty());
}

TEST_F(RowPagesWindow, TheHeartAndWheelPagesDrawTheSamplesWhileShownAndKeepNoCopyWhenHidden) {
    slowEvery = 97;
    RowUntilTheEnd();
    RowRawGrid& grid = *row->RawGrid();
    const int count = grid.Count();
    ASSERT_GT(count, 500);
    QCPGraph* heart = row->chtHeart->graph(0);
    QCPGraph* wheel = row->chtWheel->graph(0);
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(heart->data()->isEmpty());

    // Each sample stands at the session time it ends: the wheel intervals up to it, in
    // days, labelled as minutes and seconds.
    std::vector<double> times;
    double elapsed = 0;
    for (int r = 0; r < count; ++r) {
        elapsed += grid.At(r).wheel;
        times.push_back(elapsed / 86400.0);
    }
    ASSERT_GT(elapsed, 30.0);  // long enough for several labelled ticks
    ShowPage(row->chtHeart->parentWidget());
    ASSERT_EQ(heart->data()->size(), count);
    for (int r = 0; r < count; ++r) {
        const QCPGraphData& p = *(heart->data()->constBegin() + r);
        ASSERT_DOUBLE_EQ(p.key, times[static_cast<std::size_t>(r)]) << r;
        ASSERT_EQ(p.value, grid.At(r).heartRaw) << r;
    }
    EXPECT_DOUBLE_EQ(row->chtHeart->xAxis->range().lower, times.front());
    EXPECT_DOUBLE_EQ(row->chtHeart->xAxis->range().upper, times.back());
    EXPECT_EQ(row->chtHeart->yAxis->range(), QCPRange(0, 240));
    EXPECT_EQ(row->chtHeart->xAxis->label(), QStringLiteral("Time"));
    row->chtHeart->replot(QCustomPlot::rpImmediateRefresh);
    const QVector<QString> labels = row->chtHeart->xAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-5][0-9]:[0-5][0-9]$")).match(label).hasMatch())
            << label.toStdString();

    // Only wheel intervals below 50 ms are drawn, the value axis fitted to them.
    ShowPage(row->chtWheel->parentWidget());
    EXPECT_TRUE(heart->data()->isEmpty());
    std::vector<QCPGraphData> expected;
    for (int r = 0; r < count; ++r)
        if (grid.At(r).wheel < 0.05) expected.push_back({times[static_cast<std::size_t>(r)], grid.At(r).wheel});
    ASSERT_LT(expected.size() + 30, static_cast<std::size_t>(count));
    ASSERT_EQ(wheel->data()->size(), static_cast<int>(expected.size()));
    double lo = expected[0].value;
    double hi = lo;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const QCPGraphData& p = *(wheel->data()->constBegin() + static_cast<int>(k));
        ASSERT_DOUBLE_EQ(p.key, expected[k].key);
        ASSERT_EQ(p.value, expected[k].value);
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    EXPECT_DOUBLE_EQ(row->chtWheel->xAxis->range().lower, expected.front().key);
    EXPECT_DOUBLE_EQ(row->chtWheel->xAxis->range().upper, expected.back().key);
    EXPECT_EQ(row->chtWheel->yAxis->range(), QCPRange(lo, hi));

    ShowPage(row->pgcRow->widget(0));
    EXPECT_TRUE(wheel->data()->isEmpty());
}

TEST_F(RowPagesWindow, ANewSessionStartsThePagesEmptyAndGivesTheirMemoryBack) {
    RowUntilTheEnd();
    ShowPage(row->chtHeart->parentWidget());
    RowRawGrid& grid = *row->RawGrid();
    const std::size_t rowed = grid.Bytes();
    ASSERT_GT(grid.Count(), 500);
    ASSERT_GT(rowed, 500 * sizeof(RowRawGrid::Sample));
    ASSERT_FALSE(row->chtHeart->graph(0)->data()->isEmpty());

    // The connect button after the end of a session starts the next one.
    sent.clear();
    const QPointer<QHeaderView> rowHeader = row->grdData->verticalHeader();
    const int rowHeight = rowHeader->defaultSectionSize();
    Click(row->btnConnect, row->btnConnect->rect().center());
    // The row header's entries go with it; the new one looks the same.
    EXPECT_TRUE(rowHeader.isNull());
    EXPECT_TRUE(row->grdData->verticalHeader()->isHidden());
    EXPECT_EQ(row->grdData->verticalHeader()->defaultSectionSize(), rowHeight);
    EXPECT_EQ(Record().Raw.capacity(), 1u);
    EXPECT_EQ(grid.Count(), 0);
    EXPECT_EQ(row->grdData->model()->rowCount(), 0);
    EXPECT_LT(grid.Bytes(), 64u);
    EXPECT_TRUE(row->chtHeart->graph(0)->data()->isEmpty());

    // The new session's samples are numbered from 1 again, with their own texts.
    ASSERT_TRUE(PumpUntil([&] { return row->Flow().State() == RowFlowState::Running; }));
    Watch();
    ASSERT_TRUE(PumpUntil([&] { return sent.size() >= 50; }));
    // They show from the next display refresh with the Data page.
    const std::map<int, Texts> first = sent;
    ASSERT_TRUE(PumpUntil([&] { return row->chtHeart->graph(0)->data()->size() >= 50; }));
    EXPECT_LE(row->chtHeart->graph(0)->data()->size(), grid.Count());
    ShowPage(row->tshData);
    ASSERT_TRUE(PumpUntil([&] { return row->grdData->model()->rowCount() >= first.rbegin()->first; }));
    for (const auto& [index, texts] : first) ASSERT_EQ(Shown(index - 1), texts) << "row " << index;
    EXPECT_LT(sent.begin()->first, 50);
}

// With a screen reader on, after it read the whole window down to every cell of the Data
// grid, the window still answers at once while samples come, whichever page is shown: a
// zero timer posted before a burst of half a second's samples (as a device hands over
// what it buffered) fires within half a second. Each row told to the grid on its own had
// the reader's cells moved row by row, seconds for such a burst.
TEST_F(RowPagesWindow, TheWindowAnswersWhileSamplesComeAfterAScreenReaderReadTheWholeGrid) {
    constexpr int kBurst = 50;
    const test::AccessibilityOn screenReader;
    TDVInterface* dv = StartRowing();
    ASSERT_NE(dv, nullptr);
    RowRawGrid& grid = *row->RawGrid();
    const auto burst = [&] {
        for (int i = 0; i < kBurst; ++i) dv->OnRawData(*dv, 0.01, 70, 70);
    };
    const struct {
        const char* what;
        QWidget* page;
    } cases[] = {
        {"the Data page shown", row->tshData},
        {"the Log page shown", row->pgcRow->widget(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPage(row->tshData);
        for (int i = 0; i < 30; ++i) {
            burst();
            ASSERT_TRUE(PumpUntil([&] { return grid.rowCount() == grid.Count(); }));
        }
        const long cells = test::WalkAccessibleTree(QAccessible::queryAccessibleInterface(row));
        ASSERT_GT(cells, static_cast<long>(grid.Count()) * RowRawGrid::ColumnCount);
        ShowPage(c.page);
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer waited;
            waited.start();
            qint64 answered = -1;
            QTimer::singleShot(0, row, [&] { answered = waited.elapsed(); });
            const int before = row->Logic().RawIndex();
            burst();
            ASSERT_EQ(row->Logic().RawIndex(), before + kBurst);
            ASSERT_TRUE(PumpUntil([&] { return answered >= 0; }));
            ASSERT_LT(answered, 500) << "burst " << i;
        }
        // Every sample reaches the grid, in order, once its page is shown.
        ShowPage(row->tshData);
        ASSERT_TRUE(PumpUntil([&] { return grid.rowCount() == grid.Count(); }));
        EXPECT_EQ(grid.rowCount(), row->Logic().RawIndex());
        const QAbstractItemModel* model = row->grdData->model();
        EXPECT_EQ(model->data(model->index(grid.rowCount() - 1, 0)).toString(), QString::number(grid.rowCount()));
    }
    EXPECT_GT(test::AccessibilityOn::Events(), 0);
}

// While another page is shown the Data grid hears of no new row, however many samples
// come; showing its page brings them all in at once, in order.
TEST_F(RowPagesWindow, TheHiddenDataPageTakesNoRowsUntilItIsShownThenAllAtOnce) {
    TDVInterface* dv = StartRowing();
    ASSERT_NE(dv, nullptr);
    RowRawGrid& grid = *row->RawGrid();
    ShowPage(row->pgcRow->widget(0));
    const int before = grid.rowCount();
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 200; ++i) {
        dv->OnRawData(*dv, 0.01, 70, 70);
        if (i % 20 == 0) QApplication::processEvents();
    }
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(grid.rowCount(), before);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_GE(grid.Count(), before + 200);

    const int held = grid.Count();
    ShowPage(row->tshData);
    ASSERT_GE(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), before);
    EXPECT_GE(inserted.at(0).at(2).toInt(), held - 1);
    ASSERT_TRUE(PumpUntil([&] { return grid.rowCount() == grid.Count(); }));
    const QAbstractItemModel* model = row->grdData->model();
    EXPECT_EQ(model->data(model->index(grid.rowCount() - 1, 0)).toString(), QString::number(grid.rowCount()));
}

// The demonstration device's timer, held once the test has what it needs, so that only
// the samples the test hands over reach the window.
class HeldTimer : public ITimer {
public:
    explicit HeldTimer(const bool& playing) : playing_(playing) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto h = handler_; h && playing_) h();
        });
    }
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned) override { timer_.setInterval(0); }
    void setEnabled(bool on) override { on ? timer_.start() : timer_.stop(); }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    const bool& playing_;
    QTimer timer_;
    std::function<void()> handler_;
};

// Paints the first cell as slowly as told, as a large view or a slow screen would.
class SlowFirstCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.row() == 0 && index.column() == 0) {
            QThread::msleep(static_cast<unsigned long>(ms));
            ++painted;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    int ms = 0;
    mutable int painted = 0;
};

// The Data grid waits twenty times as long as its last refresh took, the view's paint of
// the new rows included, before it brings in the next ones, and a second at the most: a
// view that paints slowly takes its rows in fewer batches, not a larger share of the time.
TEST_F(RowPagesWindow, TheDataGridWaitsTwentyTimesItsLastRefreshAndPaintAndASecondAtTheMost) {
    bool playing = true;
    auto clock = std::make_shared<test::FakeClock>();
    test::FakeTimer* refresh = nullptr;
    RowWindowSeams seams;
    seams.MakeEnv = [&playing](std::uint8_t) {
        InterfaceEnv env;
        env.timer = std::make_unique<HeldTimer>(playing);
        return env;
    };
    seams.MakeDataTimer = [&] {
        auto timer = std::make_unique<test::FakeTimer>(clock);
        refresh = timer.get();
        return std::unique_ptr<ITimer>(std::move(timer));
    };
    TDVInterface* dv = StartRowing(std::move(seams));
    playing = false;
    ASSERT_NE(dv, nullptr);
    ASSERT_NE(refresh, nullptr);
    ShowPage(row->tshData);
    auto* slow = new SlowFirstCell(row->grdData);
    row->grdData->setItemDelegate(slow);

    struct Case {
        int paintMs;
        unsigned least;  // ms
        unsigned most;
    };
    // 50 ms: twenty times is the second itself.
    for (const Case c : {Case{20, 400, 1000}, Case{50, 1000, 1000}, Case{80, 1000, 1000}}) {
        SCOPED_TRACE(c.paintMs);
        slow->ms = c.paintMs;
        // A refresh brings a new row in, and the view paints.
        dv->OnRawData(*dv, 0.01, 70, 70);
        ASSERT_TRUE(refresh->enabled);
        const int painted = slow->painted;
        clock->now += refresh->interval;
        ASSERT_TRUE(refresh->poll());
        EXPECT_FALSE(refresh->enabled);
        ASSERT_TRUE(PumpUntil([&] { return slow->painted > painted; }));
        // The next row waits.
        dv->OnRawData(*dv, 0.01, 70, 70);
        ASSERT_TRUE(refresh->enabled);
        EXPECT_GE(refresh->interval, c.least);
        EXPECT_LE(refresh->interval, c.most);
    }
}

// The texts store fills blocks of a megabyte: texts of every length header (under 255
// bytes, 255 and more, longer than a block) read back alike across the block edges, and
// a repeat of a recent text is not stored again.
TEST(RowRepeatedTexts, EveryTextReadsBackAcrossBlockEdgesAndRecentRepeatsAreStoredOnce) {
    RepeatedTexts texts;
    std::vector<std::string> added;
    std::vector<RepeatedTexts::Ref> refs;
    const std::vector<std::size_t> lengths = {1, 6, 254, 255, 256, 70000, (1u << 20) + 3, 15};
    for (int round = 0; round < 40; ++round) {
        for (std::size_t length : lengths) {
            std::string text(length, static_cast<char>('a' + round % 26));
            text[0] = static_cast<char>('0' + round % 10);
            text.back() = static_cast<char>('A' + static_cast<int>(added.size() % 26));
            added.push_back(text);
            refs.push_back(texts.Add(text));
        }
    }
    ASSERT_GT(texts.Bytes(), std::size_t{40} << 20);
    for (std::size_t k = 0; k < added.size(); ++k) ASSERT_EQ(texts.View(refs[k]), added[k]) << k;
    EXPECT_EQ(texts.Add(added.back()), refs.back());
    EXPECT_EQ(texts.Add(""), 0u);
    EXPECT_EQ(texts.View(0), "");
    texts.Clear();
    EXPECT_EQ(texts.Bytes(), 0u);
    EXPECT_EQ(texts.View(refs.front()), "");
}

// At a block's edge: a text that needs exactly the room left still goes into the block
// and the next one starts the next block, one that needs a byte more starts it itself;
// every text reads back at once and after, and the blocks never grow past their size, so
// the memory held stays within a block of the texts' own bytes.
TEST(RowRepeatedTexts, ATextAtABlocksEdgeReadsBackWholeAndNoBlockGrowsPastIt) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const struct {
        const char* what;
        std::size_t beyondRoom;  // bytes the closing text needs past the room left
        std::size_t blocksAfterIt;
    } cases[] = {
        {"the closing text fills the block exactly", 0, 1},
        {"the closing text needs one byte more than is left", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RepeatedTexts texts;
        std::vector<std::string> added;
        std::vector<RepeatedTexts::Ref> refs;
        std::size_t stored = 0;  // length bytes and texts
        auto add = [&](std::string text) {
            stored += (text.size() < 255 ? 1 : 5) + text.size();
            refs.push_back(texts.Add(text));
            added.push_back(std::move(text));
            ASSERT_EQ(texts.View(refs.back()), added.back()) << "text " << added.size();
        };
        // Distinct texts of 254 bytes (and a length byte) up to a few kilobytes before the
        // edge, then one of a five-byte length that closes the block.
        auto numbered = [&](std::size_t length) {
            std::string text = std::to_string(added.size());
            text.resize(length, '.');
            return text;
        };
        while (stored + 2 * 255 < kBlock - 4000) add(numbered(254));
        const std::size_t room = kBlock - stored;
        add(numbered(room - 5 + c.beyondRoom));
        EXPECT_EQ(texts.Bytes(), c.blocksAfterIt * kBlock);
        // The text after it, exactly at the edge when the block was filled.
        add(numbered(17));
        EXPECT_EQ(texts.Bytes(), 2 * kBlock);
        // Four more megabytes of texts: never more than a block beyond what they take.
        while (stored < 5 * kBlock) add(numbered(254));
        EXPECT_LE(texts.Bytes(), stored + kBlock);
        for (std::size_t k = 0; k < added.size(); ++k) ASSERT_EQ(texts.View(refs[k]), added[k]) << "text " << k;
    }
}

// Force points come for the newest row; one for an older row or a second one for the
// same row still lands on its own row.
TEST(RowRawGridForces, AForcePointLandsOnItsRowWhateverTheOrder) {
    RowRawGrid grid;
    for (int index = 1; index <= 3; ++index) grid.SetSample(index, 0.01, 60, 60, "", "");
    grid.SetForce(3, 5.0);
    grid.SetForce(1, 2.5);
    grid.SetForce(3, 7.7);
    grid.SetForce(5, 1.0);  // grows the grid to it
    const std::vector<std::string> shown = {"   2.5", "", "   7.7", "", "   1.0"};
    ASSERT_EQ(grid.Count(), 5);
    for (int row = 0; row < grid.Count(); ++row) EXPECT_EQ(grid.Text(row, 4), shown[static_cast<std::size_t>(row)]) << row;
}

}  // namespace
}  // namespace pelm
