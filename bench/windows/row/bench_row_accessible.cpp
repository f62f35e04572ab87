// The row window's work while a screen reader follows it: two hours of wheel samples at
// the real rate (about a hundred a second, the intervals of a stroke's rhythm) handed to
// the window as the device hands them, the Data page shown, accessibility on. A minute
// in, the reader reads the whole window down to every cell of the Data grid; then, as a
// reader following the grid does, it asks every simulated second for the cells of the
// rows added. Simulated time: each display refresh period's samples are handed over and
// the event loop is run once; the grid's refresh timer runs in the session's time, so
// that its pacing (a wait after a costly refresh) spans the samples it would span in a
// real session, not the many more the benchmark hands over in that real time.
//
// Reported: the main thread's busy share (the time spent over the simulated time) in the
// first and the last simulated minute, the worst single refresh period, and the plain
// operation measured in the same run: a bare Qt table model taking a minute's rows one by
// one without a view; "ratio_first"/"ratio_last" are the window's time a minute over the
// plain one's. PELM_BENCH_SESSION_MINUTES asks for another length than 120;
// PELM_BENCH_VERBOSE prints each minute's share and each stall over 100 ms as they come.
#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "core/untCharts.h"
#include "core/untHost.h"
#include "devices/untInterfaceDV.h"
#include "support/accessibility_on.h"
#include "support/demo_row_seams.h"
#include "window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;
using Clock = std::chrono::steady_clock;

double SessionMinutes() {
    const char* minutes = std::getenv("PELM_BENCH_SESSION_MINUTES");
    const double m = minutes != nullptr ? std::atof(minutes) : 0.0;
    return m > 0 ? m : 120.0;
}
constexpr double kRefreshSeconds = 1.0 / 60.0;

// The device's timer: it plays the demonstration recording in 1 ms steps until the
// session records, then stops playing; the benchmark hands the samples over.
class StartTimer : public ITimer {
public:
    static inline bool playing = true;

    StartTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto h = handler_; h && playing) h();
        });
    }
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned ms) override { timer_.setInterval(static_cast<int>(std::max(ms, 1u))); }
    void setEnabled(bool on) override { on ? timer_.start() : timer_.stop(); }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> handler_;
};

// The Data grid's refresh timer, counting the session's simulated time: due once that
// time has passed its interval since it was enabled.
class SessionTimer : public ITimer {
public:
    static inline double now = 0;  // simulated seconds
    static inline std::vector<SessionTimer*> timers;

    SessionTimer() { timers.push_back(this); }
    ~SessionTimer() override { std::erase(timers, this); }
    SessionTimer(const SessionTimer&) = delete;
    SessionTimer& operator=(const SessionTimer&) = delete;
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned ms) override { interval_ = ms / 1000.0; }
    void setEnabled(bool on) override {
        enabled_ = on;
        due_ = now + interval_;
    }
    bool isEnabled() const override { return enabled_; }

    static void FireDue() {
        for (SessionTimer* t : std::vector<SessionTimer*>(timers)) {
            if (!t->enabled_ || t->due_ > now) continue;
            t->due_ = now + t->interval_;
            if (auto h = t->handler_) h();
        }
    }

private:
    std::function<void()> handler_;
    double interval_ = 0;
    double due_ = 0;
    bool enabled_ = false;
};

// The plain operation: a table model with nothing but a count.
class BareModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void Append() {
        beginInsertRows({}, rows_, rows_);
        ++rows_;
        endInsertRows();
    }

private:
    int rows_ = 0;
};

// Seconds a minute's rows (6,000) take appended one by one to the bare model.
double PlainMinuteSeconds() {
    std::vector<double> runs;
    for (int k = 0; k < 7; ++k) {
        BareModel model;
        const auto t0 = Clock::now();
        for (int i = 0; i < 6000; ++i) model.Append();
        runs.push_back(pelm::bench::Seconds(Clock::now() - t0));
    }
    std::nth_element(runs.begin(), runs.begin() + 3, runs.end());
    return runs[3];
}

