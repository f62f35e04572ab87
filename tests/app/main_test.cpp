// The program as a user starts it: on an X server of its own (Xvfb), with a home folder
// of its own, and closed through its window the way a desktop closes it. What it did
// shows in the settings file it writes at exit.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/untMainSettings.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/filenames.h"

#ifdef PELM_TEST_X11
// Last: the X11 headers define names such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef PELM_TEST_XSS
#include <X11/extensions/scrnsaver.h>
#endif

namespace pelm {
namespace {

const QString kProgram = QStringLiteral(PELM_BINARY_DIR "/app/pelm");
constexpr int kWaitMs = 60000;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// A top-level window of the program: the main window is a normal window, boxes are
// dialog windows.
struct TopLevel {
    ::Window id = 0;
    bool dialog = false;
};

class XServer {
public:
    XServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        // -displayfd: the server writes its display number to standard output when ready.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24")});
        if (!server_.waitForStarted(10000)) return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(20000)) number += server_.readAllStandardOutput();
        name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        display_ = XOpenDisplay(name_.toLatin1().constData());
        // A window can go between listing it and asking about it: Xlib's default handler
        // would end the test for that BadWindow; the failed call's result says enough.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) server_.kill();
            server_.waitForFinished(10000);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ready() const { return display_ != nullptr; }
    const QString& Name() const { return name_; }

    // The viewable top-level windows of process pid.
    std::vector<TopLevel> Windows(qint64 pid) {
        std::vector<TopLevel> result;
        ::Window root = DefaultRootWindow(display_);
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return result;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable) {
                continue;
            }
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data != nullptr && items == 1 && static_cast<qint64>(*reinterpret_cast<long*>(data)) == pid) {
                result.push_back({children[i], HasType(children[i], "_NET_WM_WINDOW_TYPE_DIALOG")});
            }
            if (data != nullptr) XFree(data);
        }
        if (children != nullptr) XFree(children);
        return result;
    }
    std::optional<TopLevel> Find(qint64 pid, bool dialog) {
        for (const TopLevel& window : Windows(pid)) {
            if (window.dialog == dialog) return window;
        }
        return std::nullopt;
    }
    // What the desktop sends when the user closes a window.
    void Close(::Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

#ifdef PELM_TEST_XSS
    // The server's own screen saver: starts after seconds without input.
    void SetScreenSaverSeconds(int seconds) {
        XSetScreenSaver(display_, seconds, 0, DontPreferBlanking, AllowExposures);
        XResetScreenSaver(display_);
        XFlush(display_);
    }
    bool SaverActive() {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        const bool on = info != nullptr && XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info) != 0 &&
                        info->state == ScreenSaverOn;
        if (info != nullptr) XFree(info);
        return on;
    }
#endif

