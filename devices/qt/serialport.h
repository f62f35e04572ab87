#pragma once
// The serial transport of the device interfaces over QSerialPort, on the thread that
// owns the interface. QSerialPort hands out whatever the driver delivered (single
// bytes on a pseudo-terminal); the receive paths expect fixed-size clusters, as a
// Windows serial driver delivers them, so this adapter rebuilds them.
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devices/untInterface.h"

namespace pelm {

class QtSerialPort : public QObject, public ISerialPort {
    Q_OBJECT

public:
    // Clusters are held back beyond this count: the oldest are dropped, so a reader
    // that stopped reading cannot make the queue grow without bound.
    static constexpr std::size_t MaxQueuedClusters = 16384;

    explicit QtSerialPort(QObject* parent = nullptr);
    ~QtSerialPort() override;

    SerialSettings& settings() override { return settings_; }
    bool open() override;
    void close() override;
    bool isActive() const override;
    void clearRx() override;
    void clearTx() override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    std::size_t pendingClusters() const override { return queue_.size(); }
    bool readCluster(Bytes& out) override;
    bool peekCluster(Bytes& out) const override;
    bool write(const Bytes& data) override;

    // Quiet time after which a partial cluster is handed out; 0 chooses four character
    // times at the current baud rate (at least 2 ms).
    void setIdleGapMs(int milliseconds) { idleGapMs_ = milliseconds; }
    int idleGapMs() const;
    std::size_t droppedClusters() const { return dropped_; }

private:
    void onReadyRead();
    void onIdle();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onBytesWritten(qint64 bytes);
    void enqueue(Bytes cluster);
    void notify(std::size_t count);
    PortError makeError(QSerialPort::SerialPortError error, PortPlace place) const;

    QSerialPort port_;
    QTimer idle_;
    SerialSettings settings_;
    std::deque<Bytes> queue_;
    Bytes partial_;
    int idleGapMs_ = 0;
    std::size_t dropped_ = 0;
    bool quiet_ = false;   // errors are expected (open, modem lines) and handled there
};

// The error report for a QSerialPort error, with the Windows code and text the
// interface's messages were made with; a refused open says how to get access.
PortError MakePortError(QSerialPort::SerialPortError error, PortPlace place, const std::string& text);

// Lists the system's serial ports (by name, as QSerialPortInfo gives them) plus any
// paths added here; pseudo-terminals are never in the system list, so tests add them.
class QtPortEnumerator : public IPortEnumerator {
public:
    std::vector<std::string> availablePorts() override;
    void addPort(const std::string& path) { extra_.push_back(path); }
    void clearAddedPorts() { extra_.clear(); }

private:
    std::vector<std::string> extra_;
};

// The seams of an interface that talks to a real port: the adapter above, one reused
// Qt timer and the system clock. The enumerator is shared, so several interfaces (and the
// tests) can use one.
InterfaceEnv MakeQtInterfaceEnv(std::shared_ptr<IPortEnumerator> enumerator = nullptr);

}  // namespace pelm
