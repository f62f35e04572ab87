#pragma once
// The row window's connect flow as an explicit state machine: what pressing the connect
// button does (connect, pause, continue, disconnect), the set-up of each device
// interface, the waits for the device, for the synchronised-start server and for the
// countdown, and the window's close request. Plain C++: no widget and no nested event
// loop. Every wait is a state advanced by one timer, so Esc or a close request ends it
// at once, and the interface is never freed while any of its frames may be on the stack.
//
// TfrmRow owns one RowConnectFlow, forwards its button, Esc and close query to it, and
// receives the device events through IRowDeviceEvents.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/untTypes.h"
#include "devices/antlibrary.h"
#include "devices/untInterface.h"
#include "devices/untInterfaceD3.h"
#include "devices/untInterfaceDW.h"
#include "windows/row/row_sync.h"

namespace pelm {

// ---- Settings the flow reads on every press ----

// Section [Row]: the device tuning of the frame interfaces.
struct RowTuning {
    int Inertia = 8800;            // kg*m^2 * 1,000,000 above 0.1
    int StrokeTrigger = 0;
    int Tension = 0;               // 0 leaves the interface's own value
    int ThresHold = 5;
    bool DemoFast = true;

    bool operator==(const RowTuning&) const = default;
};

// What the flow needs of the settings file and the main window's options.
struct RowConnectSettings {
    // [Connect]
    std::string Source = "DEMO";   // a port name exactly as listed, or "DEMO"
    std::uint8_t InterfaceType = 0;
    bool StrictProtocol = true;
    bool RawHeartRate = false;
    // Main window options.
    int ConnectType = 0;           // start mode: 0 direct, 1 delayed, 2 warming up, 3 synchronised
    bool AutoConnect = false;
    bool AutoSave = false;
    std::string SyncPath;          // folder of the synchronised start's marker files
    RowTuning Tuning;
    // The ANT stick's library: an absolute path or a bare name from the system's library path.
    std::string AntLibraryName = TDWInterface::DefaultLibraryName;
};

// What the connect dialog starts with and gives back on OK.
struct ConnectChoice {
    std::string Source;
    int StartMode = 0;
    std::uint8_t InterfaceType = 0;
};

enum StartMode : int { StartDirect = 0, StartDelayed = 1, StartWarmingUp = 2, StartSynchronised = 3 };

// Countdown seconds of a start mode that needs no server; other values act as direct.
int StartModeCountdown(int startMode);
constexpr int SynchronisedCountdown = 3;

// "DEMO" in any letter case; port names are compared exactly (device names are case-sensitive).
bool IsDemoSource(std::string_view source);

// ---- Interface set-up table ----

enum RowEventSet : unsigned {
    EventsCommon = 1u << 0,
    EventsProtocolError = 1u << 1,
    EventsRawData = 1u << 2,
    EventsMonitor = 1u << 3,       // the training monitor's search and workout events
};

// What some interfaces need beyond their port: which serial ports belong to which USB
// device (the adapters of types 2 and 3), and how the ANT library's thread reaches the
// interface's thread (type 6).
struct InterfaceDeps {
    std::shared_ptr<IUsbPortInfoSource> UsbPorts;
    std::shared_ptr<IThreadPoster> Poster;
};

// Creates the interface of one row; the flow configures it afterwards.
using InterfaceMaker = InterfacePtr<TInterface> (*)(InterfaceEnv env, const InterfaceDeps& deps);

struct InterfaceSetup {
    std::uint8_t Type;
    const char* ClassName;
    InterfaceMaker Make;           // null: not available in this build
    bool SessionValues;            // BoatType, Cog, Weight, Inertia and the tuning
    bool FrameProperties;          // debug output, DemoFast, StrictProtocol, RawHeartRate
    TPelmProtocolSet AddedProtocols;
    unsigned EventsAtCreation;     // RowEventSet bits
    bool WaitsForData;             // false: the device searches and waits for its start itself
};

// Rows for types 1 to 6; a type outside the table has no row.
const std::array<InterfaceSetup, 6>& InterfaceSetupTable();
const InterfaceSetup* FindInterfaceSetup(std::uint8_t type);

// BoatType, Cog (sprocket + 10) and Weight of the session settings.
void ApplySessionValues(TInterface& iface, const TVtgIni& ini);
// Session values, inertia, tuning, the frame properties and the added protocols of a row,
// and the ANT library's name for the wireless interface.
void ConfigureInterface(TInterface& iface, const InterfaceSetup& setup, const TVtgIni& ini,
                        const RowConnectSettings& settings);

// ---- Texts ----

enum class RowText {
    ConfirmDisconnect, Connecting, NoSource, WaitingForInterface, WarmingUp,
    StartInSecond, StartInSeconds, WaitingForAction, WaitingForServer,
    SyncPathNotFound, SyncMarkerVanished,
    MonitorNotFound,       // the training monitor did not answer on any port
    MonitorWaitingForWorkout,
    Searching,             // the device is being opened: its type and its source
};
// The text in the row window's language (0 English, 1 Dutch); English where no Dutch exists.
std::string RowMessage(RowText text, std::uint8_t language);
// "Start in %d second(s)" for n.
std::string CountdownMessage(int seconds, std::uint8_t language);
// "Searching for <type> on <source> ..." while the device opens.
std::string SearchingMessage(std::string_view typeName, std::string_view sourceName, std::uint8_t language);
// The connect button's caption by the record's state byte.
std::string ConnectButtonCaption(std::uint8_t sessionState, bool warmingUp, std::uint8_t language);

// ---- Device events ----

// Where the flow hands every device event (the row window's handlers). Every member has
// an empty default so a receiver overrides only what it uses. A handler may call
// RowConnectFlow::Cancel or RequestClose; it must not destroy the flow.
class IRowDeviceEvents {
public:
    virtual ~IRowDeviceEvents() = default;
    virtual void InterfaceStateChange(TInterface&, TPelmState, TPelmState) {}
    virtual void InterfaceOpening(TInterface&) {}
    virtual void InterfaceOpened(TInterface&) {}
    virtual void InterfacePaused(TInterface&) {}
    virtual void InterfaceContinued(TInterface&) {}
    virtual void InterfaceClosing(TInterface&) {}
    virtual void InterfaceClosed(TInterface&) {}
    virtual void InterfaceError(TInterface&, const std::string&) {}
    virtual void InterfaceProtocolError(TInterface&) {}
    virtual void DVInterfaceRawData(TInterface&, double, int, int) {}
    virtual void DVInterfaceStartingStroke(TInterface&) {}
    virtual void DVInterfaceForceData(TInterface&, int, double, double, double) {}
    virtual void DVInterfaceStartingRecover(TInterface&) {}
    virtual void InterfaceStrokeData(TInterface&, const TVtgStrokeData&) {}
    virtual void InterfaceForceCurve(TInterface&, const TVtgForceCurve&) {}
    // Every round of the training monitor's search and workout wait; setting cancel ends
    // the wait (the row window sets it once its message window was closed by Esc).
    virtual void YRInterfaceWaiting(TInterface&, bool&) {}
    virtual void YRInterfaceNotFound(TInterface&) {}
    virtual void YRInterfaceStartingWorkout(TInterface&, const TVtgIni&) {}
    virtual void YRInterfaceWorkoutStarted(TInterface&) {}
};

// ---- The flow ----

enum class RowFlowState : std::uint8_t {
    Idle,                 // no interface, or a closed one kept until the next press
    Preparing,            // steps before the device is opened (prompts, dialog)
    WaitingForClose,      // the interface's own close is in progress; polled every 100 ms
    WaitingForInterface,  // opened; polled every 100 ms for the first sample, or for the
                          // training monitor's search and workout start
    WaitingForServer,     // synchronised start: polled every 100 ms for the server's go
    CountingDown,         // one tick a second
    Running,              // strokes are recorded; pause and continue by the button
};
std::string_view RowFlowStateName(RowFlowState state);

// The row window's side of the flow. Only Post is required; the rest may stay empty.
struct RowConnectSeams {
    // Runs the call once every frame now on the stack has returned to the loop that asked
    // (Qt: the destructor of a deleteLater'd object). Freed interfaces travel this way.
    std::function<void(std::function<void()>)> Post;
    // The flow's one wait timer (100 ms polls and 1 s countdown ticks).
    std::unique_ptr<ITimer> Timer;
    // What a new interface is built over (port, timer, clock, port list).
    std::function<InterfaceEnv(std::uint8_t type)> MakeEnv;
    // The machine's serial ports (the connect flow's fallback to "DEMO").
    std::shared_ptr<IPortEnumerator> Ports;
    // The USB look-ups and the thread hand-over some interfaces are built with.
    InterfaceDeps Deps;
    // Replaces the table's maker (tests); null keeps the table. Gets Deps.
    using MakeInterface = std::function<InterfacePtr<TInterface>(const InterfaceSetup&, InterfaceEnv, const InterfaceDeps&)>;
    MakeInterface Create;

