#include "app/untScreenSaver.h"

#ifdef PELM_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include "core/qdUtils.h"

namespace pelm {

namespace {
#ifdef PELM_HAVE_QTDBUS
QDBusMessage ScreenSaverCall(const QString& method, const QVariantList& arguments) {
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    QDBusMessage request =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ScreenSaver"), service, method);
    request.setArguments(arguments);
    return QDBusConnection::sessionBus().call(request);
}
#endif
}  // namespace

ScreenSaverInhibit::~ScreenSaverInhibit() { Release(); }

bool ScreenSaverInhibit::Acquire(const QString& application, const QString& reason) {
    Release();
#ifdef PELM_HAVE_QTDBUS
    // Without an address the bus library may try to start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected()) {
        DebugLog("Screen saver not blocked: no session bus");
        return false;
    }
    const QDBusMessage reply = ScreenSaverCall(QStringLiteral("Inhibit"), {application, reason});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        DebugLog("Screen saver not blocked: " + reply.errorMessage().toStdString());
        return false;
    }
    cookie_ = reply.arguments().constFirst().toUInt();
    active_ = true;
    return true;
#else
    (void)application;
    (void)reason;
    DebugLog("Screen saver not blocked: built without D-Bus");
    return false;
#endif
}

void ScreenSaverInhibit::Release() {
    if (!active_) return;
    active_ = false;
#ifdef PELM_HAVE_QTDBUS
    // The service also drops the inhibit when this program's bus connection ends.
    ScreenSaverCall(QStringLiteral("UnInhibit"), {cookie_});
#endif
}

}  // namespace pelm
