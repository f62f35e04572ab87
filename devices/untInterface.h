#pragma once
// The base of every device interface: the device state machine, its events, the open,
// close, pause and continue skeleton, the one-shot error report and the serial wiring.
// Plain C++: the port, the timer, the clock and the port list come in through the
// seams below, so the whole machine runs in tests with fakes and no event loop.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// ---- Seams ----

// Line settings of a serial port; the defaults are those every interface starts with.
struct SerialSettings {
    std::string portName = "COM1";
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 0;              // 0 one, 1 one and a half, 2 two
    int parity = 0;                // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::size_t clusterSize = 4;   // bytes handed out together, see ISerialPort
};

// Where in the port's work an error happened (the "Place" of the error text).
enum class PortPlace : int { Open = 1, Close = 2, Read = 3, Write = 4, Lines = 5, Other = 6 };

struct PortError {
    PortPlace place = PortPlace::Other;
    int code = 0;                  // 5 means the port is in use or access was denied
    std::string message;           // what the port says
    std::string systemMessage;     // the system's text for the code
};

// A serial port that hands received bytes out in clusters: a cluster of clusterSize
// bytes as soon as it is complete, a shorter rest only after the line went quiet.
// The callbacks run on the thread that owns the interface.
class ISerialPort {
public:
    using Bytes = std::vector<std::uint8_t>;
    virtual ~ISerialPort() = default;

    virtual SerialSettings& settings() = 0;
    // Opens with the current settings; a failure is reported through onError first.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isActive() const = 0;
    virtual void clearRx() = 0;    // queued clusters and the partial one
    virtual void clearTx() = 0;
    // Modem lines; a port that cannot set them logs it and carries on.
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    virtual std::size_t pendingClusters() const = 0;
    virtual bool readCluster(Bytes& out) = 0;        // removes the oldest; false when none
    virtual bool peekCluster(Bytes& out) const = 0;  // copies the oldest, keeps it queued
    virtual bool write(const Bytes& data) = 0;

    // Called once for every cluster that became ready.
    std::function<void()> onRxCluster;
    std::function<void(const PortError&)> onError;
    // Line and queue events, for the debug dump only ("CTSEvent", "RxChar", ...).
    std::function<void(const char* name, const Bytes& data)> onPortEvent;
};

// A single reusable timer. Implementations call a copy of the handler, so a handler
// may replace or clear the timer's handler while it runs.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void setHandler(std::function<void()> handler) = 0;
    virtual void setInterval(unsigned milliseconds) = 0;
    virtual void setEnabled(bool enabled) = 0;   // repeats at the interval while enabled
    virtual bool isEnabled() const = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::int64_t tickMs() const = 0;     // monotonic; for every time comparison
    virtual double timeOfDay() const = 0;        // fraction of the local day, for display
};

class IPortEnumerator {
public:
    virtual ~IPortEnumerator() = default;
    virtual std::vector<std::string> availablePorts() = 0;
};

// What an interface is built over. Missing parts get inert stand-ins: a port that
// never opens, a timer that never fires, the steady system clock, an empty port list.
struct InterfaceEnv {
    std::unique_ptr<ISerialPort> port;
    std::unique_ptr<ITimer> timer;
    std::shared_ptr<IClock> clock;
    std::shared_ptr<IPortEnumerator> enumerator;
};

// The steady clock and the local time of day.
class SystemClock : public IClock {
public:
    std::int64_t tickMs() const override;
    double timeOfDay() const override;
};

// ---- The interface ----

class TInterface;

// Closes the interface (the subclass's own Close runs) before deleting it. Handlers may
// close an interface but never delete it: the owner defers that (deleteLater, a flag).
struct InterfaceDeleter {
    void operator()(TInterface* p) const noexcept;
};
template <class T>
using InterfacePtr = std::unique_ptr<T, InterfaceDeleter>;

enum : std::uint8_t { SourceNone = 0, SourceSerial = 1, SourceDemo = 2 };

