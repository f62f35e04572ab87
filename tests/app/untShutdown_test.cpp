// The power-off after rowing and the screen-saver inhibit against fake logind and
// screen-saver services on a private bus: nothing here can switch the machine off.
#include <QtGlobal>

#ifdef PELM_HAVE_QTDBUS

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/untScreenSaver.h"
#include "app/untShutdown.h"

namespace pelm {
namespace {

struct Call {
    QString member;
    QVariantList arguments;
};

// Answers every method; methods named in refused get an access-denied error.
class FakeService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({message.member(), message.arguments()});
        QDBusMessage reply;
        if (refused_.contains(message.member())) {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                             QStringLiteral("not allowed"));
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

class PrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        daemon_ = new QProcess;
        daemon_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_->waitForStarted(5000) || !daemon_->waitForReadyRead(5000)) return;
        address_ = QString::fromLocal8Bit(daemon_->readLine()).trimmed();
        // Both of this process's buses are the private one from now on.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
        thread_ = new QThread;
        thread_->start();
        fake_ = new FakeService;
        fake_->moveToThread(thread_);
        QDBusConnection service = QDBusConnection::connectToBus(address_, QStringLiteral("fake-services"));
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), fake_);
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), fake_);
        service.registerService(QStringLiteral("org.freedesktop.login1"));
        service.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    static void TearDownTestSuite() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-services"));
        if (thread_ != nullptr) {
            thread_->quit();
            thread_->wait();
        }
        delete fake_;
        delete thread_;
        if (daemon_ != nullptr) {
            daemon_->kill();
            daemon_->waitForFinished(5000);
        }
        delete daemon_;
        fake_ = nullptr;
        thread_ = nullptr;
        daemon_ = nullptr;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void SetUp() override {
        if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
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

    static QProcess* daemon_;
    static QThread* thread_;
    static FakeService* fake_;
    static QString address_;
};

QProcess* PrivateBus::daemon_ = nullptr;
QThread* PrivateBus::thread_ = nullptr;
FakeService* PrivateBus::fake_ = nullptr;
QString PrivateBus::address_;

TEST_F(PrivateBus, PowerOffSchedulesLogindTenSecondsAheadWithTheWallMessage) {
    SystemPowerOff powerOff;
    int fallbacks = 0;
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    const qulonglong before = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    EXPECT_TRUE(powerOff.PowerOff(ShutdownMessage(), 10));
    const qulonglong after = static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    EXPECT_EQ(fallbacks, 0);
    const std::vector<Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, QStringLiteral("SetWallMessage"));
    EXPECT_EQ(calls[0].arguments, (QVariantList{QString::fromStdString(ShutdownMessage()), true}));
    EXPECT_EQ(calls[1].member, QStringLiteral("ScheduleShutdown"));
    ASSERT_EQ(calls[1].arguments.size(), 2);
    EXPECT_EQ(calls[1].arguments[0].toString(), QStringLiteral("poweroff"));
    const qulonglong when = calls[1].arguments[1].toULongLong();
    EXPECT_GE(when, before + 10'000'000u);
    EXPECT_LE(when, after + 10'000'000u);
}

TEST_F(PrivateBus, ALogindRefusalIsAnAnswerNotAReasonToTryAnotherWay) {
    fake_->Reset({QStringLiteral("ScheduleShutdown")});
    SystemPowerOff powerOff;
    int fallbacks = 0;
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    EXPECT_FALSE(powerOff.PowerOff(ShutdownMessage(), 10));
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(PrivateBus, WithoutLogindTheFallbackIsUsed) {
    SetServicePresent(QStringLiteral("org.freedesktop.login1"), false);
    SystemPowerOff powerOff;
    int fallbacks = 0;
    powerOff.Fallback = [&] { return ++fallbacks > 0; };
    EXPECT_TRUE(powerOff.PowerOff(ShutdownMessage(), 10));
    SetServicePresent(QStringLiteral("org.freedesktop.login1"), true);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_TRUE(fake_->Calls().empty());
}

TEST_F(PrivateBus, TheScreenSaverIsInhibitedForTheRunAndReleasedAtTheEnd) {
    {
        ScreenSaverInhibit inhibit;
        ASSERT_TRUE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")));
        EXPECT_TRUE(inhibit.Active());
    }
    const std::vector<Call> calls = fake_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, QStringLiteral("Inhibit"));
    EXPECT_EQ(calls[0].arguments, (QVariantList{QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")}));
    EXPECT_EQ(calls[1].member, QStringLiteral("UnInhibit"));
    EXPECT_EQ(calls[1].arguments, (QVariantList{QVariant(42u)}));
}

TEST_F(PrivateBus, WithoutAScreenSaverServiceTheInhibitIsSkipped) {
    SetServicePresent(QStringLiteral("org.freedesktop.ScreenSaver"), false);
    ScreenSaverInhibit inhibit;
    EXPECT_FALSE(inhibit.Acquire(QStringLiteral("PELM"), QStringLiteral("Showing a rowing session")));
    EXPECT_FALSE(inhibit.Active());
    SetServicePresent(QStringLiteral("org.freedesktop.ScreenSaver"), true);
}

}  // namespace
}  // namespace pelm

#endif  // PELM_HAVE_QTDBUS
