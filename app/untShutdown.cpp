/*
 * Switches the computer off after a rowing session when ShutdownAfterRowing is set.
 * ShutdownIfRequested builds the wall message and passes it, with a 10-second delay, to
 * PowerOffService(). That service is the installed IPowerOff, or else one SystemPowerOff made on
 * first use. SystemPowerOff asks logind first and runs its Fallback only when LogindPowerOff
 * reports Unreachable.
 */
#include "app/untShutdown.h"

#include <QDateTime>
#include <QProcess>
#include <QStringList>

#ifdef PELM_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

#include "core/qdUtils.h"
#include "core/qdVersion.h"

namespace pelm {

bool ShutdownAfterRowing = false;

namespace {

SystemPowerOff& DefaultPowerOff() {
    static SystemPowerOff service;
    return service;
}

// Not owned; while it is nullptr, PowerOffService() returns the default SystemPowerOff.
IPowerOff* installed = nullptr;

// Only Unreachable lets PowerOff go on to the fallback; Refused ends it with false.
enum class LogindResult { Done, Refused, Unreachable };

#ifdef PELM_HAVE_QTDBUS
LogindResult LogindPowerOff(const QString& message, int delaySeconds) {
    const QString service = QStringLiteral("org.freedesktop.login1");
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(service)) {
        DebugLog("Power-off: logind not reachable");
        return LogindResult::Unreachable;
    }
    auto call = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage request = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"), method);
        request.setArguments(arguments);
        return bus.call(request);
    };
    // The wall message is a courtesy; a refusal there does not stop the power-off.
    const QDBusMessage wall = call(QStringLiteral("SetWallMessage"), {message, true});
    if (wall.type() == QDBusMessage::ErrorMessage) {
        DebugLog("Power-off: wall message refused: " + wall.errorMessage().toStdString());
    }
    // This is milliseconds since the epoch plus the delay, times 1000, which gives microseconds:
    // at 1,700,000,000,000 ms with a 10-second delay, when is 1,700,000,010,000,000. The delay is
    // widened to 64 bits before it is multiplied.
    const qulonglong when =
        static_cast<qulonglong>(QDateTime::currentMSecsSinceEpoch() + qint64{delaySeconds} * 1000) * 1000u;
    const QDBusMessage reply = call(QStringLiteral("ScheduleShutdown"), {QStringLiteral("poweroff"), when});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        DebugLog("Power-off refused: " + reply.errorMessage().toStdString());
        return LogindResult::Refused;
    }
    return LogindResult::Done;
}
#else
// Without QtDBus logind is never tried, so Fallback is the only way to switch off.
LogindResult LogindPowerOff(const QString&, int) { return LogindResult::Unreachable; }
#endif

}  // namespace

SystemPowerOff::SystemPowerOff() {
    Fallback = [] {
        const bool started = QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
        if (!started) DebugLog("Power-off: systemctl could not be started");
        return started;
    };
}

bool SystemPowerOff::PowerOff(const std::string& message, int delaySeconds) {
    switch (LogindPowerOff(QString::fromStdString(message), delaySeconds)) {
    case LogindResult::Done:
        return true;
    case LogindResult::Refused:
        return false;
    case LogindResult::Unreachable:
        break;
    }
    // An empty Fallback counts as a failure.
    return Fallback ? Fallback() : false;
}

IPowerOff& PowerOffService() { return installed != nullptr ? *installed : DefaultPowerOff(); }

void SetPowerOffService(IPowerOff* service) { installed = service; }

std::string ShutdownMessage() {
    return "Done rowing. Shutdown initiated by " + GetFileDescription() + ".";
}

bool ShutdownIfRequested() {
    // When the flag is unset, no service is called and the result is false.
    if (!ShutdownAfterRowing) return false;
    return PowerOffService().PowerOff(ShutdownMessage(), 10);
}

}  // namespace pelm
