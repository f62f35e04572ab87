// The memory of a long live session as a rower rows it: two hours of wheel pulses from
// the flywheel simulator (the machine of the demonstration recording, 24 strokes a
// minute, every stroke a little different), fed through the real row window connected to
// the demonstration interface with its default layout (force chart, stroke chart, values,
// the Data, Heart and Wheel pages) and the session's training window shown: every sample
// into the pages, every drive into the force chart, every stroke into the training
// window and the stroke chart. Then the connect button starts a second session over the
// same training, which rows the same two hours.
//
// Reported: the process's resident memory (MB) when the row window is up, and its growth
// over that after the first session (goal under 40), after the second session started
// (the first one's strokes and samples given back), and after the second session. The
// plain operation, measured in the same run, is a plain vector of the session's wheel
// intervals as doubles: "ratio" is the first session's growth over the plain vector's.
// Run the program several times and take the median; every run is a fresh process, as
// resident memory is the process's.
#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untHost.h"
#include "core/untTypes.h"
#include "devices/demodata.h"
#include "devices/demoresource.h"
#include "devices/untInterfaceDV.h"
#include "tools/flywheel_sim/flywheel_sim.h"
#include "support/demo_row_seams.h"
#include "window_fixture.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"
#include "windows/training/training_host.h"
#include "windows/training/untTraining.h"

namespace {

using namespace pelm;

// Two hours; PELM_BENCH_SESSION_MINUTES asks for another length.
double SessionSeconds() {
    const char* minutes = std::getenv("PELM_BENCH_SESSION_MINUTES");
    const double m = minutes != nullptr ? std::atof(minutes) : 0.0;
    return 60.0 * (m > 0 ? m : 120.0);
}
constexpr double kTicksPerSecond = 614000.0;

double ResidentMb() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Two hours and a little more (the pulses played while the start counts down are not
// recorded) of a steady rower on the demonstration recording's machine: 24 strokes a
// minute, a peak force of about 740 N, each stroke varied a little in rate, force and
// length, as the recording's own rower.
std::vector<TVtgRawData> SessionPulses() {
    flysim::Session s = flysim::DemoSession();
    s.MaxIntervals = 0;
    s.DurationSeconds = SessionSeconds() * 1.1 + 120;
    auto variation = std::make_shared<flysim::Noise>(99);
    s.Plan = [variation](int, double) {
        flysim::StrokePlan p;
        p.RatePerMin = 24 + 0.3 * variation->Gauss();
        p.PeakForceN = 740 * (1 + 0.03 * variation->Gauss());
        p.LengthM = 1.30 + 0.02 * variation->Gauss();
        return p;
    };
    const flysim::Result r = flysim::Simulate(s);
    std::vector<TVtgRawData> pulses;
    pulses.reserve(r.Ticks.size());
    for (std::uint32_t t : r.Ticks) {
        TVtgRawData d{};
        d.Ticks = static_cast<std::uint16_t>(std::min<std::uint32_t>(t, 65535));
        d.Heart = 30;  // no heart receiver, as in the recording
        pulses.push_back(d);
    }
    return pulses;
}

// The device timer. Until the session records, it keeps the player's 1 ms steps, so that
// few pulses go by unrecorded while the flow waits for them; then it runs as soon as the
// event loop is idle, a batch of pulses a turn (a window repainted every pulse would make
// two hours take most of an hour).
class IdleTimer : public ITimer {
public:
    static inline bool recording = false;

    IdleTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const int batch = recording ? 64 : 1;
            for (int i = 0; i < batch && timer_.isActive(); ++i)
                if (auto h = handler_) h();
        });
    }
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(unsigned ms) override { timer_.setInterval(recording ? 0 : static_cast<int>(std::max(ms, 1u))); }
    void setEnabled(bool on) override { on ? timer_.start() : timer_.stop(); }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> handler_;
};

// Every question answered Yes (a new session over the rowed one), nothing shown.
class YesHost : public SilentHost {
public:
    bool confirm(const std::string&) override { return true; }
};