class TInterface {
public:
    using NotifyEvent = std::function<void(TInterface& sender)>;
    using StateChangeEvent = std::function<void(TInterface& sender, TPelmState oldState, TPelmState newState)>;
    using StrokeDataEvent = std::function<void(TInterface& sender, const TVtgStrokeData& data)>;
    using ForceCurveEvent = std::function<void(TInterface& sender, const TVtgForceCurve& data)>;
    using StartingWorkoutEvent = std::function<void(TInterface& sender, const TVtgIni& ini)>;
    using WorkoutFinishedEvent = std::function<void(TInterface& sender, const TVtgWorkout& workout)>;
    using ErrorEvent = std::function<void(TInterface& sender, const std::string& error)>;

    // Two-phase creation: the object is complete before the virtual second phase runs,
    // so the subclass's port list is the one built. Subclasses befriend TInterface.
    template <class T, class... Args>
    static InterfacePtr<T> Create(InterfaceEnv env, Args&&... args) {
        InterfacePtr<T> p(new T(std::move(env), std::forward<Args>(args)...));
        p->Init();
        return p;
    }

    TInterface(const TInterface&) = delete;
    TInterface& operator=(const TInterface&) = delete;
    virtual ~TInterface();

    // Closes the interface and the port; the deleter calls it before the destructor.
    virtual void Destroy();

    void Open(std::uint8_t source, const std::string& name);
    // Open that, for a serial source of the binary family, returns only after the
    // first valid frame or the no-data time-out.
    void OpenAndWait(std::uint8_t source, const std::string& name);
    void SetState(TPelmState newState);
    void ShowError(const std::string& message);
    std::string GetSourceName() const;
    void StartTimer(unsigned intervalMs, std::function<void()> handler);
    void StopTimer();
    bool TimerEnabled() const;
    void DebugLog(const std::string& name, const std::string& text) const;
    // One diagnostic line: to the program's debug log and to OnDebugLine when set.
    void DebugLine(const std::string& line) const;

    // Virtual operations in slot order.
    virtual void StartRawLog() = 0;
    virtual void WriteRawLog() = 0;
    virtual void StopRawLog() = 0;
    virtual bool IsConnected() const;
    virtual void ComPortOpen() = 0;
    virtual void ComPortClose();
    virtual void RefreshPortList();
    virtual void ComPortRxCluster();
    virtual void DemoOpen() = 0;
    virtual void DemoClose() = 0;
    virtual bool DemoRead() = 0;
    virtual void DemoProcess() = 0;
    virtual void DemoTimer() = 0;
    virtual void Close() = 0;
    virtual void Prepare() {}
    virtual void Pause() {}
    virtual void Continue() {}
    virtual void Reset() {}

    // Published properties.
    TPelmBoatType BoatType = dvb1x;
    double Weight = 0.0;           // kg
    int Cog = 0;                   // sprocket teeth
    TPelmProtocolSet ProtocolSet;
    TPelmProtocol Protocol = dvpUnknown;
    bool RTS = true;
    bool DTR = true;
    bool Debug = false;            // dump port events and clusters to the debug log
    std::string DeviceText;

    // The records the events pass; a handler copies what it keeps.
    TVtgIni Ini{};
    TVtgStrokeData StrokeData{};
    TVtgForceCurve ForceCurve{};
    TVtgWorkout Workout{};

    TPelmState State() const { return FState; }
    std::uint8_t Source() const { return FSource; }
    const std::string& PortName() const { return FPortName; }
    std::uint8_t InterfaceType() const { return FInterfaceType; }
    const std::vector<std::string>& PortList() const { return FPortList; }
    const std::string& ReceiveBuffer() const { return FRxBuffer; }
    bool ValidData() const { return FValidData; }
    ISerialPort& Port() { return *FPort; }
    IClock& Clock() { return *FClock; }

