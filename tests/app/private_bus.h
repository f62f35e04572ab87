#pragma once
// A private D-Bus daemon for the test program, with fake logind, screen-saver and desktop
// portal services that record every call: nothing here can switch the machine off or
// touch the desktop.
#include <QtGlobal>

#ifdef PELM_HAVE_QTDBUS

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <mutex>
#include <optional>
#include <vector>

namespace pelm::test {

struct Call {
    QString member;
    QVariantList arguments;
    QString path;
    QString interface;
};

// The request object the fake portal hands out for an inhibit.
inline const QString kPortalRequest = QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/pelm");

// Answers every method; methods named in refused (by member, or by interface and member
// as "interface.member") get an access-denied error.
class FakeService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({message.member(), message.arguments(), message.path(), message.interface()});
        QDBusMessage reply;
        if (refused_.contains(message.member()) ||
            refused_.contains(message.interface() + QLatin1Char('.') + message.member())) {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                             QStringLiteral("not allowed"));
        } else if (message.interface() == QLatin1String("org.freedesktop.portal.Inhibit") &&
                   message.member() == QLatin1String("Inhibit")) {
            reply = message.createReply(QVariantList{QVariant::fromValue(QDBusObjectPath(kPortalRequest))});
        } else if (message.member() == QLatin1String("Inhibit")) {
            reply = message.createReply(QVariantList{QVariant(42u)});
        } else {
            reply = message.createReply();
        }
        connection.send(reply);
        return true;
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void Reset(QStringList refused = {}) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        refused_ = std::move(refused);
    }

private:
    std::mutex mutex_;
    std::vector<Call> calls_;
    QStringList refused_;
};

// The bus daemon and the fake services, one for the whole test program. Qt keeps the
// process's session and system bus connections once they are made and never connects
// them again, so a daemon started anew for a later suite could never be reached: every
// suite uses this one. EndPrivateBus, run by the program's Qt environment at its end,
// stops it.
struct PrivateBusProcess {
    bool tried = false;
    QProcess* daemon = nullptr;
    QThread* thread = nullptr;
    FakeService* fake = nullptr;
    QString address;  // empty: no daemon could be started
};

inline PrivateBusProcess& BusProcess() {
    static PrivateBusProcess bus;
    return bus;
}

inline void StartPrivateBus() {
    PrivateBusProcess& bus = BusProcess();
    if (bus.tried) return;
    bus.tried = true;
    bus.daemon = new QProcess;
    // The daemon ends with the test program whichever way that ends (a crash, a timeout's
    // kill), not only through EndPrivateBus.
    const pid_t program = ::getpid();
    bus.daemon->setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program) ::_exit(1);  // the program ended before the line above
    });
    bus.daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.daemon->waitForStarted(5000) || !bus.daemon->waitForReadyRead(5000)) return;
    bus.address = QString::fromLocal8Bit(bus.daemon->readLine()).trimmed();
    bus.thread = new QThread;
    bus.thread->start();
    bus.fake = new FakeService;
    bus.fake->moveToThread(bus.thread);
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-services"));
    service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), bus.fake);
    service.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), bus.fake);
    service.registerService(QStringLiteral("org.freedesktop.login1"));
    service.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    // The portal and the request object it hands out.
    service.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), bus.fake);
    service.registerVirtualObject(kPortalRequest, bus.fake);
    service.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

inline void EndPrivateBus() {
    PrivateBusProcess& bus = BusProcess();
    if (!bus.tried) return;
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-services"));
    if (bus.thread != nullptr) {
        bus.thread->quit();
        bus.thread->wait();
    }
    delete bus.fake;
    delete bus.thread;
    if (bus.daemon != nullptr) {
        bus.daemon->kill();
        bus.daemon->waitForFinished(5000);
    }
    delete bus.daemon;
    bus = PrivateBusProcess{};
}

// A suite on the private bus. The bus variables point at it while the suite runs and are
// put back as they were after it; every test starts with the fake services present,
// accepting every call and with no calls recorded, and leaves them so.
class PrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StartPrivateBus();
        saved_ = {Saved("DBUS_SYSTEM_BUS_ADDRESS"), Saved("DBUS_SESSION_BUS_ADDRESS")};
        fake_ = BusProcess().fake;
        address_ = BusProcess().address;
        if (address_.isEmpty()) return;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
    }
    static void TearDownTestSuite() {
        Restore("DBUS_SYSTEM_BUS_ADDRESS", saved_[0]);
        Restore("DBUS_SESSION_BUS_ADDRESS", saved_[1]);
        fake_ = nullptr;
    }
    void SetUp() override {
        if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        fake_->Reset();
    }
    void TearDown() override {
        if (address_.isEmpty()) return;
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver",
                                 "org.freedesktop.portal.Desktop"}) {
            SetServicePresent(QLatin1String(name), true);
        }
        fake_->Reset();
    }
    static void SetServicePresent(const QString& name, bool present) {
        QDBusConnection service(QStringLiteral("fake-services"));
        if (present) {
            service.registerService(name);
        } else {
            service.unregisterService(name);
        }
    }

    static inline FakeService* fake_ = nullptr;
    static inline QString address_;

private:
    static std::optional<QByteArray> Saved(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
        return qgetenv(name);
    }
    static void Restore(const char* name, const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    static inline std::array<std::optional<QByteArray>, 2> saved_;
};

}  // namespace pelm::test

#endif  // PELM_HAVE_QTDBUS