private:
    bool HasType(::Window window, const char* typeName) {
        const Atom property = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
        const Atom wanted = XInternAtom(display_, typeName, False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, window, property, 0, 16, False, XA_ATOM, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < items; ++i) found = found || atoms[i] == wanted;
        }
        if (data != nullptr) XFree(data);
        return found;
    }

    QProcess server_;
    QString name_;
    Display* display_ = nullptr;
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kProgram)) GTEST_SKIP() << "the program was not built";
        x_.emplace();
        if (!x_->Ready()) GTEST_SKIP() << "no Xvfb";
        ASSERT_TRUE(home_.isValid() && work_.isValid());
        workFolder_ = QDir(work_.path()).canonicalPath();
        // The settings file where the program will look for it, asking no exit question.
        {
            const test::ScopedEnv home("HOME", home_.path().toStdString());
            const test::ScopedEnv config("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toStdString());
            SetAppFileName(kProgram.toStdString());
            settings_ = GetIniFileName(1);
            SetAppFileName("");
        }
        ASSERT_FALSE(settings_.empty());
        test::PutText(settings_, "[Options]\r\nConfirmExit=0\r\n");
    }
    void TearDown() override {
        for (QProcess* process : {&first_, &second_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        x_.reset();
    }

    void Start(QProcess& process, const QStringList& items, const QString& program = kProgram) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        environment.insert(QStringLiteral("DISPLAY"), x_->Name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // The X11 platform loads the system's D-Bus library, which keeps a buffer to the
        // end; the program's own leaks are still reported.
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + LeakSuppressions());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workFolder_);
        process.start(program, items);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    QString LeakSuppressions() {
        const QString name = home_.path() + QStringLiteral("/lsan.supp");
        if (!QFileInfo::exists(name)) test::PutText(name.toStdString(), "leak:libdbus-1.so\n");
        return name;
    }
    // The main window of the first copy, once it is on the screen.
    ::Window MainWindow() {
        std::optional<TopLevel> main;
        EXPECT_TRUE(WaitUntil([&] { return (main = x_->Find(first_.processId(), false)).has_value(); }))
            << "no main window";
        return main ? main->id : 0;
    }
    // A box or dialog of the first copy: waits for it and closes it as the user would.
    bool CloseBox() {
        std::optional<TopLevel> box;
        if (!WaitUntil([&] { return (box = x_->Find(first_.processId(), true)).has_value(); })) return false;
        x_->Close(box->id);
        return WaitUntil([&] { return !x_->Find(first_.processId(), true).has_value(); });
    }
    // A second start answers only after the first copy carried out its own items and
    // then the second's: when it has ended, both are done.
    void HandOver(const QStringList& items) {
        Start(second_, items);
        ASSERT_TRUE(second_.waitForFinished(kWaitMs)) << "the second start did not end";
        EXPECT_EQ(second_.exitCode(), 0) << second_.readAllStandardError().toStdString();
    }
    // Closes the main window; the program ends and writes its settings.
    void Exit() {
        const ::Window main = MainWindow();
        ASSERT_NE(main, 0u);
        x_->Close(main);
        ASSERT_TRUE(first_.waitForFinished(kWaitMs)) << "the program did not end";
        EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first_.exitCode(), 0) << first_.readAllStandardError().toStdString();
    }
    QString Fixture(const QString& name) {
        const QString target = workFolder_ + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(PELM_TEST_DATA "/vtg/zero_counts.vtg"), target));
        return target;
    }
    std::vector<std::string> Recent() const { return IniFile(settings_).readSectionValues("Recent"); }
    std::string FilesOpened() const { return IniFile(settings_).readString("Statistics", "FilesOpened", ""); }

    std::optional<XServer> x_;
    QTemporaryDir home_;
    QTemporaryDir work_;
    QString workFolder_;
    std::string settings_;
    QProcess first_;
    QProcess second_;
};

TEST_F(Program, OpensTheFileNamedOnItsCommandLineAndOneASecondStartHandsOver) {
    const QString first = Fixture(QStringLiteral("x.vtg"));
    const QString second = Fixture(QStringLiteral("y.vtg"));
    Start(first_, {QStringLiteral("x.vtg")});
    ASSERT_NE(MainWindow(), 0u);
    HandOver({QStringLiteral("y.vtg")});
    Exit();
    EXPECT_EQ(Recent(), (std::vector<std::string>{"1=" + second.toStdString(), "2=" + first.toStdString()}));
    EXPECT_EQ(FilesOpened(), "2");
}