    // Events.
    std::function<void(const std::string& line)> OnDebugLine;
    ErrorEvent OnError;
    NotifyEvent OnProtocolError;
    StrokeDataEvent OnStrokeData;
    ForceCurveEvent OnForceCurve;
    StateChangeEvent OnStateChange;
    NotifyEvent OnClosing, OnClosed, OnOpening, OnOpened, OnSearching, OnSearchFound,
        OnSearchNotFound, OnSearchCanceled, OnVerifying, OnVerified, OnAccepting, OnAccepted;
    StartingWorkoutEvent OnStartingWorkout;
    NotifyEvent OnWorkoutStarted, OnCancelingWorkout, OnWorkoutCanceled, OnFinishingWorkout;
    WorkoutFinishedEvent OnWorkoutFinished;
    NotifyEvent OnStartingStroke, OnStrokeFinished, OnStartingRecover, OnRecoverFinished,
        OnPausing, OnPaused, OnContinueing, OnContinued;

    // Raises the event of a state without entering it (the stroke calculation's
    // StartingStroke and StartingRecover).
    void RaiseStateEvent(TPelmState state);

protected:
    explicit TInterface(InterfaceEnv env);
    // Second phase of creation, after the whole object exists.
    virtual void Init();

    void PortProcessError(const PortError& error);
    // Runs a handler of an outside event (port data, timer); an escaping error is
    // reported instead of crossing the event loop.
    // Error boxes wanted meanwhile are shown when the outermost handler has returned,
    // so a modal box never runs in the middle of the protocol.
    template <class F>
    void Guarded(F&& body) noexcept {
        ++FEventDepth;
        try {
            body();
        } catch (const std::exception& e) {
            ReportEscaped(e.what());
        } catch (...) {
            ReportEscaped("Unknown error");
        }
        --FEventDepth;
        if (FEventDepth == 0 && !FPendingBoxes.empty()) ShowPendingBoxes();
    }
    void ReportEscaped(const std::string& message) noexcept;
    // The host's error box: at once, or after the current port or timer event.
    void ShowHostError(const std::string& message);
    // The host's information box, on the same terms.
    void ShowHostInfo(const std::string& message);
    void ShowPendingBoxes() noexcept;
    static std::string HexDump(const ISerialPort::Bytes& data);

    std::unique_ptr<ISerialPort> FPort;
    std::unique_ptr<ITimer> FTimer;
    std::shared_ptr<IClock> FClock;
    std::shared_ptr<IPortEnumerator> FEnumerator;

    TPelmState FState = dvsClosed;
    std::uint8_t FSource = SourceNone;
    std::string FPortName;
    std::uint8_t FInterfaceType = 0;
    std::vector<std::string> FPortList;
    std::string FRxBuffer;         // received bytes not yet consumed
    bool FDataSeen = false;
    bool FValidData = false;
    bool FReceiving = false;
    bool FWaitForData = false;
    bool FErrorShown = false;
    bool FTimerExists = false;
    int FEventDepth = 0;                      // port and timer handlers on the stack
    struct PendingBox {
        bool error = true;
        std::string text;
    };
    std::vector<PendingBox> FPendingBoxes;
    std::string FRawLogFileName;
    bool FRawLogOpen = false;

    // Closing polls the port; it gives up after this many rounds rather than hang.
    static constexpr int MaxCloseRounds = 20;
    static constexpr std::size_t MaxPendingBoxes = 8;
};

// The interface without a device: only its port list is used (connect dialog).
class TNullInterface : public TInterface {
    friend class TInterface;

public:
    void StartRawLog() override {}
    void WriteRawLog() override {}
    void StopRawLog() override {}
    void ComPortOpen() override {}
    void ComPortRxCluster() override {}
    void DemoOpen() override {}
    void DemoClose() override {}
    bool DemoRead() override { return false; }
    void DemoProcess() override {}
    void DemoTimer() override {}
    void Close() override {}

protected:
    using TInterface::TInterface;
};

}  // namespace pelm
