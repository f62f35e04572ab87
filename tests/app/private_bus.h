#pragma once
// A private D-Bus daemon for one test suite, with fake logind, screen-saver and desktop
// portal services that record every call: nothing here can switch the machine off or
// touch the desktop.
#include <QtGlobal>

#ifdef PELM_HAVE_QTDBUS

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <gtest/gtest.h>

#include <mutex>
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
        // The portal and the request object it hands out.
        service.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), fake_);
        service.registerVirtualObject(kPortalRequest, fake_);
        service.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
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
    void TearDown() override {
        if (address_.isEmpty()) return;
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver",
                                 "org.freedesktop.portal.Desktop"}) {
            SetServicePresent(QLatin1String(name), true);
        }
    }
    static void SetServicePresent(const QString& name, bool present) {
        QDBusConnection service(QStringLiteral("fake-services"));
        if (present) {
            service.registerService(name);
        } else {
            service.unregisterService(name);
        }
    }

    static inline QProcess* daemon_ = nullptr;
    static inline QThread* thread_ = nullptr;
    static inline FakeService* fake_ = nullptr;
    static inline QString address_;
};

}  // namespace pelm::test

#endif  // PELM_HAVE_QTDBUS
