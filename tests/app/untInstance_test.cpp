// The single-instance guard: the hand-over frame, the sender's path expansion, the lock
// and socket, and a real second start of the program handing its items over.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/untInstance.h"
#include "support/test_support.h"
#include "ui/filenames.h"

namespace pelm {
namespace {

// Each hand-over is encoded, then decoded with the text "trailing" appended. The decoder must
// report Complete, set `used` to the frame's own length so that it stops at the frame's end, and
// give back folder and items unchanged. The cases cover line breaks inside items, empty strings,
// non-ASCII text, a 100000-character item and file names that are not UTF-8.
TEST(HandOverFrame, ItemsSurviveTheRoundTripExactly) {
    struct Case {
        const char* name;
        THandOver handOver;
    };
    const Case cases[] = {
        {"no items", {QStringLiteral("/home/u"), {}}},
        {"line breaks stay inside one item",
         {QStringLiteral("/w"), {QStringLiteral("a\r\nb.vtg"), QStringLiteral("/R:?\nx")}}},
        {"empty item and empty folder", {QString(), {QString(), QStringLiteral("x")}}},
        {"non-ASCII text", {QStringLiteral("/données"), {QStringLiteral("Roeien über 2000 m.vtg")}}},
        {"a long item", {QStringLiteral("/w"), {QString(100000, QChar(u'x'))}}},
        // File names are bytes: one that is not UTF-8 arrives as it was given.
        {"names that are not UTF-8", {DecodeFileName("/d\xE9j\xE0"), {DecodeFileName("caf\xE9 \xFF.vtg")}}},
    };
    for (const Case& c : cases) {
        const QByteArray frame = EncodeHandOver(c.handOver);
        THandOver decoded;
        qsizetype used = 0;
        EXPECT_EQ(DecodeHandOver(frame + "trailing", decoded, used), TFrameResult::Complete) << c.name;
        EXPECT_EQ(used, frame.size()) << c.name;
        EXPECT_EQ(decoded, c.handOver) << c.name;
    }
}

TEST(HandOverFrame, EveryTruncatedFrameWaitsForMoreBytes) {
    // The frame carries two items, one of them holding a line break, so prefixes cut inside the
    // folder, the count, either item's length and either item's bytes all occur.
    const QByteArray frame =
        EncodeHandOver({QStringLiteral("/w"), {QStringLiteral("one"), QStringLiteral("two\nthree")}});
    // Every prefix from zero bytes up to one byte short of the whole must be Incomplete, never
    // Malformed, because a sender's bytes may arrive in any split.
    for (qsizetype size = 0; size < frame.size(); ++size) {
        THandOver decoded;
        qsizetype used = 0;
        EXPECT_EQ(DecodeHandOver(frame.left(size), decoded, used), TFrameResult::Incomplete) << size;
    }
}

// Writes a 32-bit value least significant byte first: 0x01020304 gives the bytes 04 03 02 01. The
// hostile and sized frames below are built by hand with it.
QByteArray UInt32(quint32 value) {
    QByteArray out;
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

TEST(HandOverFrame, HostileFramesAreRefusedWithoutAllocating) {
    // The 15-byte magic that starts every valid frame; the first case changes only its leading
    // letters.
    const QByteArray magic("PELM-HANDOVER-1");
    struct Case {
        const char* name;
        QByteArray frame;
    };
    // Each frame stops right after the field that is out of range, so these cases expect the
    // decoder to answer Malformed from the header alone rather than wait for the declared bytes.
    const Case cases[] = {
        {"wrong magic", QByteArray("HELLO-HANDOVER-1") + UInt32(0) + UInt32(0)},
        {"wrong magic, short", QByteArray("PX")},
        {"folder length beyond the limit", magic + UInt32(0xFFFFFFF0u)},
        {"item count beyond the limit", magic + UInt32(0) + UInt32(0x7FFFFFFFu)},
        {"item length beyond the limit", magic + UInt32(0) + UInt32(1) + UInt32(0x20000000u)},
        // Longer than a command line: refused from its length on, before the bytes come.
        {"folder length beyond the limit of a command line", magic + UInt32(2 * 1024 * 1024)},
    };
    for (const Case& c : cases) {
        THandOver decoded;
        qsizetype used = 0;
        EXPECT_EQ(DecodeHandOver(c.frame, decoded, used), TFrameResult::Malformed) << c.name;
    }
}

// A frame whose one folder fills it up to `total` bytes (19 bytes of magic and length, 4
// of item count).
QByteArray FrameOfSize(qsizetype total) {
    // The folder length field is total - 23, followed by that many 'x' bytes and an item count of
    // zero. For total = 100 the folder is 77 bytes, and 15 + 4 + 77 + 4 = 100.
    return QByteArray("PELM-HANDOVER-1") + UInt32(static_cast<quint32>(total - 23)) +
           QByteArray(total - 23, 'x') + UInt32(0);
}

TEST(HandOverFrame, AFrameMayFillTheLimitExactlyButNotOneByteMore) {
    struct Case {
        const char* name;
        QByteArray data;
        TFrameResult expected;
    };
    // A frame one byte over the limit is refused only once the limit's worth of bytes has arrived.
    // With one byte fewer it still counts as Incomplete, as the last two cases expect.
    const Case cases[] = {
        {"exactly the limit", FrameOfSize(kMaxHandOverBytes), TFrameResult::Complete},
        {"one byte more", FrameOfSize(kMaxHandOverBytes + 1), TFrameResult::Malformed},
        {"one byte more, the limit's worth received", FrameOfSize(kMaxHandOverBytes + 1).left(kMaxHandOverBytes),
         TFrameResult::Malformed},
        {"one byte more, less than the limit received", FrameOfSize(kMaxHandOverBytes + 1).left(kMaxHandOverBytes - 1),
         TFrameResult::Incomplete},
    };
    for (const Case& c : cases) {
        THandOver decoded;
        qsizetype used = 0;
        EXPECT_EQ(DecodeHandOver(c.data, decoded, used), c.expected) << c.name;
    }
}

// Empty items keep every frame far below the byte limit: only the count decides.
TEST(HandOverFrame, AFrameMayCarryTheItemLimitExactlyButNotOneItemMore) {
    // Each case builds a frame whose items are all empty strings, so only the count field is near
    // a limit.
    struct Case {
        const char* name;
        quint32 count;
        bool whole;  // else only up to the count: the items are still to come
        TFrameResult expected;
    };
    // A count of kMaxHandOverItems + 1 must be refused even when no items follow. A count of
    // exactly the limit with the items missing must only wait.
    const Case cases[] = {
        {"one item under the limit", kMaxHandOverItems - 1, true, TFrameResult::Complete},
        {"exactly the limit", kMaxHandOverItems, true, TFrameResult::Complete},
        {"one item more", kMaxHandOverItems + 1, true, TFrameResult::Malformed},
        {"the limit, items still to come", kMaxHandOverItems, false, TFrameResult::Incomplete},
        // Refused from its count on, before the items come.
        {"one item more, items still to come", kMaxHandOverItems + 1, false, TFrameResult::Malformed},
    };
    for (const Case& c : cases) {
        const THandOver sent{QStringLiteral("/w"), QStringList(static_cast<qsizetype>(c.count), QString())};
        QByteArray frame = EncodeHandOver(sent);
        // 25 bytes: the 15 of the magic, 4 for the folder length, 2 for "/w" and 4 for the count,
        // so the frame ends right after the count.
        if (!c.whole) frame.truncate(15 + 4 + 2 + 4);  // magic, the folder, the count
        // Checks that the frame stays under the byte limit, so a Malformed result here can only
        // come from the item count.
        ASSERT_LT(frame.size(), kMaxHandOverBytes) << c.name;
        THandOver decoded;
        qsizetype used = 0;
        EXPECT_EQ(DecodeHandOver(frame, decoded, used), c.expected) << c.name;
        // Only complete frames are compared, since an incomplete or refused frame leaves nothing
        // to compare.
        if (c.expected == TFrameResult::Complete) {
            EXPECT_EQ(decoded, sent) << c.name;
        }
    }
}

TEST(CommandLineItems, RelativeFileNamesAreExpandedInTheSendersFolder) {
    struct Case {
        const char* item;
        const char* expected;
    };
    // A relative name is joined to the folder with a "/" and no resolving, so "../" stays in the
    // result. Absolute paths, items starting with "-" or "/", empty items and items of one or two
    // characters are passed through unchanged.
    const Case cases[] = {
        {"session.vtg", "/home/u/rows/session.vtg"},
        {"../old/x.vtg", "/home/u/rows/../old/x.vtg"},
        {"a\nb.vtg", "/home/u/rows/a\nb.vtg"},
        {"/data/abs.vtg", "/data/abs.vtg"},
        {"-h", "-h"},
        {"/R:user.vtr", "/R:user.vtr"},
        {"", ""},
        // Too short to be opened as a file, here as in the running copy's own start.
        {"x", "x"},
        {"ab", "ab"},
        {"abc", "/home/u/rows/abc"},
    };
    for (const Case& c : cases) {
        // Each item is expanded alone against the fixed folder "/home/u/rows", and the result must
        // keep exactly one entry.
        const QStringList result = ExpandCommandLineItems({QString::fromUtf8(c.item)}, QStringLiteral("/home/u/rows"));
        ASSERT_EQ(result.size(), 1);
        EXPECT_EQ(result[0], QString::fromUtf8(c.expected)) << c.item;
    }
}

// Each test gets its own temporary folder for the lock and the socket, so tests never meet each
// other's running copy. QTemporaryDir removes the folder when the fixture ends.
class InstanceFolder : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString Folder() const { return dir_.path(); }
};

TEST_F(InstanceFolder, FirstStartHoldsTheLockAndAFurtherCopyMayRunBesideIt) {
    // The first Init in a folder with no copy running must become First and create the socket file
    // named by SocketName().
    SingleInstance first(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(first.Init(false, {}, Folder()), TInstanceRole::First) << first.errorString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(first.SocketName()));
    // The socket is closed to other users.
    EXPECT_EQ(QFileInfo(first.SocketName()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    // With its first argument true, a second start in the same folder runs beside the first as
    // Further instead of handing its item over.
    SingleInstance second(QStringLiteral("PELM"), Folder());
    EXPECT_EQ(second.Init(true, {QStringLiteral("x.vtg")}, Folder()), TInstanceRole::Further);

    // Done releases the lock, so the next copy in the same folder becomes First again.
    first.Done();
    SingleInstance third(QStringLiteral("PELM"), Folder());
    EXPECT_EQ(third.Init(false, {}, Folder()), TInstanceRole::First);
}

TEST_F(InstanceFolder, AStaleSocketLeftByACrashedCopyDoesNotBlockTheNextStart) {
    // The same file name the instance uses for its socket, built here by hand from the folder and
    // the name "PELM".
    const QByteArray path = QDir(Folder()).filePath(QStringLiteral("pelm-PELM.sock")).toLocal8Bit();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // address{} zeroes sun_path, so the path copied into it ends in a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // After close the socket file is left in the folder and nothing listens on it. Init must still
    // come out First.
    close(fd);  // the file stays, nobody listens

    SingleInstance start(QStringLiteral("PELM"), Folder());
    EXPECT_EQ(start.Init(false, {}, Folder()), TInstanceRole::First) << start.errorString().toStdString();
}

TEST_F(InstanceFolder, AHandOverThatIsNeverAnsweredFailsWithAMessage) {
    // A running copy that holds the lock but never listens (hung during its start).
    const QByteArray lock = QDir(Folder()).filePath(QStringLiteral("pelm-PELM.lock")).toLocal8Bit();
    // Holding an exclusive flock on the lock file makes the folder look owned by a running copy,
    // yet no socket ever answers.
    const int fd = open(lock.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    SingleInstance start(QStringLiteral("PELM"), Folder());
    // The fourth argument, 300, bounds the wait for an answer, so Init fails quickly with the
    // message below rather than hanging.
    EXPECT_EQ(start.Init(false, {QStringLiteral("a.vtg")}, Folder(), 300), TInstanceRole::Failed);
    EXPECT_EQ(start.errorString(), QStringLiteral("PELM is running but did not answer"));
    close(fd);
}

TEST_F(InstanceFolder, TheRunningCopyCarriesOutTheItemsAndItsAnswerDecidesWhetherTheSenderEnds) {
    struct Case {
        const char* name;
        bool runningAllowsCopies;
        TInstanceRole senderRole;
    };
    const Case cases[] = {
        {"one copy only: the sender ends", false, TInstanceRole::HandedOver},
        {"the running copy allows several: the sender goes on", true, TInstanceRole::Further},
    };
    // Each case starts a fresh running copy in the same folder, answering with or without allowing
    // several copies.
    for (const Case& c : cases) {
        SingleInstance running(QStringLiteral("PELM"), Folder());
        ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First) << c.name;
        running.SetAnswersMultipleCopies(c.runningAllowsCopies);
        std::vector<THandOver> received;
        running.SetHandler([&](const THandOver& handOver) { received.push_back(handOver); });

        // The second start reads its own setting as off, so it hands over.
        std::atomic<bool> done{false};
        TInstanceRole role = TInstanceRole::Failed;
        // The sender runs on its own thread because Init waits for the answer, while the running
        // copy can only accept and answer from this thread's event loop.
        std::thread second([&] {
            SingleInstance sender(QStringLiteral("PELM"), Folder());
            role = sender.Init(false, {QStringLiteral("/S")}, QStringLiteral("/w"));
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.join();
        EXPECT_EQ(role, c.senderRole) << c.name;
        ASSERT_EQ(received.size(), 1u) << c.name;
        EXPECT_EQ(received[0].items, QStringList{QStringLiteral("/S")}) << c.name;
    }
}

// Runs the event loop (deferred deletions included, as the program's loop does) until done.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    // QEventLoop::exec handles deferred deletions, which the loops above built on processEvents
    // may not do. Closed connections are then really released here.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs) loop.quit();
    });
    // done is polled every 5 ms, and the loop also quits after timeoutMs. The return value is
    // done() once more, so a timeout gives false.
    poll.start(5);
    loop.exec();
    return done();
}

TEST_F(InstanceFolder, ASenderThatLeavesWhileItsItemsRunIsNotAnsweredAndTheCopyGoesOn) {
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    QLocalSocket leaving;
    std::vector<QStringList> received;
    // Only the first hand-over leaves. The second comes from `next` and must simply be recorded.
    running.SetHandler([&](const THandOver& handOver) {
        received.push_back(handOver.items);
        if (received.size() > 1) return;
        // As a message box would: an event loop of its own, in which the sender ends and
        // the connection goes away.
        leaving.abort();
        // Inside the handler, the nested loop must see the aborted connection go away while the
        // first item is still being handled.
        EXPECT_TRUE(RunUntil([&] { return running.OpenConnections() == 0; })) << "the connection stayed";
    });
    leaving.connectToServer(running.SocketName());
    ASSERT_TRUE(leaving.waitForConnected(5000));
    leaving.write(EncodeHandOver({QStringLiteral("/w"), {QStringLiteral("/no/such/file.vtg")}}));
    ASSERT_TRUE(leaving.waitForBytesWritten(5000));
    // Both conditions are needed: the item has reached the handler and the leaving sender's
    // connection is gone.
    ASSERT_TRUE(RunUntil([&] { return !received.empty() && running.OpenConnections() == 0; }));

    // The running copy still answers the next start.
    QLocalSocket next;
    next.connectToServer(running.SocketName());
    ASSERT_TRUE(next.waitForConnected(5000));
    next.write(EncodeHandOver({QStringLiteral("/w"), {QStringLiteral("/S")}}));
    ASSERT_TRUE(RunUntil([&] { return next.bytesAvailable() > 0; })) << "no answer";
    // A complete hand-over from a sender still connected is answered with the single byte 1.
    EXPECT_EQ(next.read(1), QByteArray(1, '\1'));
    EXPECT_EQ(received, (std::vector<QStringList>{{QStringLiteral("/no/such/file.vtg")}, {QStringLiteral("/S")}}));
}

TEST_F(InstanceFolder, AConnectionSendingMoreThanACommandLineIsClosed) {
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    // Keeps the idle timeout from closing the connection, so only the frame's size can.
    running.SetIdleTimeout(600000);  // only the size closes it here
    QLocalSocket peer;
    peer.connectToServer(running.SocketName());
    ASSERT_TRUE(peer.waitForConnected(5000));
    // A frame that is complete in itself but longer than a command line may be.
    peer.write(FrameOfSize(kMaxHandOverBytes + 4096));
    // The running copy must drop the connection and also drop it from its count of open
    // connections.
    EXPECT_TRUE(RunUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; })) << "still connected";
    EXPECT_TRUE(RunUntil([&] { return running.OpenConnections() == 0; }));
}

TEST_F(InstanceFolder, AConnectionSendingMoreAfterItsCommandLineIsClosedUnanswered) {
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    running.SetIdleTimeout(600000);
    running.SetHandler([](const THandOver&) {});
    QLocalSocket peer;
    peer.connectToServer(running.SocketName());
    ASSERT_TRUE(peer.waitForConnected(5000));
    // A valid frame followed by 100000 stray bytes. The whole connection is to be closed and
    // nothing written back to the peer.
    peer.write(EncodeHandOver({QStringLiteral("/w"), {QStringLiteral("/S")}}) + QByteArray(100000, 'x'));
    EXPECT_TRUE(RunUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; })) << "still connected";
    EXPECT_TRUE(RunUntil([&] { return running.OpenConnections() == 0; }));
    // No answer byte arrived before the close.
    EXPECT_EQ(peer.bytesAvailable(), 0) << "answered";
}

