/*
 * Drives a QSerialPort for the device interfaces. open applies the stored settings, then readyRead
 * cuts incoming bytes into clusters of the configured size, and a one-shot idle timer flushes a
 * shorter partial cluster after a gap of silence. Clusters wait in a bounded queue and each one
 * raises one onRxCluster call, which reads it back with readCluster. Port errors become PortError
 * values with a code and system text; quiet_ silences the error signal while open or a modem-line
 * change reports its own outcome. MakeQtInterfaceEnv bundles this port with a Qt timer, the system
 * clock and an enumerator.
 */
#include "devices/qt/serialport.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSerialPortInfo>

#include <algorithm>
#include <array>

#include "core/qdUtils.h"
#include "devices/qt/qttimer.h"

namespace pelm {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "pelm.device")

// QSerialPort's error kinds with the Windows error codes and texts the interface's
// messages were made with; 5 (access denied) makes the interface add its cable hint.
struct ErrorCode {
    QSerialPort::SerialPortError error;
    int code;
    const char* text;
};
// Searched in order by MakePortError; a kind not listed keeps code 31 and its text.
constexpr std::array<ErrorCode, 10> ErrorCodes = {{
    {QSerialPort::DeviceNotFoundError, 2, "The system cannot find the file specified."},
    {QSerialPort::PermissionError, 5, "Access is denied."},
    {QSerialPort::OpenError, 5, "Access is denied."},
    {QSerialPort::NotOpenError, 6, "The handle is invalid."},
    {QSerialPort::WriteError, 29, "The system cannot write to the specified device."},
    {QSerialPort::ReadError, 30, "The system cannot read from the specified device."},
    {QSerialPort::ResourceError, 1167, "The device is not connected."},
    {QSerialPort::UnsupportedOperationError, 50, "The request is not supported."},
    {QSerialPort::TimeoutError, 1460, "This operation returned because the timeout period expired."},
    {QSerialPort::UnknownError, 31, "A device attached to the system is not functioning."},
}};

// Any count other than 5, 6 or 7 gives 8 data bits.
QSerialPort::DataBits ToDataBits(int bits) {
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

// Code 1 is one and a half stop bits, 2 is two; anything else is one.
QSerialPort::StopBits ToStopBits(int code) {
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

// 1 odd, 2 even, 3 mark, 4 space; any other code is no parity.
QSerialPort::Parity ToParity(int code) {
    switch (code) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &QtSerialPort::onIdle);
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::onErrorOccurred);
    connect(&port_, &QSerialPort::bytesWritten, this, &QtSerialPort::onBytesWritten);
}

// Handlers are cleared and the port's signals cut first, so closing cannot call back into a
// handler of an object being destroyed.
QtSerialPort::~QtSerialPort() {
    onRxCluster = nullptr;
    onError = nullptr;
    onPortEvent = nullptr;
    port_.disconnect(this);
    if (port_.isOpen()) port_.close();
}

// At 9600 baud: (40000 + 9599) / 9600 = 5 ms. At 115200 the result is 1, raised to the 2 ms floor.
// A positive idleGapMs_ overrides both.
int QtSerialPort::idleGapMs() const {
    if (idleGapMs_ > 0) return idleGapMs_;
    const int baud = std::max(settings_.baudRate, 1);
    // Ten bits per character; four characters of silence end a partial cluster.
    return std::max(2, (4 * 10 * 1000 + baud - 1) / baud);
}

bool QtSerialPort::open() {
    // An open port is left as it is: settings are not reapplied and queued clusters stay.
    if (port_.isOpen()) return true;
    queue_.clear();
    partial_.clear();
    port_.setPortName(QString::fromStdString(settings_.portName));
    port_.setBaudRate(settings_.baudRate);
    port_.setDataBits(ToDataBits(settings_.dataBits));
    port_.setStopBits(ToStopBits(settings_.stopBits));
    port_.setParity(ToParity(settings_.parity));
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // The failure is reported once below, with the Open place, instead of also through
    // onErrorOccurred.
    quiet_ = true;
    const bool opened = port_.open(QIODevice::ReadWrite);
    quiet_ = false;
    if (!opened) {
        const PortError error = makeError(port_.error(), PortPlace::Open);
        port_.clearError();
        if (onError) onError(error);
        return false;
    }
    return true;
}

void QtSerialPort::close() {
    idle_.stop();
    if (port_.isOpen()) port_.close();
    queue_.clear();
    partial_.clear();
}

bool QtSerialPort::isActive() const { return port_.isOpen(); }

void QtSerialPort::clearRx() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
        // Also drains whatever the port object still holds, so no stale byte reaches the next
        // cluster.
        port_.readAll();
    }
    idle_.stop();
    queue_.clear();
    partial_.clear();
}

