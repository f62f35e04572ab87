// Start-up cost of the program window: the main window built, its settings read, and
// shown once, in-process on the offscreen platform. Goal: under 300 ms.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/untMain.h"
#include "core/qdSettings.h"

namespace {

// The private home, removed with everything in it when the program ends.
class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/pelm-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path_ = pattern;
    }
    ~BenchHome() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    const char* c_str() const { return path_.c_str(); }

private:
    std::string path_;
};

// A private home with a settings file like one a user has after some use.
void PrepareHome() {
    static const BenchHome bench;
    const char* home = bench.c_str();
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string ini = pelm::GetIniFileName(1);
    std::ofstream out(ini, std::ios::binary | std::ios::trunc);
    out << "[Recent]\r\n1=/home/u/rows/2024-05-01.vtg\r\n2=/home/u/rows/2024-04-28.vtg\r\n\r\n"
           "[Options]\r\nDefault=1\r\nPlaySpeed=120\r\nMultipleCopies=0\r\nConfirmExit=1\r\nWindowSize=2\r\n\r\n"
           "[Statistics]\r\nRunningTime=12.5\r\nTimesStarted=240\r\nRowingTime=3.25\r\nRowingSessions=180\r\n"
           "FilesOpened=415\r\nFilesSaved=190\r\n\r\n"
           "[Position]\r\nLeft=40\r\nTop=30\r\nWidth=1024\r\nHeight=700\r\n\r\n"
           "[View]\r\nFullscreen=0\r\nHints=1\r\nMenu=1\r\nToolbar=1\r\nStatusbar=1\r\n\r\n"
           "[Toolbars]\r\nFile=0 0 1\r\nEdit=200 0 1\r\nView=300 0 1\r\nAnalyse=0 30 1\r\n";
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_app_startup";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        PrepareHome();
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_MainWindowFirstShow(benchmark::State& state) {
    App();
    for (auto _ : state) {
        auto window = std::make_unique<pelm::TfrmMain>();
        window->SetModalSplash(false);
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowFirstShow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