TEST_F(InstanceFolder, AConnectionThatSendsNoWholeCommandLineInTimeIsClosed) {
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    // 200 is short, so a connection that never completes a frame is closed soon and the loop below
    // stays quick.
    running.SetIdleTimeout(200);
    struct Case {
        const char* name;
        QByteArray sent;
    };
    // The half frame declares a folder of 10 bytes but sends only 3, so it stays Incomplete until
    // the timeout.
    const Case cases[] = {{"nothing", {}}, {"half a frame", QByteArray("PELM-HANDOVER-1") + UInt32(10) + "abc"}};
    for (const Case& c : cases) {
        QLocalSocket peer;
        peer.connectToServer(running.SocketName());
        ASSERT_TRUE(peer.waitForConnected(5000)) << c.name;
        if (!c.sent.isEmpty()) peer.write(c.sent);
        EXPECT_TRUE(RunUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; })) << c.name;
        EXPECT_TRUE(RunUntil([&] { return running.OpenConnections() == 0; })) << c.name;
    }
}

TEST_F(InstanceFolder, OnlyABoundedNumberOfConnectionsIsOpenAtOnce) {
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    running.SetIdleTimeout(600000);
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    // Fills every connection slot. With the long idle timeout, none of them is closed on its own.
    for (int i = 0; i < kMaxHandOverConnections; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(running.SocketName());
        ASSERT_TRUE(peers.back()->waitForConnected(5000)) << i;
    }
    ASSERT_TRUE(RunUntil([&] { return running.OpenConnections() == kMaxHandOverConnections; }));
    QLocalSocket extra;
    extra.connectToServer(running.SocketName());
    // The result is not checked, because the extra connection may be accepted at the socket level
    // before the running copy drops it.
    extra.waitForConnected(5000);
    // The connection over the limit is dropped, and every earlier peer stays connected.
    EXPECT_TRUE(RunUntil([&] { return extra.state() == QLocalSocket::UnconnectedState; })) << "one too many";
    EXPECT_EQ(running.OpenConnections(), kMaxHandOverConnections);
    for (const auto& peer : peers) EXPECT_EQ(peer->state(), QLocalSocket::ConnectedState);

    // A slot that comes free takes the next start.
    peers.front()->abort();
    ASSERT_TRUE(RunUntil([&] { return running.OpenConnections() == kMaxHandOverConnections - 1; }));
    QLocalSocket later;
    later.connectToServer(running.SocketName());
    ASSERT_TRUE(later.waitForConnected(5000));
    EXPECT_TRUE(RunUntil([&] { return running.OpenConnections() == kMaxHandOverConnections; }));
    EXPECT_EQ(later.state(), QLocalSocket::ConnectedState);
}

