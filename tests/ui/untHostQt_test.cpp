/*
 * Exercises the Qt host's services through real Qt objects. It covers a wait that keeps processing
 * events and ends early on Esc or a window-system close request, splitting a parameter string into
 * an argument list, starting programs and opening documents, the clipboard, and yes/no questions.
 * delay() and the question boxes block the test until they return, so each test queues single-shot
 * or repeating timers first. Those timers then fire from inside the wait to press keys, close
 * windows or read the nesting depth. SafetyNet cancels the open-ended waits after thirty seconds,
 * so a broken cancellation shows up as a failed expectation.
 */
#include "ui/untHostQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "support/desktop_opener.h"
#include "support/test_support.h"
#include "ui/url_handler.h"
#include "ui_test_util.h"

namespace pelm {
namespace {

// Sends Esc the way a key press reaches a window: through the application.
void PressEscape(QWidget* target) {
    // sendEvent delivers synchronously and passes the application's event filters first, so a
    // filter the host installs sees it as it would a typed key. No release follows, so a press
    // alone must be enough to end a wait.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// A 10 ms timer firing inside a 100 ms wait shows delay() keeps processing events instead of
// sleeping. The cleared cancel flag and a depth back at 0 show the wait ended on its own and
// unwound.
TEST(QtHostDelay, LetsATimerFireDuringTheWaitAndRunsToTheEnd) {
    QtHost host;
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    host.delay(100);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(host.lastDelayCancelled());
    EXPECT_EQ(host.delayDepth(), 0);
}

// Ends a wait that Esc failed to end, so a broken filter fails the test instead of
// hanging it.
class SafetyNet {
public:
    // Holds the host by reference, so it must not outlive it. In every test it is declared after
    // the host and is therefore destroyed first, and its timer stops with it.
    explicit SafetyNet(QtHost& host) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [&host, this] {
            fired = true;
            host.cancelDelays();
        });
        // 30 000 ms lies far above the 10 to 20 ms at which the tests press Esc and far below the
        // one-hour waits, so it fires only when cancellation failed.
        timer_.start(30'000);
    }
    // Read after the wait: true means the net, not the event under test, ended it.
    bool fired = false;

private:
    QTimer timer_;
};

TEST(QtHostDelay, EscEndsAWaitLongBeforeItsTime) {
    // A one-hour wait: only the Esc key (or the safety net) ends it.
    QtHost host;
    QWidget window;
    SafetyNet net(host);
    // Queued before delay() blocks, so it runs from within the wait's own event processing.
    QTimer::singleShot(20, [&] { PressEscape(&window); });
    host.delay(3'600'000);
    EXPECT_FALSE(net.fired);
    EXPECT_TRUE(host.lastDelayCancelled());
    EXPECT_EQ(host.delayDepth(), 0);
}

TEST(QtHostDelay, EscEndsNestedWaitsStartedFromATimerDuringAWait) {
    QtHost host;
    QWidget window;
    SafetyNet net(host);
    bool innerCancelled = false;
    int depthInside = 0;
    // The outer timer starts a second wait while the first still runs. The inner timer, queued
    // just before that, fires inside both waits and records the depth before pressing Esc.
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] {
            depthInside = host.delayDepth();
            PressEscape(&window);
        });
        host.delay(3'600'000);
        innerCancelled = host.lastDelayCancelled();
    });
    host.delay(3'600'000);
    EXPECT_FALSE(net.fired);
    // Depth 2 shows both waits were active when Esc arrived. The inner wait reports cancelled, and
    // so does the outer one afterwards, so a single Esc ends every nested wait.
    EXPECT_EQ(depthInside, 2);
    EXPECT_TRUE(innerCancelled);
    EXPECT_TRUE(host.lastDelayCancelled());
    EXPECT_EQ(host.delayDepth(), 0);
}

TEST(QtHostDelay, ACloseRequestFromTheWindowSystemEndsTheWait) {
    QtHost host;
    QWidget window;
    // A widget gets a platform window only once shown; before that windowHandle() would return
    // null.
    window.show();
    SafetyNet net(host);
    // Through the platform window, as a click on the title bar's close button arrives.
    QTimer::singleShot(20, [&] { window.windowHandle()->close(); });
    host.delay(3'600'000);
    EXPECT_FALSE(net.fired);
    EXPECT_TRUE(host.lastDelayCancelled());
}

// Closing a child widget hides it but is no close request from the window system. The 50 ms wait
// therefore runs out uncancelled, and isHidden confirms the close happened during it.
TEST(QtHostDelay, AWidgetClosingInsideAWindowDoesNotEndTheWait) {
    QtHost host;
    QWidget window;
    auto* inner = new QWidget(&window);
    window.show();
    QTimer::singleShot(5, [&] { inner->close(); });
    host.delay(50);
    EXPECT_FALSE(host.lastDelayCancelled());
    EXPECT_TRUE(inner->isHidden());
}