// Qt Network (with Kerberos and the proxy look-up under it) and libcrypto serve the update
// check only; a start that checks for no update leaves them out of the process. The
// start's own pictures are read as what they are, so no image plug-in is loaded either.
TEST_F(Program, AStartMapsNeitherTheNetworkNorTheCryptographyLibrariesNorImagePlugins) {
    Start(first_, {});
    ASSERT_NE(MainWindow(), 0u);
    HandOver({});  // the start's own work is done, the hand-over's socket used
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first_.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "not the program's maps";
    for (const char* library : {"libQt6Network", "libcrypto", "libgssapi_krb5", "libproxy", "/imageformats/"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    Exit();
}

TEST_F(Program, AMissingFileIsReportedInABoxAndTheProgramGoesOn) {
    Start(first_, {QStringLiteral("missing.vtg")});
    ASSERT_NE(MainWindow(), 0u);
    ASSERT_TRUE(CloseBox()) << "no message about the missing file";
    HandOver({});
    Exit();
    EXPECT_EQ(Recent(), std::vector<std::string>{});
    EXPECT_EQ(FilesOpened(), "0");
}

TEST_F(Program, TheHelpSwitchShowsTheHelpAndOpensNothing) {
    const QString file = Fixture(QStringLiteral("x.vtg"));
    Start(first_, {QStringLiteral("-h"), QStringLiteral("x.vtg")});
    ASSERT_NE(MainWindow(), 0u);
    ASSERT_TRUE(CloseBox()) << "no help";
    HandOver({});
    Exit();
    // The items after the help are carried out once it is closed.
    EXPECT_EQ(Recent(), std::vector<std::string>{"1=" + file.toStdString()});
}

TEST_F(Program, ASecondStartThatEndsWhileItsMessageIsShownLeavesTheFirstCopyRunning) {
    Start(first_, {});
    ASSERT_NE(MainWindow(), 0u);
    HandOver({});  // the first copy's own start is complete
    Start(second_, {QStringLiteral("/no/such/file.vtg")});
    ASSERT_TRUE(WaitUntil([&] { return x_->Find(first_.processId(), true).has_value(); })) << "no \"not found\" box";
    second_.kill();
    ASSERT_TRUE(second_.waitForFinished(kWaitMs));
    // The first copy sees the connection go while the box waits for the user.
    QThread::msleep(500);
    ASSERT_TRUE(CloseBox());
    EXPECT_EQ(first_.state(), QProcess::Running) << first_.readAllStandardError().toStdString();
    // It still answers the next start, and ends normally.
    const QString file = Fixture(QStringLiteral("x.vtg"));
    HandOver({QStringLiteral("x.vtg")});
    Exit();
    EXPECT_EQ(Recent(), std::vector<std::string>{"1=" + file.toStdString()});
}

TEST_F(Program, FileNamesThatAreNotUtf8OpenFromItsOwnCommandLineAndFromASecondStart) {
    std::vector<std::string> names;
    for (const char* bytes : {"/caf\xE9.vtg", "/\xFF\xFE.vtg"}) {
        names.push_back(workFolder_.toStdString() + bytes);
        ASSERT_EQ(std::rename(Fixture(QStringLiteral("x.vtg")).toStdString().c_str(), names.back().c_str()), 0);
    }
    // QProcess hands arguments over as UTF-8 text; the shell's printf makes the bytes.
    const auto throughShell = [](const char* printfName) {
        return QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%1')\"").arg(QLatin1String(printfName)),
                           kProgram};
    };
    Start(first_, throughShell("caf\\351.vtg"), QStringLiteral("/bin/sh"));
    ASSERT_NE(MainWindow(), 0u);
    Start(second_, throughShell("\\377\\376.vtg"), QStringLiteral("/bin/sh"));
    ASSERT_TRUE(WaitUntil([&] {
        // waitForFinished also takes the process's end in.
        return second_.waitForFinished(20) || x_->Find(first_.processId(), true).has_value();
    }));
    EXPECT_FALSE(x_->Find(first_.processId(), true).has_value()) << "a message instead of the files";
    if (x_->Find(first_.processId(), true).has_value()) CloseBox();
    ASSERT_TRUE(second_.state() == QProcess::NotRunning || second_.waitForFinished(kWaitMs));
    EXPECT_EQ(second_.exitCode(), 0) << second_.readAllStandardError().toStdString();
    Exit();
    EXPECT_EQ(ReadRecentFiles(IniFile(settings_)),
              (QStringList{FileNameToQString(names[1]), FileNameToQString(names[0])}));
    EXPECT_EQ(FilesOpened(), "2");
}

#ifdef PELM_TEST_XSS
// Without a desktop service on a session bus the last way is the X server's suspension.
TEST_F(Program, OnX11WithoutADesktopServiceTheServersScreenSaverWaitsUntilTheProgramEnds) {
    x_->SetScreenSaverSeconds(1);
    if (!WaitUntil([&] { return x_->SaverActive(); }, 10000)) GTEST_SKIP() << "the server's screen saver never starts";
    x_->SetScreenSaverSeconds(1);
    Start(first_, {});
    ASSERT_NE(MainWindow(), 0u);
    HandOver({});  // the start is complete
    x_->SetScreenSaverSeconds(1);
    EXPECT_FALSE(WaitUntil([&] { return x_->SaverActive(); }, 4000)) << "the screen saver started while running";
    Exit();
    EXPECT_TRUE(WaitUntil([&] { return x_->SaverActive(); }, 10000)) << "the screen saver stayed off after the end";
}
#endif

}  // namespace
}  // namespace pelm

#endif  // PELM_TEST_X11