TEST(RuntimeFolderChoice, AFolderOpenToOthersIsNotUsedForTheSocket) {
    QTemporaryDir open;
    // Mode 0705: the folder is readable and searchable by others, so it may not hold the socket.
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    QString folder;
    {
        // ScopedEnv sets XDG_RUNTIME_DIR only for this block, and RuntimeFolder reads it inside.
        const test::ScopedEnv runtime("XDG_RUNTIME_DIR", open.path().toStdString());
        QString error;
        folder = RuntimeFolder(&error);
    }
    EXPECT_NE(folder, open.path());
    // The fallback may be empty, with the reason in `error`, or a folder under /tmp/pelm-.
    EXPECT_TRUE(folder.isEmpty() || folder.startsWith(QStringLiteral("/tmp/pelm-"))) << folder.toStdString();
}

// The real program as the second start; this test process is the running copy.
TEST_F(InstanceFolder, ASecondStartHandsItsItemsToTheRunningCopyAsAbsolutePathsAndEnds) {
    // PELM_BINARY_DIR comes from the build. Without the built program the test is skipped, not
    // failed.
    const QString program = QStringLiteral(PELM_BINARY_DIR "/app/pelm");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program was not built";
    SingleInstance running(QStringLiteral("PELM"), Folder());
    ASSERT_EQ(running.Init(false, {}, Folder()), TInstanceRole::First);
    std::vector<THandOver> received;
    running.SetHandler([&](const THandOver& handOver) { received.push_back(handOver); });

    QTemporaryDir work;
    // The canonical path is expected because the started program reports its working folder in
    // that form, even when the temporary path passes through symbolic links.
    const QString workFolder = QDir(work.path()).canonicalPath();
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_RUNTIME_DIR points the program at this test's folder and so at the socket of `running`.
    // HOME keeps its settings in the temporary folder, and offscreen needs no display.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder());
    environment.insert(QStringLiteral("HOME"), work.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(workFolder);
    // One plain relative name and one with a line break, both to be expanded in workFolder.
    second.start(program, {QStringLiteral("session.vtg"), QStringLiteral("line\nbreak.vtg")});
    ASSERT_TRUE(second.waitForStarted(10000));
    // This copy answers from its event loop, as the program does.
    QElapsedTimer clock;
    clock.start();
    // This process must keep handling events for `running` to accept and answer, so each pass runs
    // events for 50 ms and waits up to 20 ms for the process to end, for at most 60 s.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        second.waitForFinished(20);
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // On a non-zero exit the program's error output is shown in the failure.
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].folder, workFolder);
    // Both names arrive joined to the canonical working folder, with the line break kept inside
    // the second item.
    const QStringList expected = {workFolder + QStringLiteral("/session.vtg"),
                                  workFolder + QStringLiteral("/line\nbreak.vtg")};
    EXPECT_EQ(received[0].items, expected);
}

}  // namespace
}  // namespace pelm