TEST(QtHostDelay, OtherKeysAndAZeroWaitDoNotCancel) {
    QtHost host;
    QWidget window;
    QTimer::singleShot(5, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&window, &press);
    });
    host.delay(50);
    EXPECT_FALSE(host.lastDelayCancelled());
    bool ran = false;
    // A zero-length wait still processes pending events once, so a 0 ms timer queued before it
    // runs.
    QTimer::singleShot(0, [&] { ran = true; });
    host.delay(0);  // one round of event processing
    EXPECT_TRUE(ran);
    EXPECT_FALSE(host.lastDelayCancelled());
}

// The core Delay() must route to the installed host and process events like host.delay, which the
// 5 ms timer firing within 60 ms shows.
TEST(QtHostDelay, TheCoreDelayGoesThroughTheInstalledHost) {
    QtHost host;
    SetHost(&host);
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    Delay(60);
    // Cleared before the host goes out of scope, so later tests see no pointer to a destroyed
    // host.
    SetHost(nullptr);
    EXPECT_TRUE(fired);
}

TEST(SplitParameters, SeparatesAtBlanksAndGroupsWithDoubleQuotes) {
    struct Case {
        const char* parameters;
        std::vector<const char*> expected;
    };
    // Blanks separate items, and runs of blanks collapse to nothing. A quoted stretch keeps its
    // blanks and joins any text touching it, so a"b c"d is one item, and a doubled quote inside
    // quotes gives one quote character. An empty pair gives one empty item, and shell characters
    // are ordinary text split only at blanks.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"-s -t 10", {"-s", "-t", "10"}},
        {"  a   b  ", {"a", "b"}},
        {"-c \"Done rowing. Shutdown initiated by PELM : Remivo.\" -f",
         {"-c", "Done rowing. Shutdown initiated by PELM : Remivo.", "-f"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a\"b c\"d", {"ab cd"}},
        {"$(rm -rf x);|&>`y`", {"$(rm", "-rf", "x);|&>`y`"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const QString& item : SplitParameters(QString::fromUtf8(c.parameters)))
            got.push_back(item.toStdString());
        // Streaming the input names the failing case.
        EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end())) << c.parameters;
    }
}

