// Start-up cost of the program.
//
// BM_StartupAgainstBareWindow: the program as a user starts it, against the least a Qt
// Widgets program does to show a window (bench/helpers/bare_window.cpp). Both run as
// processes on one private X server in the same run and take turns, so the machine's load
// falls on both alike. Reported as medians over the rounds: the time from the start of the
// process to its first window being mapped, and the peak memory (VmHWM) once the program
// has settled, each also as a ratio to the bare window. Goal: both ratios at most 1.5.
//
// BM_MainWindowFirstShow: the main window built, its settings read and shown once,
// in-process on the offscreen platform. Goal: under 300 ms.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"

#ifdef PELM_BENCH_X11
// Last: the X11 headers define names such as None and Bool.
#include <X11/Xlib.h>
#endif

extern char** environ;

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
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The main window's stored placement in the settings below. The bare window is started at
// the same size, so both first windows are alike and the ratios weigh only the program.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 700;

// A settings file like one a user has after some use.
void WriteUsedSettings(const std::string& ini) {
    std::ofstream out(ini, std::ios::binary | std::ios::trunc);
    out << "[Recent]\r\n1=/home/u/rows/2024-05-01.vtg\r\n2=/home/u/rows/2024-04-28.vtg\r\n\r\n"
           "[Options]\r\nDefault=1\r\nPlaySpeed=120\r\nMultipleCopies=0\r\nConfirmExit=1\r\nWindowSize=2\r\n\r\n"
           "[Statistics]\r\nRunningTime=12.5\r\nTimesStarted=240\r\nRowingTime=3.25\r\nRowingSessions=180\r\n"
           "FilesOpened=415\r\nFilesSaved=190\r\n\r\n"
           "[Position]\r\nLeft=40\r\nTop=30\r\nWidth="
        << kWindowWidth << "\r\nHeight=" << kWindowHeight << "\r\n\r\n"
           "[View]\r\nFullscreen=0\r\nHints=1\r\nMenu=1\r\nToolbar=1\r\nStatusbar=1\r\n\r\n"
           "[Toolbars]\r\nFile=0 0 1\r\nEdit=200 0 1\r\nView=300 0 1\r\nAnalyse=0 30 1\r\n";
}

// HOME, the configuration and the runtime folders point into the private home.
const BenchHome& PrepareHome() {
    static const BenchHome bench;
    const std::string& home = bench.path();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return bench;
}

// ---- The program and the bare window as processes on a private X server --------------

