/*
 * Provides the ways of keeping the screen saver off and the holder that tries them.
 * StandardScreenSaverWays lists the two D-Bus ways when the build has QtDBus, then an X11 way when
 * MakeX11ScreenSaverWay gives one. ScreenSaverInhibit owns that list. Its Acquire first releases
 * any current hold, then asks each way in turn and keeps the first that succeeds as holder_.
 * Release goes only through holder_ and the destructor calls it, so a way's Release runs only
 * after its own Acquire succeeded.
 */
#include "app/untScreenSaver.h"

#ifdef PELM_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>
#endif

#include "app/untScreenSaverX11.h"
#include "core/qdUtils.h"

namespace pelm {

namespace {

#ifdef PELM_HAVE_QTDBUS
// Without an address the bus library may try to start a bus of its own.
bool HaveSessionBus() {
    // The address variable is checked first, so sessionBus() is not touched when no bus address is
    // set.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
    QDBusMessage request = QDBusMessage::createMethodCall(service, path, interface, method);
    request.setArguments(arguments);
    // The call waits for the reply, so Acquire blocks until the service answers or the call times
    // out.
    return QDBusConnection::sessionBus().call(request);
}

void LogRefusal(const QString& way, const QDBusMessage& reply) {
    DebugLog(QStringLiteral("Screen saver not blocked by %1: %2").arg(way, reply.errorMessage()).toStdString());
}

// org.freedesktop.ScreenSaver: a cookie for the hold, given back with UnInhibit.
class ScreenSaverService : public IScreenSaverWay {
public:
    QString Name() const override { return QStringLiteral("org.freedesktop.ScreenSaver"); }
    bool Acquire(const QString& application, const QString& reason) override {
        if (!HaveSessionBus()) return false;
        const QDBusMessage reply = Call(Name(), QStringLiteral("/org/freedesktop/ScreenSaver"), Name(),
                                        QStringLiteral("Inhibit"), {application, reason});
        // An error reply, or a reply not carrying exactly one cookie, counts as a refusal and is
        // logged.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            LogRefusal(Name(), reply);
            return false;
        }
        // The cookie is kept for UnInhibit; a second Acquire on the same way overwrites it.
        cookie_ = reply.arguments().constFirst().toUInt();
        return true;
    }
    // The service also drops the hold when this program's bus connection ends.
    void Release() override {
        // The reply is not checked: once the hold is given back there is no further step.
        Call(Name(), QStringLiteral("/org/freedesktop/ScreenSaver"), Name(), QStringLiteral("UnInhibit"), {cookie_});
    }

private:
    unsigned cookie_ = 0;
};

// org.freedesktop.portal.Inhibit with the idle flag: a request object for the hold,
// closed to give it back.
class PortalInhibit : public IScreenSaverWay {
public:
    // The flags value sent with Inhibit.
    static constexpr unsigned kIdle = 8;
    QString Name() const override { return QStringLiteral("org.freedesktop.portal.Inhibit"); }
    // application is unused; the portal call takes an empty first string, the flags and an options
    // map carrying the reason.
    bool Acquire(const QString& /*application*/, const QString& reason) override {
        if (!HaveSessionBus()) return false;
        const QVariantMap options{{QStringLiteral("reason"), reason}};
        const QDBusMessage reply = Call(kService, QStringLiteral("/org/freedesktop/portal/desktop"), Name(),
                                        QStringLiteral("Inhibit"), {QString(), kIdle, options});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            LogRefusal(Name(), reply);
            return false;
        }
        handle_ = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        // A reply with an empty path counts as a failure, since Release would have no request
        // object to close.
        return !handle_.isEmpty();
    }
    void Release() override {
        // Closing the request object named by handle_ ends the hold.
        Call(kService, handle_, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"), {});
    }

private:
    // Calls go to this service, while Name() gives the interface they use.
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    QString handle_;
};
#endif

}  // namespace

std::vector<std::unique_ptr<IScreenSaverWay>> StandardScreenSaverWays() {
    std::vector<std::unique_ptr<IScreenSaverWay>> ways;
#ifdef PELM_HAVE_QTDBUS
    ways.push_back(std::make_unique<ScreenSaverService>());
    ways.push_back(std::make_unique<PortalInhibit>());
#endif
    // The X11 way is added last, and only when the factory returns one.
    if (auto x11 = MakeX11ScreenSaverWay()) ways.push_back(std::move(x11));
    return ways;
}

ScreenSaverInhibit::ScreenSaverInhibit() : ScreenSaverInhibit(StandardScreenSaverWays()) {}

ScreenSaverInhibit::ScreenSaverInhibit(std::vector<std::unique_ptr<IScreenSaverWay>> ways)
    : ways_(std::move(ways)) {}

// Destruction gives back any hold still taken.
ScreenSaverInhibit::~ScreenSaverInhibit() { Release(); }

bool ScreenSaverInhibit::Acquire(const QString& application, const QString& reason) {
    // Releasing first means a second Acquire never leaves an earlier way still holding.
    Release();
    for (const std::unique_ptr<IScreenSaverWay>& way : ways_) {
        // Stops at the first success; the later ways are not asked.
        if (way->Acquire(application, reason)) {
            holder_ = way.get();
            DebugLog("Screen saver blocked by " + holder_->Name().toStdString());
            return true;
        }
    }
    // holder_ stays null, so Active() is false and Way() is empty.
    DebugLog("Screen saver not blocked: no way of this desktop held it");
    return false;
}

void ScreenSaverInhibit::Release() {
    if (holder_ == nullptr) return;
    // holder_ is cleared before the way's Release runs, so Active() is already false during it and
    // a repeated Release does nothing.
    IScreenSaverWay* holder = holder_;
    holder_ = nullptr;
    holder->Release();
}

}  // namespace pelm