    std::function<RowConnectSettings()> ReadSettings;
    // Modal connect dialog; nullopt for any result but OK.
    std::function<std::optional<ConnectChoice>(const ConnectChoice&)> ConnectDialog;
    std::function<void()> AutoSaveTraining;
    std::function<bool(int reason)> ConfirmTrainingReset;   // false stops the flow
    std::function<void()> ResetSession;                    // TfrmRow.ResetSession
    std::function<void(const std::string&)> ShowMessage;   // the message window
    std::function<void()> HideMessage;
    std::function<void(bool)> SetButtonEnabled;
    std::function<void()> AddRowingSession;                // RowingSessions + 1
    std::function<void()> Changed;                         // state, WarmingUp or caption may differ
    std::function<void()> CloseReady;                      // a deferred close may be carried out now
};

class RowConnectFlow {
public:
    // training: the record the session writes into (owned by its training window).
    RowConnectFlow(TTraining& training, IRowDeviceEvents& events, RowConnectSeams seams);
    ~RowConnectFlow();
    RowConnectFlow(const RowConnectFlow&) = delete;
    RowConnectFlow& operator=(const RowConnectFlow&) = delete;

    // The connect button: connect, restart a warming-up session, pause (and offer to
    // disconnect), continue. Ignored while a wait of the flow runs.
    void Press();
    // The record was reset while the device stays connected (the training window's
    // Reset or one of its workout edits): the device's own stroke count restarts too, at
    // once or, while paused, when it runs again, so the next stroke is stroke 1 and not a
    // stroke after a row of empty ones.
    void RestartDeviceCount();
    // Esc: ends a wait of the flow (interface, server, countdown): the device is closed
    // and freed and the message window hidden. The training monitor's own waits end at
    // its next wait round (as its cancel does), then the device is closed and freed.
    // Safe from inside any device event.
    void Cancel();
    // The window's close query. True: nothing of the flow is on the stack and the device
    // is disconnected; the window may close and destroy the flow now. False: a wait was
    // cancelled from inside the flow's own frames; CloseReady follows once they returned.
    // A paused device is closed too, so the session ends with its summary; with
    // closePaused false (the record is gone) it is only let go.
    bool RequestClose(bool closePaused = true);

