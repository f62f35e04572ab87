/*
 * Runs the row window's connect button as a state machine, with its texts and small helpers. A
 * press either acts on the existing interface or runs BeginConnect, which reads settings, saves or
 * confirms, chooses the source, and creates and opens the interface. Each wait is then a state
 * advanced by one shared timer, until FinishConnect wires the stroke events and enters Running.
 * Steps that call out to prompts, dialogs or the device remember attempt_ and stop once it has
 * changed, because Cancel, RequestClose or a new press may have run meanwhile. BusyScope counts
 * frames on the stack; FreeInterface hands interfaces to Post for later destruction.
 */
#include "windows/row/row_connect.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/untHost.h"
#include "devices/untInterfaceD3.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceMK.h"
#include "devices/untInterfaceYD.h"
#include "devices/untInterfaceYR.h"
#include "platform/asciicase.h"

namespace pelm {

namespace {

// Replaces the first "%s" or "%d" of a message pattern.
std::string Fill(std::string pattern, const std::string& value) {
    // std::min picks the earlier of the two placeholders, since npos is the largest value. For
    // example, "Start in %d seconds" with "5" gives "Start in 5 seconds"; a pattern with neither
    // placeholder is returned unchanged.
    const std::size_t at = std::min(pattern.find("%s"), pattern.find("%d"));
    if (at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

struct TextPair {
    const char* english;
    const char* dutch;  // null: the program has this text in English only
};

// Indexed by the RowText value, so the entries keep the enum's order: a new RowText needs its pair
// at the same position.
constexpr TextPair Texts[] = {
    {"The system is paused. Do you want to disconnect?", "Het programma staat op Pauze. Wilt u stoppen?"},
    {"Connecting to %s ...", "Verbinden met %s ..."},
    {"No source selected or veryfied.\rPlease use the [Test] button in the \"Connect\" dialogue.", nullptr},
    {"Waiting for interface ... (Press [Esc] to cancel)", "Wachten op de interface ... (Druk Escape om te annuleren)"},
    {"Warming up", "Warming up"},
    {"Start in %d second", "Start over %d seconde"},
    {"Start in %d seconds", "Start over %d seconden"},
    {"Waiting for action ... (Press [Esc] to cancel)", "Wacht op actie ... Druk Escape om te annuleren"},
    {"Waiting for server ...", "Wachten op de server ..."},
    {"Path \"%s\" not found.", "Pad \"%s\" is niet gevonden."},
    {"Please select \"Synchronised connect\" on the server FIRST and THEN start the client(s).",
     "Selecteer eerst \"Synchronised connect\" op de server en dan pas op de client(s)."},
    {"No response from the YRM", nullptr},
    {"Waiting for data : Start rowing (or press [Esc] to cancel)",
     "Wachten op data : Begin met roeien (of druk Escape om te annuleren)"},
    {"Searching for %s on %s (press [Esc] to cancel) ...", nullptr},
};

// Empties every handler the flow may have set, so an interface waiting for its posted destruction
// can no longer reach the flow. For a DV interface, DoCalculate is switched off along with its raw
// and force handlers.
void ClearEvents(TInterface& iface) {
    iface.OnStateChange = nullptr;
    iface.OnError = nullptr;
    iface.OnProtocolError = nullptr;
    iface.OnStrokeData = nullptr;
    iface.OnForceCurve = nullptr;
    iface.OnStartingWorkout = nullptr;
    for (auto* event : {&iface.OnClosing, &iface.OnClosed, &iface.OnOpening, &iface.OnOpened,
                        &iface.OnPaused, &iface.OnContinued, &iface.OnSearchNotFound,
                        &iface.OnWorkoutStarted, &iface.OnStartingStroke, &iface.OnStartingRecover})
        *event = nullptr;
    if (auto* dv = dynamic_cast<TDVInterface*>(&iface)) {
        dv->OnRawData = nullptr;
        dv->OnForceData = nullptr;
        dv->DoCalculate = false;
    }
    if (auto* yr = dynamic_cast<TYRInterface*>(&iface)) yr->OnWaiting = nullptr;
}

// The states in which the training monitor still runs wait rounds, and so still calls OnWaiting,
// where a cancel can reach it.
bool MonitorWaiting(TPelmState s) { return s == dvsSearching || s == dvsStartingWorkout; }

}  // namespace

// ---- Free functions ----

int StartModeCountdown(int startMode) { return startMode == StartDelayed ? 5 : 0; }

bool IsDemoSource(std::string_view source) { return SameTextAscii(source, "DEMO"); }

std::string RowMessage(RowText text, std::uint8_t language) {
    const TextPair& pair = Texts[static_cast<int>(text)];
    // Dutch is used only for language 1 and only where a Dutch text exists; NoSource asked for in
    // Dutch, for example, gives the English text.
    return language == 1 && pair.dutch ? pair.dutch : pair.english;
}

std::string CountdownMessage(int seconds, std::uint8_t language) {
    // Exactly 1 takes the singular text; 0 and every other count take the plural, so 3 gives
    // "Start in 3 seconds".
    const RowText text = seconds == 1 ? RowText::StartInSecond : RowText::StartInSeconds;
    return Fill(RowMessage(text, language), std::to_string(seconds));
}

std::string SearchingMessage(std::string_view typeName, std::string_view sourceName, std::uint8_t language) {
    // The inner Fill replaces the first placeholder with the type, the outer one the next
    // placeholder with the source.
    return Fill(Fill(RowMessage(RowText::Searching, language), std::string(typeName)), std::string(sourceName));
}

std::string ConnectButtonCaption(std::uint8_t sessionState, bool warmingUp, std::uint8_t language) {
    const bool dutch = language == 1;
    // State 2 shows Start while warming up and Pause otherwise; state 3 shows Continue; every
    // other value shows Connect.
    if (sessionState == 2) return warmingUp ? "&Start" : dutch ? "&Pauze" : "&Pause";
    if (sessionState == 3) return dutch ? "&Doorgaan" : "&Continue";
    return dutch ? "&Verbinden" : "&Connect";
}

std::string_view RowFlowStateName(RowFlowState state) {
    // Ordered as RowFlowState, whose value indexes it.
    static constexpr std::string_view names[] = {"Idle", "Preparing", "WaitingForClose",
                                                 "WaitingForInterface", "WaitingForServer",
                                                 "CountingDown", "Running"};
    return names[static_cast<int>(state)];
}

// ---- The flow: frames on the stack ----

// Counts the flow's frames; a close asked for meanwhile is answered once the last one
// returned (and only after the frames below it, by Post).
struct RowConnectFlow::BusyScope {
    RowConnectFlow& flow;
    // Every public entry, timer tick and device handler of the flow opens one of these.
    explicit BusyScope(RowConnectFlow& f) : flow(f) { ++flow.busy_; }
    ~BusyScope() {
        // Only the outermost frame answers a pending close. It does so through Post, so CloseReady
        // runs after this frame too has returned.
        if (--flow.busy_ != 0 || !flow.closePending_) return;
        flow.closePending_ = false;
        // The posted call keeps only a weak reference and its own copy of CloseReady; if the flow
        // is destroyed before it runs, nothing is called.
        std::weak_ptr<int> alive = flow.alive_;
        auto ready = flow.seams_.CloseReady;
        flow.seams_.Post([alive, ready] {
            if (!alive.expired() && ready) ready();
        });
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

RowConnectFlow::RowConnectFlow(TTraining& training, IRowDeviceEvents& events, RowConnectSeams seams)
    : training_(training), events_(events), seams_(std::move(seams)) {
    // StartWait and StopWait dereference Timer, and FreeInterface posts every interface, so both
    // are checked once here.
    if (!seams_.Post || !seams_.Timer) throw std::invalid_argument("RowConnectFlow needs Post and Timer");
}

RowConnectFlow::~RowConnectFlow() {
    // The timer stops first, so no tick reaches a flow being destroyed. The interface goes to
    // Post, whose call frees it after the flow is gone.
    StopWait();
    sync_.Abandon();
    FreeInterface();
}

void RowConnectFlow::Press() {
    BusyScope busy(*this);
    // Preparing and every wait ignore the button; those waits end through Cancel instead.
    if (state_ != RowFlowState::Idle && state_ != RowFlowState::Running) return;
    if (iface_) {
        PressWithInterface();
    } else {
        BeginConnect();
    }
}

void RowConnectFlow::Cancel() {
    BusyScope busy(*this);
    // Only an interface whose row does not wait for data, and which is still in a monitor wait
    // state, takes this path.
    if (state_ == RowFlowState::WaitingForInterface && setup_ && !setup_->WaitsForData && iface_ &&
        MonitorWaiting(iface_->State())) {
        // The monitor ends its wait at its next round, as with its own cancel; the flow's
        // next poll then closes and frees it.
        monitorCancel_ = true;
        Hide();
        return;
    }
    switch (state_) {
        case RowFlowState::WaitingForInterface:
        case RowFlowState::WaitingForServer:
        case RowFlowState::CountingDown:
            AbortAttempt();
            break;
        case RowFlowState::WaitingForClose:
            // Bumping attempt_ and stopping the poll ends the wait but keeps the closing
            // interface; the next press finds it again.
            ++attempt_;
            StopWait();
            EnableButton(true);
            EnterState(RowFlowState::Idle);
            break;
        default:
            break;  // the dialogs take their own Esc; rowing goes on
    }
}

bool RowConnectFlow::RequestClose(bool closePaused) {
    // Read before BusyScope raises busy_, so it tells whether another frame of the flow was
    // already running.
    const bool deferred = busy_ > 0;
    BusyScope busy(*this);
    if (deferred) closePending_ = true;
    // Stops every older step still on the stack from carrying on once it resumes.
    ++attempt_;
    StopWait();
    sync_.Abandon();
    warmingUp_ = false;
    if (iface_) {
        // A paused session ends here too: its close writes the summary.
        const TPelmState s = iface_->State();
        // With closePaused false, a paused device is freed without being closed.
        if (s == dvsOpening || s == dvsOpened || (closePaused && s == dvsPaused)) iface_->Close();
        FreeInterface();
    }
    Hide();
    EnterState(RowFlowState::Idle);
    // False makes the window wait for CloseReady, which the outermost frame's BusyScope posts once
    // it returns.
    return !deferred;
}

void RowConnectFlow::RestartDeviceCount() {
    if (!iface_ || state_ != RowFlowState::Running) return;
    // Opened resets now; paused sets the flag that OnOpened consumes when the device runs again;
    // any other state does nothing.
    if (iface_->State() == dvsOpened) {
        iface_->Reset();
    } else if (iface_->State() == dvsPaused) {
        restartCount_ = true;  // the count restarts when it runs again
    }
}

std::string RowConnectFlow::ButtonCaption() const {
    return ConnectButtonCaption(training_.State, warmingUp_, Language);
}

// ---- Pressing the button with an interface ----

void RowConnectFlow::PressWithInterface() {
    const TPelmState s = iface_->State();
    if (s == dvsClosing) {
        // Its own close runs further down the stack; the connect goes on once it ended.
        ++attempt_;
        EnterState(RowFlowState::WaitingForClose);
        StartWait(100, &RowConnectFlow::OnWaitForCloseTick);
        return;
    }
    // While warming up, the press is the real start: the device count and the session restart, and
    // the flow stays Running.
    if ((s == dvsOpening || s == dvsOpened) && warmingUp_) {
        warmingUp_ = false;
        Notify();
        iface_->Reset();
        if (seams_.ResetSession) seams_.ResetSession();
        return;
    }
    if (s == dvsOpening || s == dvsOpened) {
        // The confirm prompt, Pause and Close can each let Cancel, RequestClose or device events
        // run. attempt_ and iface_ are therefore rechecked after them, and this step stops if its
        // attempt has ended.
        const unsigned attempt = ++attempt_;
        EnterState(RowFlowState::Preparing);
        iface_->Pause();
        // The short-circuit skips the prompt when the pause has already ended this attempt.
        const bool yes = attempt == attempt_ && iface_ &&
                         Host().confirm(RowMessage(RowText::ConfirmDisconnect, Language));
        if (attempt != attempt_ || !iface_) return;
        if (yes) iface_->Close();
        if (attempt != attempt_) return;
        if (yes) FreeInterface();
        // Answering no leaves the device paused and the flow Running, so the next press continues
        // it.
        EnterState(yes ? RowFlowState::Idle : RowFlowState::Running);
        return;
    }
    if (s == dvsPaused) {
        iface_->Continue();
        return;
    }
    // Any other state drops the old interface and connects anew.
    FreeInterface();
    BeginConnect();
}

void RowConnectFlow::OnWaitForCloseTick() {
    // While the interface is still closing, polling goes on every 100 ms; once it has left that
    // state, the connect starts as on an idle flow.
    if (iface_ && iface_->State() == dvsClosing) return;
    StopWait();
    FreeInterface();
    BeginConnect();
}

// ---- Connecting ----

void RowConnectFlow::BeginConnect() {
    // Each attempt check below follows a call that may run other code of the flow: the settings,
    // the prompts, the session reset or the dialog.
    const unsigned attempt = ++attempt_;
    EnterState(RowFlowState::Preparing);
    RowConnectSettings settings = seams_.ReadSettings ? seams_.ReadSettings() : RowConnectSettings{};
    const bool go = SaveOrConfirm(settings.AutoSave);
    if (attempt != attempt_) return;
    // A refused reset returns to Idle; the button is left as it was.
    if (!go) return EnterState(RowFlowState::Idle);
    if (seams_.ResetSession) seams_.ResetSession();
    if (attempt != attempt_) return;

    ConnectChoice choice;
    const bool chosen = ChooseSource(settings, choice);
    if (attempt != attempt_) return;
    if (!chosen) {
        Hide();
        return EnterState(RowFlowState::Idle);
    }
    syncPath_ = settings.SyncPath;
    // On failure, CreateInterface has already reported the reason and set the state.
    if (!CreateInterface(settings, choice)) return;
    if (attempt != attempt_) return;
    OpenAndWait(choice);
}

bool RowConnectFlow::SaveOrConfirm(bool autoSave) {
    // Auto-save acts only on a non-empty record. A record IsUserContent accepts goes on without a
    // prompt. Otherwise ConfirmTrainingReset decides with reason 1, and without that seam the flow
    // goes on.
    if (autoSave && !IsTrainingEmpty(training_)) {
        if (seams_.AutoSaveTraining) seams_.AutoSaveTraining();
        return true;
    }
    if (IsUserContent(training_)) return true;
    return !seams_.ConfirmTrainingReset || seams_.ConfirmTrainingReset(1);
}

bool RowConnectFlow::ChooseSource(RowConnectSettings& settings, ConnectChoice& choice) {
    choice.Source = settings.Source;
    choice.StartMode = settings.ConnectType;
    choice.InterfaceType = settings.InterfaceType;
    // A source that reads DEMO in any letter case is rewritten to the one spelling the rest of the
    // flow compares against.
    if (IsDemoSource(choice.Source)) {
        choice.Source = "DEMO";
    } else {
        InterfaceEnv env;
        env.enumerator = seams_.Ports;
        // A TNullInterface serves only to read the port list over the Ports enumerator; it is
        // destroyed when this block ends.
        const auto lister = TInterface::Create<TNullInterface>(std::move(env));
        const auto& ports = lister->PortList();
        // Device names are case-sensitive: only an exact entry is the same port.
        if (std::find(ports.begin(), ports.end(), choice.Source) == ports.end()) choice.Source = "DEMO";
    }
    // The dialog is skipped only for a listed port with AutoConnect set and Shift not held. DEMO
    // always shows it, and without a dialog seam no connect happens.
    if (choice.Source != "DEMO" && !Host().isShiftDown() && settings.AutoConnect) return true;
    if (!seams_.ConnectDialog) return false;
    const std::optional<ConnectChoice> result = seams_.ConnectDialog(choice);
    if (!result) return false;
    choice = *result;
    // For example, "demo" returned by the dialog becomes "DEMO", so the Open call below picks
    // SourceDemo.
    if (IsDemoSource(choice.Source)) choice.Source = "DEMO";
    return true;
}

bool RowConnectFlow::CreateInterface(const RowConnectSettings& settings, const ConnectChoice& choice) {
    // The button is disabled here; the failure path below and AbortAttempt enable it again.
    EnableButton(false);
    startMode_ = choice.StartMode;
    warmingUp_ = startMode_ == StartWarmingUp;
    type_ = choice.InterfaceType;
    const std::string typeName(InterfaceTypeName(type_));
    Show(Fill(RowMessage(RowText::Connecting, Language), typeName));

    const unsigned attempt = attempt_;
    const InterfaceSetup* setup = FindInterfaceSetup(type_);
    // This is the default message for a type with no table row. A row without a maker, or an
    // exception from MakeEnv or the maker, replaces it.
    std::string failure = RowMessage(RowText::NoSource, Language);
    InterfacePtr<TInterface> made;
    if (setup && !setup->Make) {
        failure = typeName + " is not available yet.";
    } else if (setup) {
        try {
            InterfaceEnv env = seams_.MakeEnv ? seams_.MakeEnv(type_) : InterfaceEnv{};
            // A Create seam replaces the table's maker; both receive the Deps.
            made = seams_.Create ? seams_.Create(*setup, std::move(env), seams_.Deps) : setup->Make(std::move(env), seams_.Deps);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!made) {
        Hide();
        warmingUp_ = false;
        // showInfo may let other calls of the flow run. If one of them started a new attempt, the
        // button and the state are left to that attempt.
        Host().showInfo(failure);
        if (attempt != attempt_) return false;
        EnableButton(true);
        EnterState(RowFlowState::Idle);
        return false;
    }
    // The interface is configured and wired before it becomes iface_ and before Open, so the
    // events of opening already reach the flow.
    ConfigureInterface(*made, *setup, training_.Ini, settings);
    WireCommonEvents(*made, setup->EventsAtCreation);
    iface_ = std::move(made);
    setup_ = setup;
    return true;
}

void RowConnectFlow::OpenAndWait(const ConnectChoice& choice) {
    const unsigned attempt = attempt_;
    // These flags belong to the attempt; the device handlers set them, possibly already inside
    // Open.
    dataSeen_ = false;
    errorSeen_ = false;
    monitorCancel_ = false;
    restartCount_ = false;
    iface_->Open(choice.Source == "DEMO" ? SourceDemo : SourceSerial, choice.Source);
    // Open may run handlers that cancel or close, which changes attempt_ or frees the interface.
    if (attempt != attempt_ || !iface_) return;
    // A port that could not be opened has said why (the row window's error box): no wait.
    if (errorSeen_) return AbortAttempt();
    // Entering this state is the row window's cue to empty its diagnostic grid.
    EnterState(RowFlowState::WaitingForInterface);
    if (!setup_->WaitsForData) {
        // The monitor searches the ports and waits for the workout on its own timer; its
        // handlers show what it waits for.
        if (dataSeen_) return StartByMode();
        // A search that already failed inside Open ends the attempt without starting the poll.
        if (MonitorWaitEnded()) return AbortAttempt();
        return StartWait(100, &RowConnectFlow::OnWaitForMonitorTick);
    }
    // Only devices that wait for data get this message; the monitor's handlers show their own.
    Show(RowMessage(RowText::WaitingForInterface, Language));
    if (dataSeen_) return StartByMode();
    StartWait(100, &RowConnectFlow::OnWaitForInterfaceTick);
}

void RowConnectFlow::OnWaitForInterfaceTick() {
    // The first sample, whether it came during Open or since, ends the wait.
    if (dataSeen_) {
        StopWait();
        StartByMode();
    } else if (errorSeen_ || !iface_) {
        // The error handler hid the message window: the wait ends as with Esc.
        AbortAttempt();
    }
}

bool RowConnectFlow::MonitorWaitEnded() const {
    // An error, or an interface already freed, ends the wait at once.
    if (errorSeen_ || !iface_) return true;
    // Its search or workout wait ended without a workout (not found, cancelled, timed out,
    // the workout cancelled on the monitor): it closed its port and stays closed.
    const TPelmState s = iface_->State();
    if (s == dvsClosed || s == dvsClosing || s == dvsSearchNotFound || s == dvsSearchCanceled) return true;
    // An Esc that no wait round of the monitor can take any more.
    return monitorCancel_ && !MonitorWaiting(s);
}

void RowConnectFlow::OnWaitForMonitorTick() {
    if (dataSeen_) {
        StopWait();
        StartByMode();
    } else if (MonitorWaitEnded()) {
        AbortAttempt();
    }
}

void RowConnectFlow::StartByMode() {
    // Warming up finishes at once with warmingUp_ still set; the next press starts the session
    // proper.
    if (startMode_ == StartWarmingUp) {
        Notify();  // the progress panel shows "Warming up"
        return StartCountdown(0);
    }
    warmingUp_ = false;
    // Direct gives 0 and finishes now; delayed counts 5 seconds.
    if (startMode_ != StartSynchronised) return StartCountdown(StartModeCountdown(startMode_));

    const unsigned attempt = attempt_;
    // The marker's base name comes from the session header.
    const SyncClient::BeginResult begun = sync_.Begin(syncPath_, SyncMarkerBaseName(training_.Header));
    if (begun != SyncClient::BeginResult::Started) {
        // A marker that cannot be made says why, not that the server came too late.
        Host().showError(begun == SyncClient::BeginResult::FolderMissing
                             ? Fill(RowMessage(RowText::SyncPathNotFound, Language), syncPath_)
                             : sync_.Error());
        // The error box may let a cancel or a close run; that call then owns the teardown.
        if (attempt == attempt_) AbortAttempt();
        return;
    }
    Show(RowMessage(RowText::WaitingForServer, Language));
    EnterState(RowFlowState::WaitingForServer);
    StartWait(100, &RowConnectFlow::OnWaitForServerTick);
    OnWaitForServerTick();  // a go marker already there starts at once
}

void RowConnectFlow::OnWaitForServerTick() {
    switch (sync_.Check()) {
        case SyncClient::Status::Waiting:
            // No go marker yet: the 100 ms poll keeps running.
            return;
        case SyncClient::Status::Go:
            StopWait();
            // A go still counts down SynchronisedCountdown, 3 seconds, before recording starts.
            return StartCountdown(SynchronisedCountdown);
        case SyncClient::Status::Vanished: {
            StopWait();
            const unsigned attempt = attempt_;
            Host().showError(RowMessage(RowText::SyncMarkerVanished, Language));
            if (attempt == attempt_) AbortAttempt();
            return;
        }
    }
}

void RowConnectFlow::StartCountdown(int seconds) {
    countdown_ = seconds;
    // Zero or less, as for warming up and direct starts, finishes without showing a count.
    if (countdown_ <= 0) return FinishConnect();
    EnterState(RowFlowState::CountingDown);
    Show(CountdownMessage(countdown_, Language));
    // Example: 5 shows "Start in 5 seconds", the next ticks show 4, 3, 2 and then "1 second", and
    // the fifth tick reaches 0 and finishes, about 5 s after the start.
    StartWait(1000, &RowConnectFlow::OnCountdownTick);
}

void RowConnectFlow::OnCountdownTick() {
    if (--countdown_ > 0) return Show(CountdownMessage(countdown_, Language));
    StopWait();
    FinishConnect();
}

void RowConnectFlow::FinishConnect() {
    // Stroke handlers are wired only now, so no strokes are recorded during the waits or the
    // countdown.
    WireStrokeEvents();
    Show(RowMessage(RowText::WaitingForAction, Language));
    if (seams_.AddRowingSession) seams_.AddRowingSession();
    training_.Live = 1;
    training_.Header.InterfaceType = type_;
    // The interface type is always stored; protocol, device text and content type only while an
    // interface exists.
    if (iface_) {
        training_.Header.Protocol = iface_->Protocol;
        training_.Header.DeviceText.set(iface_->DeviceText);  // cut to 255 characters
        training_.Header.ContentType = ContentRow;
    }
    EnterState(RowFlowState::Running);
}

// ---- Events ----

void RowConnectFlow::WireCommonEvents(TInterface& iface, unsigned events) {
    // Every handler counts as a frame of the flow: a close asked for inside it waits.
    auto notify = [this](void (IRowDeviceEvents::*handler)(TInterface&)) {
        // Builds a wrapper for handlers that take only the sender; each call of the wrapper holds
        // a BusyScope.
        return [this, handler](TInterface& sender) {
            BusyScope busy(*this);
            (events_.*handler)(sender);
        };
    };
    // events holds the RowEventSet bits of the setup row; only the groups it names are wired.
    if (events & EventsCommon) {
        iface.OnStateChange = [this](TInterface& sender, TPelmState from, TPelmState to) {
            BusyScope busy(*this);
            events_.InterfaceStateChange(sender, from, to);
        };
        iface.OnClosed = notify(&IRowDeviceEvents::InterfaceClosed);
        iface.OnClosing = notify(&IRowDeviceEvents::InterfaceClosing);
        iface.OnError = [this](TInterface& sender, const std::string& error) {
            BusyScope busy(*this);
            // Read by the waits, and by OpenAndWait right after Open.
            errorSeen_ = true;
            events_.InterfaceError(sender, error);
        };
        iface.OnOpened = [this](TInterface& sender) {
            BusyScope busy(*this);
            // Running again after a pause: a reset made meanwhile restarts the count now.
            if (std::exchange(restartCount_, false) && sender.State() == dvsOpened) sender.Reset();
            events_.InterfaceOpened(sender);
        };
        iface.OnOpening = notify(&IRowDeviceEvents::InterfaceOpening);
        iface.OnPaused = notify(&IRowDeviceEvents::InterfacePaused);
        iface.OnContinued = notify(&IRowDeviceEvents::InterfaceContinued);
    }
    if (events & EventsProtocolError) iface.OnProtocolError = notify(&IRowDeviceEvents::InterfaceProtocolError);
    auto* dv = dynamic_cast<TDVInterface*>(&iface);
    if ((events & EventsRawData) && dv) {
        dv->OnRawData = [this](TInterface& sender, double wheel, int heartRaw, int heartCorrected) {
            BusyScope busy(*this);
            // The first raw sample is what ends the interface wait.
            dataSeen_ = true;
            events_.DVInterfaceRawData(sender, wheel, heartRaw, heartCorrected);
        };
    }
    if (events & EventsMonitor) {
        if (auto* yr = dynamic_cast<TYRInterface*>(&iface)) {
            yr->OnWaiting = [this](TInterface& sender, bool& cancel) {
                BusyScope busy(*this);
                events_.YRInterfaceWaiting(sender, cancel);
                // The flow's own Esc wins over whatever the window's handler left in cancel.
                if (monitorCancel_) cancel = true;
            };
        }
        iface.OnSearchNotFound = notify(&IRowDeviceEvents::YRInterfaceNotFound);
        iface.OnStartingWorkout = [this](TInterface& sender, const TVtgIni& ini) {
            BusyScope busy(*this);
            events_.YRInterfaceStartingWorkout(sender, ini);
        };
        iface.OnWorkoutStarted = [this](TInterface& sender) {
            BusyScope busy(*this);
            // A started workout ends the monitor wait, as a first sample ends the data wait.
            dataSeen_ = true;
            events_.YRInterfaceWorkoutStarted(sender);
        };
    }
}

void RowConnectFlow::WireStrokeEvents() {
    // Type 4 gets no stroke handlers. Type 3 gets stroke data and force curves. Every other type
    // gets stroke data, plus its force, stroke and recover events when it is a DV interface.
    if (!iface_ || !setup_ || setup_->Type == 4) return;
    iface_->OnStrokeData = [this](TInterface& sender, const TVtgStrokeData& data) {
        BusyScope busy(*this);
        events_.InterfaceStrokeData(sender, data);
    };
    if (setup_->Type == 3) {
        iface_->OnForceCurve = [this](TInterface& sender, const TVtgForceCurve& curve) {
            BusyScope busy(*this);
            events_.InterfaceForceCurve(sender, curve);
        };
        return;
    }
    auto* dv = dynamic_cast<TDVInterface*>(iface_.get());
    if (!dv) return;
    dv->OnForceData = [this](TInterface& sender, int puls, double length, double force, double dt) {
        BusyScope busy(*this);
        events_.DVInterfaceForceData(sender, puls, length, force, dt);
    };
    dv->OnStartingRecover = [this](TInterface& sender) {
        BusyScope busy(*this);
        events_.DVInterfaceStartingRecover(sender);
    };
    dv->OnStartingStroke = [this](TInterface& sender) {
        BusyScope busy(*this);
        events_.DVInterfaceStartingStroke(sender);
    };
    // Calculation starts only once the stroke handlers are wired; ClearEvents switches it off
    // again.
    dv->DoCalculate = true;
}

// ---- Ending and freeing ----

void RowConnectFlow::AbortAttempt() {
    // Stops every older step, then tears down in order: the timer, the sync markers, the device,
    // the interface's release, the message, the button and the state.
    ++attempt_;
    monitorCancel_ = false;
    StopWait();
    sync_.Abandon();
    warmingUp_ = false;
    if (iface_) iface_->Close();
    FreeInterface();
    Hide();
    EnableButton(true);
    EnterState(RowFlowState::Idle);
}

void RowConnectFlow::FreeInterface() {
    if (!iface_) return;
    // Nothing reaches the flow any more, and the object itself goes only once every
    // frame now on the stack (its own among them) has returned.
    ClearEvents(*iface_);
    // iface_ is empty from here on, so every check of the flow sees no interface. The shared
    // holder keeps the object alive until the posted call resets it.
    auto holder = std::make_shared<InterfacePtr<TInterface>>(std::move(iface_));
    setup_ = nullptr;
    seams_.Post([holder] { holder->reset(); });
}

// ---- Small helpers ----

void RowConnectFlow::EnterState(RowFlowState state) {
    state_ = state;
    Notify();
}

void RowConnectFlow::StartWait(unsigned intervalMs, void (RowConnectFlow::*tick)()) {
    ITimer& timer = *seams_.Timer;
    // The single timer serves every wait, so starting one replaces the previous handler and
    // interval.
    timer.setEnabled(false);
    timer.setHandler([this, tick] {
        // Every tick counts as a frame of the flow, so a close asked for inside it is deferred.
        BusyScope busy(*this);
        (this->*tick)();
    });
    timer.setInterval(intervalMs);
    timer.setEnabled(true);
}

void RowConnectFlow::StopWait() {
    seams_.Timer->setEnabled(false);
    // Dropping the handler also releases the lambda that captured this.
    seams_.Timer->setHandler(nullptr);
}

void RowConnectFlow::Notify() {
    // Every seam but Post and Timer is optional; an empty one makes the step do nothing.
    if (seams_.Changed) seams_.Changed();
}

void RowConnectFlow::Show(const std::string& text) {
    if (seams_.ShowMessage) seams_.ShowMessage(text);
}

void RowConnectFlow::Hide() {
    if (seams_.HideMessage) seams_.HideMessage();
}

void RowConnectFlow::EnableButton(bool on) {
    if (seams_.SetButtonEnabled) seams_.SetButtonEnabled(on);
}

}  // namespace pelm