struct Session {
    explicit Session(const std::string& demoFile) {
        pelm::bench::OffscreenApp("bench_row_memory");
        SetHost(&host);
        BuildStrokeParameters();
        BuildTrainingParameters();
        training = std::make_unique<TfrmTraining>(nullptr, &trainingHost);
        TTraining& record = training->TrainingRecord();
        InitTraining(record);
        record.DocumentKey = 1;
        record.Ini.LimitKind = 0;  // no limit: the session goes on until the data ends
        record.Ini.LimitStrokes = 0;
        RowWindowSeams seams = test::DemoRowSeams();
        seams.MakeEnv = [](std::uint8_t) {
            InterfaceEnv env;
            env.timer = std::make_unique<IdleTimer>();
            return env;
        };
        seams.Create = [demoFile](const InterfaceSetup& setup, InterfaceEnv env, const InterfaceDeps& deps) {
            auto made = setup.Make(std::move(env), deps);
            if (auto* dv = dynamic_cast<TDVInterface*>(made.get())) dv->DemoDataFile = demoFile;
            return made;
        };
        seams.ShowResults = [](const TTraining&) {};
        row = std::make_unique<TfrmRow>(nullptr, training.get(), std::move(seams));
        training->resize(800, 600);
        training->show();
        row->resize(1024, 700);
        row->show();
        QApplication::processEvents();
    }
    ~Session() {
        row.reset();
        training.reset();
        SetHost(nullptr);
    }

    // Rows the session the connect button started until it holds the given pulses, then
    // ends it as a user does: the connect button, and Yes to the question.
    void Row(int pulses) {
        IdleTimer::recording = false;
        // Ends too when no sample came for ten seconds (a device that stopped).
        int last = -1;
        auto seen = std::chrono::steady_clock::now();
        while (row->Logic().RawIndex() < pulses && row->Flow().State() != RowFlowState::Idle) {
            QApplication::processEvents(QEventLoop::AllEvents);
            const auto now = std::chrono::steady_clock::now();
            if (row->Logic().RawIndex() > 0) IdleTimer::recording = true;
            if (row->Logic().RawIndex() != last) {
                last = row->Logic().RawIndex();
                seen = now;
            } else if (now - seen > std::chrono::seconds(10)) {
                std::fprintf(stderr, "no samples after %d of %d\n", last, pulses);
                break;
            }
        }
        const TInterface* device = row->Flow().CurrentInterface();
        if (device != nullptr && device->State() == dvsOpened) row->btnConnectClick();
        for (int i = 0; i < 100; ++i) QApplication::processEvents();
    }

    YesHost host;
    StandaloneTrainingHost trainingHost;
    std::unique_ptr<TfrmTraining> training;
    std::unique_ptr<TfrmRow> row;
};

void RowTwoHourSessions(benchmark::State& state) {
    const std::vector<TVtgRawData> pulses = SessionPulses();
    const std::string demoFile = (std::filesystem::temp_directory_path() /
                                  ("pelm_bench_session_" + std::to_string(getpid()) + ".dat"))
                                     .string();
    {
        RawPulseData data;
        data.Version = DemoResourceVersion;
        data.Records = pulses;
        const std::vector<std::uint8_t> bytes = SerializeRawPulses(data);
        std::ofstream(demoFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
    }
    // The pulses of the session's length.
    int count = 0;
    for (double seconds = 0; count < static_cast<int>(pulses.size()) && seconds < SessionSeconds(); ++count)
        seconds += pulses[static_cast<std::size_t>(count)].Ticks / kTicksPerSecond;
    for (auto _ : state) {
        // The plain operation: the session's intervals in a plain vector.
        const double plainBefore = ResidentMb();
        std::vector<double> plain;
        for (int i = 0; i < count; ++i) plain.push_back(pulses[static_cast<std::size_t>(i)].Ticks / kTicksPerSecond);
        benchmark::DoNotOptimize(plain.data());
        const double plainMb = ResidentMb() - plainBefore;
        std::vector<double>().swap(plain);

        Session session(demoFile);
        const double start = ResidentMb();
        session.row->btnConnectClick();
        session.Row(count);
        const int rowed = session.row->RawGrid()->Count();
        const int strokes = session.row->Logic().LastStroke();
        const double gridMb = static_cast<double>(session.row->RawGrid()->Bytes()) / (1024.0 * 1024.0);
        const double first = ResidentMb() - start;
        session.row->btnConnectClick();  // the next session: the samples are cleared
        const double cleared = ResidentMb() - start;
        session.Row(count);
        const double second = ResidentMb() - start;

        state.counters["process_MB"] = start;
        state.counters["process_end_MB"] = start + second;
        state.counters["samples"] = rowed;
        state.counters["strokes"] = strokes;
        state.counters["strokes_per_min"] = strokes / (SessionSeconds() / 60.0);
        state.counters["grid_MB"] = gridMb;
        state.counters["first_MB"] = first;
        state.counters["cleared_MB"] = cleared;
        state.counters["second_MB"] = second;
        state.counters["bytes_per_sample"] = rowed > 0 ? first * 1024 * 1024 / rowed : 0;
        state.counters["plain_MB"] = plainMb;
        state.counters["ratio"] = plainMb > 0 ? first / plainMb : 0;
    }
    std::filesystem::remove(demoFile);
}
BENCHMARK(RowTwoHourSessions)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