void RowAccessibleSession(benchmark::State& state) {
    pelm::bench::OffscreenApp("bench_row_accessible");
    SilentHost host;
    SetHost(&host);
    BuildStrokeParameters();
    BuildTrainingParameters();
    for (auto _ : state) {
        const double plain = PlainMinuteSeconds();
        const test::AccessibilityOn screenReader;
        StandaloneTrainingHost trainingHost;
        auto training = std::make_unique<TfrmTraining>(nullptr, &trainingHost);
        TTraining& record = training->TrainingRecord();
        InitTraining(record);
        record.DocumentKey = 1;
        record.Ini.LimitKind = 0;
        record.Ini.LimitStrokes = 0;
        RowWindowSeams seams = test::DemoRowSeams();
        SessionTimer::now = 0;
        seams.MakeDataTimer = [] { return std::make_unique<SessionTimer>(); };
        seams.MakeEnv = [](std::uint8_t) {
            InterfaceEnv env;
            env.timer = std::make_unique<StartTimer>();
            return env;
        };
        seams.ShowResults = [](const TTraining&) {};
        auto row = std::make_unique<TfrmRow>(nullptr, training.get(), std::move(seams));
        row->resize(1024, 700);
        row->show();
        row->pgcRow->setCurrentWidget(row->tshData);
        QApplication::processEvents();
        row->btnConnectClick();
        StartTimer::playing = true;
        const auto waited = Clock::now();
        while (row->Logic().RawIndex() == 0 && Clock::now() - waited < std::chrono::seconds(60))
            QApplication::processEvents();
        StartTimer::playing = false;
        auto* dv = dynamic_cast<TDVInterface*>(row->Flow().CurrentInterface());
        if (dv == nullptr || row->Logic().RawIndex() == 0) {
            state.SkipWithError("the session did not start");
            break;
        }
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(row->grdData);
        const int minutes = static_cast<int>(SessionMinutes());
        std::vector<double> busy(static_cast<std::size_t>(minutes), 0.0);
        double worst = 0;
        double worstAt = 0;  // simulated minutes
        double simulated = 0;  // seconds
        double next = 0;
        int asked = 0;  // rows whose cells the reader asked for
        long long periods = 0;
        int stalls = 0;  // refresh periods over 100 ms
        // Each minute's share and each stall as they come, for runs too slow to wait for.
        const bool verbose = std::getenv("PELM_BENCH_VERBOSE") != nullptr;
        while (simulated < 60.0 * minutes) {
            next += kRefreshSeconds;
            const auto t0 = Clock::now();
            while (simulated < next) {
                // Shorter intervals in the drive, longer in the recovery, 24 strokes a minute.
                const double wheel = 0.01 * (1.0 + 0.4 * std::sin(2 * M_PI * simulated / 2.5));
                dv->OnRawData(*dv, wheel, 70, 70);
                simulated += wheel;
            }
            SessionTimer::now = simulated;
            SessionTimer::FireDue();
            QApplication::processEvents();
            ++periods;
            if (periods == static_cast<long long>(60.0 / kRefreshSeconds)) {
                test::WalkAccessibleTree(QAccessible::queryAccessibleInterface(row.get()));
                asked = row->grdData->model()->rowCount();
            } else if (periods % 60 == 0 && asked > 0 && table != nullptr && table->tableInterface() != nullptr) {
                QAccessibleTableInterface* cells = table->tableInterface();
                const int rows = cells->rowCount();
                for (int r = asked; r < rows; ++r)
                    for (int c = 0; c < cells->columnCount(); ++c) benchmark::DoNotOptimize(cells->cellAt(r, c));
                asked = rows;
            }
            const double spent = pelm::bench::Seconds(Clock::now() - t0);
            const auto minute = std::min(static_cast<std::size_t>(simulated / 60.0), busy.size() - 1);
            if (verbose && minute > 0 && busy[minute] == 0)
                std::fprintf(stderr, "minute %zu busy %.2f %%\n", minute, 100.0 * busy[minute - 1] / 60.0);
            busy[minute] += spent;
            if (periods > static_cast<long long>(60.0 / kRefreshSeconds) + 1) {
                if (spent > 0.1) {
                    ++stalls;
                    if (verbose)
                        std::fprintf(stderr, "stall %.0f ms at minute %.2f, %d rows\n", 1e3 * spent, simulated / 60.0,
                                     row->grdData->model()->rowCount());
                }
                if (spent > worst) {
                    worst = spent;
                    worstAt = simulated / 60.0;
                }
            }
        }
        // The first minute after the reader read the window, and the last.
        const double first = busy.size() > 1 ? busy[1] : busy[0];
        const double last = busy.back();
        state.counters["samples"] = row->RawGrid()->Count();
        state.counters["busy_first_pct"] = 100.0 * first / 60.0;
        state.counters["busy_last_pct"] = 100.0 * last / 60.0;
        state.counters["worst_period_ms"] = 1e3 * worst;
        state.counters["worst_at_minute"] = worstAt;
        state.counters["stalls_over_100ms"] = stalls;
        state.counters["plain_minute_ms"] = 1e3 * plain;
        state.counters["ratio_first"] = plain > 0 ? first / plain : 0;
        state.counters["ratio_last"] = plain > 0 ? last / plain : 0;
        row.reset();
        training.reset();
    }
    SetHost(nullptr);
}
BENCHMARK(RowAccessibleSession)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