TEST(QtHostExecuteFile, StartsTheProgramWithAnArgumentListNeverThroughAShell) {
    // touch creates its arguments as files in the working folder: a shell would have run
    // the command substitution and split the quoted name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtHost host;
    // The parameters hold a quoted name with a blank and a quoted command substitution. Passed as
    // separate arguments, they arrive at touch unchanged.
    ASSERT_TRUE(host.executeFile("/usr/bin/touch", "open", "\"a b.txt\" \"$(echo x)\" plain",
                                 dir.path().toStdString(), 1));
    const QStringList expected = {QStringLiteral("a b.txt"), QStringLiteral("$(echo x)"),
                                  QStringLiteral("plain")};
    // Polls for up to 500 × 10 ms, about five seconds, since executeFile returns once the program
    // is started, before touch has made its files.
    for (int i = 0; i < 500; ++i) {  // the program runs detached
        if (QDir(dir.path()).entryList(QDir::Files).size() >= expected.size()) break;
        host.delay(10);
    }
    // Both lists are sorted by name, since directory order is not fixed.
    QStringList made = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(made, sortedExpected);
    // No file named x means the substitution was never expanded.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

// An empty name and any operation other than open are refused, as is opening an empty document
// name.
TEST(QtHostExecuteFile, RefusesUnknownOperationsAndEmptyNames) {
    QtHost host;
    EXPECT_FALSE(host.executeFile("", "open", "", "", 1));
    EXPECT_FALSE(host.executeFile("/usr/bin/true", "print", "", "", 1));
    EXPECT_FALSE(host.openDocument(""));
}

// Qt reports success as soon as xdg-open starts, browser or not; the host looks first.
TEST(QtHostOpenDocument, AWebAddressWithNoProgramForItIsRefusedAndEachKindOfHandlerCounts) {
    struct Case {
        const char* name;
        const char* entry;     // data/applications/web.desktop, if any
        const char* mimeapps;  // config/mimeapps.list, if any
        const char* program;   // an executable made in bin/, if any
        const char* browserVar;
        bool handled;
    };
    // A handler counts only if its program exists, the entry is not hidden and it lists https, or
    // if mimeapps.list names it the default. $BROWSER counts when an entry in its colon-separated
    // list exists. x-www-browser on the PATH counts by itself.
    const Case cases[] = {
        {"nothing at all", nullptr, nullptr, nullptr, nullptr, false},
        {"an entry for the scheme", "MimeType=text/html;x-scheme-handler/https;\nExec=web %u\n", nullptr, "web",
         nullptr, true},
        {"an entry whose program is gone", "MimeType=x-scheme-handler/https;\nExec=web %u\n", nullptr, nullptr,
         nullptr, false},
        {"a hidden entry", "MimeType=x-scheme-handler/https;\nExec=web %u\nHidden=true\n", nullptr, "web",
         nullptr, false},
        {"an entry for other schemes only", "MimeType=x-scheme-handler/ftp;\nExec=web %u\n", nullptr, "web",
         nullptr, false},
        {"the default in mimeapps.list", "Exec=web %u\n", "[Default Applications]\nx-scheme-handler/https=web.desktop\n",
         "web", nullptr, true},
        {"$BROWSER", nullptr, nullptr, "web", "missing:web", true},
        {"$BROWSER naming nothing there", nullptr, nullptr, nullptr, "web", false},
        {"x-www-browser on the PATH", nullptr, nullptr, "x-www-browser", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed inside the loop, so each case gets its own setup and the previous one is
        // destroyed first.
        test::PrivateDesktop desktop;
        if (c.entry)
            desktop.write("data/applications/web.desktop",
                          std::string("[Desktop Entry]\nType=Application\nName=Web\n") + c.entry);
        if (c.mimeapps) desktop.write("config/mimeapps.list", c.mimeapps);
        if (c.program) desktop.write(std::string("bin/") + c.program, "#!/bin/sh\nexit 0\n", true);
        test::ScopedEnv browser("BROWSER", c.browserVar ? std::optional<std::string>(c.browserVar) : std::nullopt);
        EXPECT_EQ(HasUrlHandler(QStringLiteral("https")), c.handled);
        // Only the cases without a handler call openDocument, which must then return false.
        if (!c.handled) {
            QtHost host;
            EXPECT_FALSE(host.openDocument("https://www.example.org/"));
        }
    }
}

// A document (a help file, a file opened with the desktop's program) goes to the
// desktop's opener under the address of its own bytes, also where they are not UTF-8.
TEST(QtHostOpenDocument, AFileGoesToTheDesktopUnderTheAddressOfItsOwnBytes) {
    test::DesktopOpener opener;
    test::TempFolder folder;
    const std::string dir = folder.path().string();
    // The name holds a byte that is not valid UTF-8 on its own and a percent sign; both must come
    // out percent-encoded in the address.
    const std::string odd = folder.file("caf\xE9 50%.pdf");
    std::FILE* file = std::fopen(odd.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // A relative name resolves against the process's working folder, with help/.. collapsed, so
    // the expected address is built from it.
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* what;
        std::function<bool(QtHost&)> open;
        std::string address;
    };
    const Case cases[] = {
        {"opened", [&](QtHost& host) { return host.openDocument(odd); }, test::FileAddress(odd)},
        {"executed with no parameters", [&](QtHost& host) { return host.executeFile(odd, "open", "", dir, 1); },
         test::FileAddress(odd)},
        {"named from the working folder", [&](QtHost& host) { return host.openDocument("help/../manual.pdf"); },
         test::FileAddress(here + "/manual.pdf")},
    };
    for (const Case& c : cases) {
        QtHost host;
        // Cleared for each case so that exactly one recorded address belongs to it.
        opener.opened.clear();
        EXPECT_TRUE(c.open(host)) << c.what;
        ASSERT_EQ(opener.opened.size(), 1) << c.what;
        EXPECT_EQ(opener.opened[0].toEncoded().toStdString(), c.address) << c.what;
    }
}

TEST(QtHostClipboard, PutsTheTextOnTheClipboard) {
    QtHost host;
    // Tabs, CR LF line ends and multi-byte UTF-8 must come back byte for byte.
    host.setClipboardText("Stroke\tPower\r\n1\t250 W \xE2\x82\xAC\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Stroke\tPower\r\n1\t250 W \xE2\x82\xAC\r\n");
}

// A question answered with Enter, the key a hasty user presses: the default button.
TEST(QtHostConfirm, EnterAnswersYesToAQuestionAndNoWhereYesDestroysWhatCannotBeGotBack) {
    struct Case {
        const char* name;
        // A pointer to member lets both question kinds run through one loop.
        bool (QtHost::*ask)(const std::string&);
        QMessageBox::StandardButton defaultButton;
        bool answer;
    };
    const Case cases[] = {
        {"confirm", &QtHost::confirm, QMessageBox::Yes, true},
        {"confirmDefaultNo", &QtHost::confirmDefaultNo, QMessageBox::No, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtHost host;
        QMessageBox::StandardButton seen = QMessageBox::NoButton;
        // Repeats every 5 ms until a question box is the active modal widget, since the call
        // blocks in the box's own loop. It stops at the first box found, so Enter is sent once.
        QTimer enter;
        QObject::connect(&enter, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            enter.stop();
            // Read before Enter is sent, since Enter presses this default button and closes the
            // box.
            seen = box->standardButton(box->defaultButton());
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
        });
        enter.start(5);
        EXPECT_EQ((host.*c.ask)("Changing this value will reset the training session.\rDo you wish to continue?"),
                  c.answer);
        EXPECT_EQ(seen, c.defaultButton);
    }
}

}  // namespace
}  // namespace pelm