    RowFlowState State() const { return state_; }
    bool WarmingUp() const { return warmingUp_; }
    bool DataSeen() const { return dataSeen_; }
    int CountdownLeft() const { return countdown_; }
    int StartModeInUse() const { return startMode_; }
    std::uint8_t Language = 0;     // 0 English, 1 Dutch
    // The interface in use, or null. Owned by the flow: never keep the pointer.
    TInterface* CurrentInterface() const { return iface_.get(); }
    std::string ButtonCaption() const;
    const std::string& SyncFolderInUse() const { return sync_.Folder(); }

private:
    struct BusyScope;

    void BeginConnect();
    bool SaveOrConfirm(bool autoSave);
    bool ChooseSource(RowConnectSettings& settings, ConnectChoice& choice);
    bool CreateInterface(const RowConnectSettings& settings, const ConnectChoice& choice);
    void WireCommonEvents(TInterface& iface, unsigned events);
    void WireStrokeEvents();
    void OpenAndWait(const ConnectChoice& choice);
    void OnWaitForInterfaceTick();
    void OnWaitForMonitorTick();
    bool MonitorWaitEnded() const;
    void StartByMode();
    void OnWaitForServerTick();
    void StartCountdown(int seconds);
    void OnCountdownTick();
    void FinishConnect();
    void OnWaitForCloseTick();
    void PressWithInterface();
    void AbortAttempt();
    void DisconnectAndFree();
    void FreeInterface();
    void EnterState(RowFlowState state);
    void StartWait(unsigned intervalMs, void (RowConnectFlow::*tick)());
    void StopWait();
    void Notify();
    void Show(const std::string& text);
    void Hide();
    void EnableButton(bool on);

    TTraining& training_;
    IRowDeviceEvents& events_;
    RowConnectSeams seams_;
    InterfacePtr<TInterface> iface_;
    const InterfaceSetup* setup_ = nullptr;
    RowFlowState state_ = RowFlowState::Idle;
    bool warmingUp_ = false;
    bool dataSeen_ = false;
    bool errorSeen_ = false;
    bool monitorCancel_ = false;   // Esc during the training monitor's own waits
    bool restartCount_ = false;    // restart the device's count when it runs again
    int startMode_ = 0;
    std::uint8_t type_ = 0;
    std::string syncPath_;
    int countdown_ = 0;
    unsigned attempt_ = 0;         // a new value makes every older step of the flow stop
    int busy_ = 0;                 // frames of the flow on the stack
    bool closePending_ = false;
    SyncClient sync_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pelm