void QtSerialPort::clearTx() {
    if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

void QtSerialPort::setRts(bool on) {
    if (!port_.isOpen()) return;
    // Pseudo-terminals and some USB adapters have no modem lines: a warning, not an error.
    quiet_ = true;
    if (!port_.setRequestToSend(on)) {
        qCWarning(lcDevice) << "RTS not set on" << port_.portName() << ":" << port_.errorString();
        port_.clearError();
    }
    quiet_ = false;
}

void QtSerialPort::setDtr(bool on) {
    if (!port_.isOpen()) return;
    quiet_ = true;
    if (!port_.setDataTerminalReady(on)) {
        qCWarning(lcDevice) << "DTR not set on" << port_.portName() << ":" << port_.errorString();
        port_.clearError();
    }
    quiet_ = false;
}

bool QtSerialPort::readCluster(Bytes& out) {
    if (queue_.empty()) return false;
    // Moves the front cluster out; peekCluster copies it and leaves it queued.
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool QtSerialPort::peekCluster(Bytes& out) const {
    if (queue_.empty()) return false;
    out = queue_.front();
    return true;
}

bool QtSerialPort::write(const Bytes& data) {
    if (!port_.isOpen()) return false;
    const qint64 n = port_.write(reinterpret_cast<const char*>(data.data()),
                                 static_cast<qint64>(data.size()));
    // True only when every byte was accepted; they go out later, which onBytesWritten reports.
    return n == static_cast<qint64>(data.size());
}

void QtSerialPort::onReadyRead() {
    const QByteArray chunk = port_.readAll();
    if (chunk.isEmpty()) return;
    // The event carries the raw chunk, before it is cut into clusters.
    if (onPortEvent) onPortEvent("RxChar", Bytes(chunk.begin(), chunk.end()));

    // A cluster size of 0 counts as 1. With size 4, an empty partial and 10 bytes arriving, two
    // clusters are queued and 2 bytes wait for the idle timer.
    const std::size_t size = std::max<std::size_t>(settings_.clusterSize, 1);
    std::size_t ready = 0;
    for (char c : chunk) {
        partial_.push_back(static_cast<std::uint8_t>(c));
        if (partial_.size() == size) {
            enqueue(std::move(partial_));
            partial_.clear();
            ++ready;
        }
    }
    if (partial_.empty()) {
        idle_.stop();
    } else {
        // Restarted on every chunk, so the gap counts from the last byte received.
        idle_.start(idleGapMs());
    }
    notify(ready);
}

void QtSerialPort::onIdle() {
    if (partial_.empty()) return;
    // The partial cluster goes out shorter than clusterSize, as one cluster with one notification.
    enqueue(std::move(partial_));
    partial_.clear();
    notify(1);
}

void QtSerialPort::enqueue(Bytes cluster) {
    // When full, the oldest cluster is dropped; only the first drop counted by dropped_ is logged.
    if (queue_.size() >= MaxQueuedClusters) {
        queue_.pop_front();
        if (dropped_++ == 0) qCWarning(lcDevice) << "receive queue full on" << port_.portName();
    }
    queue_.push_back(std::move(cluster));
}

void QtSerialPort::notify(std::size_t count) {
    // One notification per cluster, as the receive paths expect. A handler may close
    // the port, or (through a nested event loop) delete it: stop at once then.
    QPointer<QtSerialPort> self(this);
    for (std::size_t i = 0; i < count; ++i) {
        // Checked before each call: a handler may have closed the port or cleared the handler.
        if (!onRxCluster || !port_.isOpen()) return;
        try {
            onRxCluster();
        } catch (const std::exception& e) {
            DebugLog(std::string("RxCluster handler : ") + e.what());
        } catch (...) {
            DebugLog("RxCluster handler : unknown error");
        }
        if (!self) return;
    }
}

void QtSerialPort::onErrorOccurred(QSerialPort::SerialPortError error) {
    // clearError emits NoError, and errors during open or RTS/DTR changes are handled where they
    // occur.
    if (error == QSerialPort::NoError || quiet_) return;
    // Time-outs belong to the blocking calls, which are not used here.
    if (error == QSerialPort::TimeoutError) return;
    PortPlace place = PortPlace::Other;
    // Read and resource errors count as read failures, write errors as write failures, all others
    // as Other.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) place = PortPlace::Read;
    if (error == QSerialPort::WriteError) place = PortPlace::Write;
    const PortError report = makeError(error, place);
    // Cleared before the handlers run, so the same error is not seen again.
    port_.clearError();
    if (onPortEvent) onPortEvent("LineErrorEvent", {});
    if (!onError) return;
    try {
        onError(report);
    } catch (const std::exception& e) {
        DebugLog(std::string("Port error handler : ") + e.what());
    } catch (...) {
        DebugLog("Port error handler : unknown error");
    }
}

void QtSerialPort::onBytesWritten(qint64) {
    if (!onPortEvent) return;
    onPortEvent("WriteDone", {});
    if (port_.bytesToWrite() == 0) onPortEvent("TxQueueEmptyEvent", {});
}

PortError QtSerialPort::makeError(QSerialPort::SerialPortError error, PortPlace place) const {
    return MakePortError(error, place, port_.errorString().toStdString());
}

PortError MakePortError(QSerialPort::SerialPortError error, PortPlace place, const std::string& text) {
    PortError result;
    result.place = place;
    result.message = text;
    // Defaults used when the error kind is missing from ErrorCodes.
    result.code = 31;
    result.systemMessage = "A device attached to the system is not functioning.";
    for (const auto& entry : ErrorCodes) {
        if (entry.error == error) {
            result.code = entry.code;
            result.systemMessage = entry.text;
            break;
        }
    }
    // Serial devices belong to the group "dialout"; a user outside it is refused.
    if (error == QSerialPort::PermissionError && place == PortPlace::Open) {
        result.message += " - the user may need to be in the 'dialout' group";
    }
    return result;
}

std::vector<std::string> QtPortEnumerator::availablePorts() {
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back(info.portName().toStdString());
    }
    // Extra names follow the system's ports; duplicates are kept.
    ports.insert(ports.end(), extra_.begin(), extra_.end());
    return ports;
}

InterfaceEnv MakeQtInterfaceEnv(std::shared_ptr<IPortEnumerator> enumerator) {
    InterfaceEnv env;
    env.port = std::make_unique<QtSerialPort>();
    env.timer = std::make_unique<QtTimer>();
    env.clock = std::make_shared<SystemClock>();
    // Without an enumerator given, the Qt one listing the system's serial ports is used.
    env.enumerator = enumerator ? std::move(enumerator) : std::make_shared<QtPortEnumerator>();
    return env;
}

}  // namespace pelm