#ifdef PELM_BENCH_X11

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Peak resident memory of a running process in kilobytes; -1 when unknown.
long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The environment of the started processes: this one's, with the display and platform set.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::string& display) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
                text.rfind("WAYLAND_DISPLAY=", 0) == 0) {
                continue;
            }
            texts_.push_back(text);
        }
        texts_.push_back("DISPLAY=" + display);
        texts_.push_back("QT_QPA_PLATFORM=xcb");
        for (std::string& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

pid_t Spawn(const std::vector<std::string>& arguments, char** environment, int keepFd = -1) {
    std::vector<std::vector<char>> texts;
    for (const std::string& argument : arguments) {
        texts.emplace_back(argument.begin(), argument.end());
        texts.back().push_back('\0');
    }
    std::vector<char*> argv;
    for (std::vector<char>& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (keepFd < 0) {
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
        }
        execve(argv[0], argv.data(), environment);
        _exit(127);
    }
    return pid;
}

void Kill(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

class XServer {
public:
    XServer() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        const std::string fd = std::to_string(pipeFds[1]);
        server_ = fork();
        if (server_ == 0) {
            close(pipeFds[0]);
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c = 0;
        pollfd waiting{pipeFds[0], POLLIN, 0};
        while (poll(&waiting, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ != nullptr) {
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            XSync(display_, False);
        }
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            int status = 0;
            waitpid(server_, &status, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return display_ != nullptr; }
    const std::string& Name() const { return name_; }

    // Forgets the events so far: the windows of earlier processes.
    void Drain() {
        XSync(display_, False);
        XEvent event;
        while (XPending(display_) > 0) XNextEvent(display_, &event);
    }

    // Waits until a top-level window is mapped; false when pid ends first or after 30 s.
    bool WaitForMap(pid_t pid) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_) &&
                    !event.xmap.override_redirect) {
                    return true;
                }
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return false;
            pollfd waiting{ConnectionNumber(display_), POLLIN, 0};
            poll(&waiting, 1, 5);
        }
        return false;
    }

private:
    pid_t server_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

struct StartResult {
    double seconds = 0;
    double megabytes = 0;
};

// How long after its first window the program is left to settle before its peak memory is
// read: the work a start leaves for after the first window counts as well.
constexpr auto kSettle = std::chrono::milliseconds(1500);

bool StartOnce(XServer& x, const std::vector<std::string>& command, char** environment, StartResult& result) {
    x.Drain();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(command, environment);
    if (pid <= 0) return false;
    const bool mapped = x.WaitForMap(pid);
    const auto shown = std::chrono::steady_clock::now();
    if (mapped) std::this_thread::sleep_for(kSettle);
    const long peak = PeakKilobytes(pid);
    Kill(pid);
    if (!mapped || peak <= 0) return false;
    result.seconds = std::chrono::duration<double>(shown - start).count();
    result.megabytes = static_cast<double>(peak) / 1024.0;
    return true;
}

void BM_StartupAgainstBareWindow(benchmark::State& state) {
    const BenchHome& home = PrepareHome();
    const std::string program = PELM_PROGRAM;
    const std::vector<std::string> bare{PELM_BARE_WINDOW, std::to_string(kWindowWidth),
                                        std::to_string(kWindowHeight)};
    pelm::SetAppFileName(program);
    const std::string ini = pelm::GetIniFileName(1);
    pelm::SetAppFileName("");
    if (ini.empty() || home.path().empty()) {
        state.SkipWithError("no settings file place");
        return;
    }
    XServer x;
    if (!x.Ready()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    ChildEnvironment environment(x.Name());
    std::vector<double> bareSeconds, programSeconds, bareMegabytes, programMegabytes, timeRatios, memoryRatios;
    int round = 0;
    for (auto _ : state) {
        StartResult plain;
        StartResult full;
        WriteUsedSettings(ini);
        // Turns alternate, so neither always meets a cache the other warmed.
        const bool bareFirst = round++ % 2 == 0;
        bool ok = true;
        if (bareFirst) ok = StartOnce(x, bare, environment.get(), plain);
        ok = ok && StartOnce(x, {program}, environment.get(), full);
        if (!bareFirst) ok = ok && StartOnce(x, bare, environment.get(), plain);
        if (!ok) {
            state.SkipWithError("a start showed no window");
            return;
        }
        state.SetIterationTime(full.seconds);
        bareSeconds.push_back(plain.seconds);
        programSeconds.push_back(full.seconds);
        bareMegabytes.push_back(plain.megabytes);
        programMegabytes.push_back(full.megabytes);
        timeRatios.push_back(full.seconds / plain.seconds);
        memoryRatios.push_back(full.megabytes / plain.megabytes);
    }
    state.counters["bare_ms"] = Median(bareSeconds) * 1000;
    state.counters["pelm_ms"] = Median(programSeconds) * 1000;
    state.counters["time_ratio"] = Median(timeRatios);
    state.counters["bare_MB"] = Median(bareMegabytes);
    state.counters["pelm_MB"] = Median(programMegabytes);
    state.counters["memory_ratio"] = Median(memoryRatios);
}
BENCHMARK(BM_StartupAgainstBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

#endif  // PELM_BENCH_X11

// ---- The main window in-process -------------------------------------------------------

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_app_startup";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        PrepareHome();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        WriteUsedSettings(pelm::GetIniFileName(1));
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
