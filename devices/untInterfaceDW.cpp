/*
 * Connects the rowing computer to an ANT radio stick through a dynamically loaded ANT library, and
 * turns the wheel values it receives into pulses for the stroke calculation inherited from
 * TDVInterface. Without the library loaded, the port list comes from the USB device directories.
 * With it loaded, the list comes from probing device numbers. ComPortOpen runs the set-up as a
 * chain of status-reporting steps, and records in progress_ each step that took effect, so
 * Teardown undoes exactly those. The library's callbacks fill an inbox whose posted wake-up drains
 * it on this thread. generation_ is bumped by every open and close, so a set-up, wait or drain
 * that a close interrupted can tell it must stop.
 */
#include "devices/untInterfaceDW.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "core/qdUtils.h"
#include "core/untHost.h"

namespace pelm {

namespace {

const std::string DashLine(77, '-');
constexpr const char* AntVendorId = "0fcf";

// Formats a label with a value in decimal and hex, e.g. "DeviceNum = " with 10 gives "DeviceNum =
// 10 ($a)".
std::string NumberText(const char* label, unsigned value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%u ($%x)", label, value, value);
    return text;
}

// A file that is missing or cannot be read gives an empty line. Trailing CR and spaces are cut, so
// "0fcf \r" still compares equal to the vendor id.
std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// A zero-terminated text of a fixed buffer the library filled.
std::string BufferText(const unsigned char* buffer, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(buffer);
    // strnlen stops at the buffer's end when the library left no terminator, so the text never
    // runs past size bytes.
    return std::string(text, strnlen(text, size));
}

}  // namespace

// A root that cannot be iterated sets ec and yields an empty list instead of throwing. Only
// entries whose idVendor is the ANT vendor id are kept.
std::vector<std::string> ListAntDevicesFromSysfs(const std::string& root) {
    std::vector<std::string> list;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const auto& dir = entry.path();
        if (FirstLine(dir / "idVendor") != AntVendorId) continue;
        const std::string pidText = FirstLine(dir / "idProduct");
        unsigned pid = 0;
        // An idProduct that is not hex, or is above 0xFFFF, is recorded as product id 0 rather
        // than being skipped.
        if (std::sscanf(pidText.c_str(), "%x", &pid) != 1 || pid > 0xFFFF) pid = 0;
        std::string serial = FirstLine(dir / "serial");
        // A device without a serial file is still listed, with serial "0".
        if (serial.empty()) serial = "0";
        list.push_back(AntPortEntry(FirstLine(dir / "product"), static_cast<std::uint16_t>(pid), serial));
    }
    // Sorted so the list order does not depend on directory iteration order, and matches the
    // sorted list that ScanDevices builds.
    std::sort(list.begin(), list.end());
    return list;
}

TDWInterface::TDWInterface(InterfaceEnv env, std::shared_ptr<IThreadPoster> poster)
    : TDVInterface(std::move(env)), AllMessages(pages_.AllMessages) {
    FInterfaceType = 6;
    DeviceText.clear();
    inbox_ = std::make_shared<AntInbox>(std::move(poster));
    // Every posted wake-up drains the inbox on the interface's thread, inside Guarded.
    inbox_->onWake = [this] { Guarded([this] { DrainInbox(); }); };
}

TDWInterface::~TDWInterface() {
    // The inbox is switched off first, so a callback that still arrives queues nothing and wakes
    // no one while the object is being destroyed.
    inbox_->onWake = nullptr;
    inbox_->responsesEnabled = false;
    inbox_->eventsEnabled = false;
    // Destroy normally undid everything; never leave the library calling into freed state.
    if (lib_ && (progress_.responses || progress_.events || progress_.stick)) {
        const AntApi& a = lib_->Api();
        if (progress_.responses) a.AssignResponseFunction(nullptr, nullptr);
        if (progress_.events) a.AssignChannelEventFunction(AntChannel, nullptr, nullptr);
        if (progress_.stick) a.Close();
    }
    AntClearCallbackSink(inbox_.get());
}

void TDWInterface::Destroy() {
    TDVInterface::Destroy();
    UnloadAntLib();
}

bool TDWInterface::IsConnected() const { return connected_; }

void TDWInterface::StatusMessage(const std::string& text) {
    if (auto handler = OnStatusMessage) handler(*this, text);
    DebugLine(text);
}

void TDWInterface::SetBusy(bool busy) {
    // Both setters raise OnStatusUpdate only on an actual change, so repeated calls with the same
    // value stay silent.
    if (busy_ == busy) return;
    busy_ = busy;
    if (auto handler = OnStatusUpdate) handler(*this);
}

void TDWInterface::SetConnected(bool connected) {
    if (connected_ == connected) return;
    connected_ = connected;
    if (auto handler = OnStatusUpdate) handler(*this);
}

// ---- The library ----

bool TDWInterface::LoadAntDll() {
    std::vector<std::string> missing;
    // On failure, missing lists the entry points that could not be resolved; an empty list means
    // the library itself did not load.
    lib_ = AntLibrary::Load(AntLibraryName, loadError_, missing);
    if (lib_) {
        loadError_.clear();
        return true;
    }
    if (missing.empty()) DebugLine("Error loading AntLib");
    for (const std::string& name : missing) DebugLine("Error getting procaddress for " + name);
    return false;
}

bool TDWInterface::FreeAntDll() {
    // The callback sink and the inbox's API pointer are cleared before the library is released, so
    // nothing refers to the freed functions.
    AntClearCallbackSink(inbox_.get());
    inbox_->api = nullptr;
    lib_.reset();
    return true;
}

void TDWInterface::LoadAntLib() {
    if (!lib_) {
        StatusMessage(DashLine);
        StatusMessage("Start loading AntLib ...");
        SetBusy(true);
        const bool loaded = LoadAntDll();
        // The library version is read while still busy, straight after a successful load.
        if (loaded) StatusMessage(NumberText("AntLibVersion = ", lib_->Api().LibVersion()));
        SetBusy(false);
        if (!loaded) {
            StatusMessage(loadError_);
            StatusMessage("Error loading AntLib.");
            return;
        }
        StatusMessage("Done loading AntLib.");
        if (auto handler = OnStatusUpdate) handler(*this);
    }
    // Runs whether or not the library was just loaded. After a failed load lib_ is empty, so the
    // list falls back to the device directories.
    RefreshPortList();
}

void TDWInterface::EnsureAntLib() {
    if (!lib_) LoadAntLib();
}

void TDWInterface::UnloadAntLib() {
    // A set-up or tear-down in progress still uses the library.
    if (!lib_ || connected_ || busy_) return;
    StatusMessage(DashLine);
    StatusMessage("Unloading AntLib ...");
    SetBusy(true);
    const AntApi& a = lib_->Api();
    StatusMessage("Remove ANT_AssignResponseFunction");
    // Each callback is first disabled in the inbox, then the library is paused briefly, and only
    // then is the callback unregistered. This order keeps a callback already in flight from
    // delivering into a function that is going away.
    inbox_->responsesEnabled = false;
    a.Nap(AntDelay);
    a.AssignResponseFunction(nullptr, nullptr);
    Host().delay(AntDelay);
    StatusMessage("Remove ANT_AssignChannelEventFunction");
    inbox_->eventsEnabled = false;
    a.Nap(AntDelay);
    a.AssignChannelEventFunction(AntChannel, nullptr, nullptr);
    Host().delay(AntDelay);
    a.UnassignAllResponseFunctions();
    Host().delay(AntDelay);
    FreeAntDll();
    // The scanned entries describe devices found through the library; the next refresh rebuilds
    // the list from the directories.
    FPortList.clear();
    SetBusy(false);
    StatusMessage("Done unloading AntLib.");
    if (auto handler = OnStatusUpdate) handler(*this);
}

// ---- Port list ----

void TDWInterface::RefreshPortList() {
    if (!lib_) {
        StatusMessage(DashLine);
        StatusMessage("Retrieving ANT devices from Registry ...");
        FPortList = ListAntDevicesFromSysfs(UsbDevicesRoot);
        StatusMessage("Done retrieving ANT devices.");
        return;
    }
    // Probing calls Init and Close on every device number, which would disturb an open or
    // half-open connection, so it is skipped then.
    if (connected_ || busy_) return;
    ScanDevices();
}

void TDWInterface::ScanDevices() {
    StatusMessage(DashLine);
    StatusMessage("Scanning for ANT devices ...");
    SetBusy(true);
    FPortList.clear();
    const AntApi& a = lib_->Api();
    int failures = 0;
    unsigned n = 0;
    // Device numbers are probed from 0 upward until two Init calls have failed or 255 is passed.
    // For example, a single stick at number 0 gives one success, then failures at 1 and 2, and the
    // scan stops with n at 3.
    for (; failures < 2 && n <= 255; ++n) {
        if (!a.Init(static_cast<unsigned char>(n), AntBaudrate)) {
            ++failures;
        } else {
            unsigned char description[256] = {}, serial[256] = {};
            if (a.GetDeviceUSBInfo(static_cast<unsigned char>(n), description, serial)) {
                const std::string desc = AntCleanDescription(BufferText(description, sizeof description));
                const std::string serialText = BufferText(serial, sizeof serial);
                StatusMessage(NumberText("DeviceNum = ", n));
                StatusMessage("DeviceDescription = " + desc);
                StatusMessage("DeviceSerial = " + serialText);
                unsigned short pid = 0;
                if (a.GetDeviceUSBPID(&pid)) {
                    StatusMessage(NumberText("DevicePID = ", pid));
                    // A device is listed only when both its USB info and its product id could be
                    // read.
                    FPortList.push_back(AntPortEntry(desc, pid, serialText));
                } else {
                    StatusMessage("Error with ANT_GetDeviceUSBPID");
                }
            } else {
                StatusMessage("Error with ANT_GetDeviceUSBInfo");
            }
        }
        a.Nap(AntDelay);
        a.Close();
    }
    std::sort(FPortList.begin(), FPortList.end());
    SetBusy(false);
    StatusMessage(n > 1 ? "Done scanning for ANT devices." : "Error scanning for ANT devices.");
}

// ---- Connecting ----

bool TDWInterface::Wait(std::uint64_t generation) {
    // The host delay lets posted events run, including a close. A close bumps generation_, which
    // tells the caller to stop.
    Host().delay(AntDelay);
    // A close (Esc, a window closing) ran inside the wait: it undid the set-up already.
    return generation == generation_;
}

// Runs one set-up call between two status messages. It returns false when the call fails or when a
// close happened during the following wait, so a chain of && stops at the first such step.
bool TDWInterface::Step(const char* name, const std::function<bool()>& call, std::uint64_t generation) {
    StatusMessage(name);
    if (!call()) {
        StatusMessage(std::string("Error with ") + name);
        return false;
    }
    return Wait(generation);
}

bool TDWInterface::RunSetup(std::uint64_t g) {
    const AntApi& a = lib_->Api();
    const auto ch = AntChannel;
    // The && chain stops at the first failed or interrupted step. The progress_ flags set inside
    // the calls record how far the set-up got, for Teardown.
    const bool done =
        Step("ANT_Init", [&] { return progress_.stick = a.Init(static_cast<unsigned char>(AntDevice), AntBaudrate); }, g) &&
        Step("ANT_ResetSystem", [&] { return a.ResetSystem(); }, g) &&
        Step("ANT_AssignChannel", [&] { return progress_.channel = a.AssignChannel(ch, AntChanType, AntNetNumber); }, g) &&
        Step("ANT_SetChannelId", [&] { return a.SetChannelId(ch, AntDevice, AntDevType, AntTransType); }, g) &&
        Step("ANT_SetChannelPeriod", [&] { return a.SetChannelPeriod(ch, AntMessPeriod); }, g) &&
        Step("ANT_SetChannelRFFreq", [&] { return a.SetChannelRFFreq(ch, AntChanFrequency); }, g) &&
        Step("ANT_SetTransmitPower", [&] { return a.SetTransmitPower(AntTransPower); }, g) &&
        Step("ANT_OpenChannel", [&] { return a.OpenChannel(ch); }, g) &&
        // The inbox and the posted wake-ups take the place of a worker thread.
        Step("Create thread", [&] {
            inbox_->api = &a;
            AntSetCallbackSink(inbox_);
            return true;
        }, g);
    if (!done) return false;
    // The page decoder and the drop counter start fresh before any callback is registered, so
    // counts start from this connection.
    pages_.Reset();
    dropped_ = 0;
    const bool assigned =
        Step("Set ANT_AssignResponseFunction", [&] {
            a.AssignResponseFunction(AntResponseTrampoline, inbox_->responseBuffer);
            progress_.responses = true;
            inbox_->responsesEnabled = true;
            return true;
        }, g) &&
        Step("Set ANT_AssignChannelEventFunction", [&] {
            a.AssignChannelEventFunction(ch, AntChannelEventTrampoline, inbox_->eventBuffer);
            progress_.events = true;
            inbox_->eventsEnabled = true;
            // connected_ becomes true only when both callbacks are registered; a close during the
            // last wait clears it again through Teardown.
            SetConnected(true);
            return true;
        }, g);
    return assigned && connected_;
}

void TDWInterface::ComPortOpen() {
    EnsureAntLib();
    if (!lib_) {
        // Reported (which closes) instead of leaving the open waiting for nothing.
        ShowError("Error loading AntLib\r" + loadError_);
        return;
    }
    if (connected_ || busy_) return;
    if (FPortName.empty()) throw PelmError("No source selected");
    // This generation identifies the open. Every later check compares against it to notice a close
    // that ran inside a host delay.
    const std::uint64_t generation = ++generation_;
    FDataSeen = false;
    FValidData = false;
    DeviceText.clear();
    StatusMessage(DashLine);
    StatusMessage("Connecting to ANT device ...");
    if (FWaitForData) {
        StopTimer();
        StartTimer(WaitForDataMs, [this] { NoDataTimeout(); });
    }
    SetBusy(true);
    const bool ok = RunSetup(generation);
    // Busy and state are left to the close, which already tore down and finished.
    if (generation != generation_) return;  // closed meanwhile; the close finished the work
    SetBusy(false);
    // A failed step leaves the interface closed, with the timer, raw log and calculation stopped,
    // rather than waiting in dvsOpening.
    if (!ok) {
        StatusMessage("Error connecting to ANT device.");
        // The stick is left as it was found: every step done so far is undone.
        Teardown();
        StopTimer();
        StopRawLog();
        calc_.Stop();
        SetState(dvsClosed);
        return;
    }
    StatusMessage("Done connecting to ANT device.");
    SetState(dvsOpened);
    if (!FWaitForData || generation != generation_) return;
    while (generation == generation_ && TimerEnabled() && !FValidData) Host().delay(10);
    if (generation == generation_) StopTimer();
}

void TDWInterface::ComPortClose() {
    // Bumped even when there is nothing to undo, so that an open waiting for data still sees it
    // was closed.
    ++generation_;  // ends a set-up or a wait that is running below this call
    const bool anything = progress_.stick || progress_.channel || progress_.responses || progress_.events;
    // Nothing is torn down without a loaded library, or when neither a connection nor any partial
    // set-up exists.
    if (!lib_ || (!connected_ && !anything)) return;
    StatusMessage(DashLine);
    StatusMessage("Disconnecting from ANT device ...");
    SetBusy(true);
    Teardown();
    SetBusy(false);
    StatusMessage(connected_ ? "Error disconnecting from ANT device." : "Done disconnecing from ANT device.");
}

void TDWInterface::Teardown() {
    const AntApi& a = lib_->Api();
    const auto ch = AntChannel;
    // Callbacks are switched off before their functions go, so none starts on freed state.
    if (progress_.responses) {
        StatusMessage("Remove ANT_AssignResponseFunction");
        inbox_->responsesEnabled = false;
        a.Nap(AntDelay);
        a.AssignResponseFunction(nullptr, nullptr);
        progress_.responses = false;
        Host().delay(AntDelay);
    }
    if (progress_.events) {
        StatusMessage("Remove ANT_AssignChannelEventFunction");
        inbox_->eventsEnabled = false;
        a.Nap(AntDelay);
        a.AssignChannelEventFunction(ch, nullptr, nullptr);
        progress_.events = false;
        Host().delay(AntDelay);
    }
    if (progress_.channel) {
        a.UnAssignChannel(ch);
        progress_.channel = false;
        Host().delay(AntDelay);
    }
    if (progress_.stick) {
        a.UnassignAllResponseFunctions();
        Host().delay(AntDelay);
    }
    StatusMessage("Remove thread");
    // After the sink is cleared no new callback reaches the inbox, so the following TakeAll
    // empties it for good.
    AntClearCallbackSink(inbox_.get());
    inbox_->api = nullptr;
    std::uint64_t dropped = 0;
    inbox_->TakeAll(dropped);  // what is still queued belongs to the closed connection
    Host().delay(AntDelay);
    // The stick is reset and closed last, after every callback and channel it served has been
    // removed.
    if (progress_.stick) {
        a.ResetSystem();
        Host().delay(AntDelay);
        a.Close();
        progress_.stick = false;
    }
    SetConnected(false);
}

// ---- Receiving ----

void TDWInterface::DrainInbox() {
    // A wake-up that arrives while a handler runs inside a delay returns here; the outer loop
    // below picks up its items.
    if (draining_) return;  // the running pass below takes what arrived meanwhile
    struct DrainGuard {
        bool& flag;
        explicit DrainGuard(bool& f) : flag(f) { flag = true; }
        ~DrainGuard() { flag = false; }
    } guard(draining_);
    const std::uint64_t generation = generation_;
    // Keeps taking batches until one comes back empty, because handlers may let new items arrive
    // between batches.
    for (;;) {
        std::uint64_t dropped = 0;
        std::deque<AntQueued> items = inbox_->TakeAll(dropped);
        if (dropped > 0) {
            // dropped_ accumulates over the connection, since RunSetup resets it, so the message
            // shows the running total.
            dropped_ += dropped;
            StatusMessage("Dropped ANT messages = " + std::to_string(dropped_));
        }
        if (items.empty()) return;
        for (const AntQueued& item : items) {
            // A handler closed the interface: the rest belongs to a closed connection.
            if (generation != generation_ || !(progress_.responses || progress_.events)) return;
            HandleQueued(item);
        }
    }
}

void TDWInterface::HandleQueued(const AntQueued& item) {
    if (item.kind == AntQueued::Status) {
        StatusMessage(item.text);
        return;
    }
    if (item.kind == AntQueued::Response) {
        // A response to a command counts as valid data, which ends the open's wait for data just
        // as a data page does.
        FValidData = true;
        Protocol = dvpDV3WI;
        StatusMessage(AntResponseText(item.channel, item.code, item.bytes));
        return;
    }
    const std::uint64_t generation = generation_;
    AntEventResult r = pages_.Decode(item.channel, item.code, item.bytes);
    FDataSeen = true;
    if (r.page) {
        FValidData = true;
        Protocol = dvpDV3WI;
    }
    // Only the first device text reported during a connection is kept.
    if (r.deviceText && DeviceText.empty()) DeviceText = *r.deviceText;
    for (const std::string& text : r.status) {
        StatusMessage(text);
        // Each status handler may close the interface. The generation check keeps the rest of this
        // event from reaching a closed connection.
        if (generation != generation_) return;
    }
    if (r.page) {
        if (auto handler = OnUpdateCounters) handler(*this);
    }
    if (r.packet && generation == generation_) HandlePacket(*r.packet);
    for (std::uint16_t wheel : r.wheels) {
        if (generation != generation_) return;
        HandleWheelValue(wheel);
    }
}

void TDWInterface::HandlePacket(const std::string& text) {
    FValidData = true;
    Protocol = dvpDV3WI;
    if (auto handler = OnRawPacket) handler(*this, text);
}

void TDWInterface::HandleWheelValue(std::uint16_t value) {
    // A wheel value that arrives while a pulse is being processed is dropped, not queued.
    if (FReceiving) return;
    // OnWheelData is raised before the state check, so handlers also see values while the
    // interface is pausing or paused.
    if (auto handler = OnWheelData) handler(*this, value);
    struct ReceiveGuard {
        bool& flag;
        explicit ReceiveGuard(bool& f) : flag(f) { flag = true; }
        ~ReceiveGuard() { flag = false; }
    } guard(FReceiving);
    FDataSeen = true;
    FValidData = true;
    Protocol = dvpDV3WI;
    if (FState == dvsClosing || FState == dvsClosed || FState == dvsPausing || FState == dvsPaused) return;
    // PrevInterval keeps the previous interval for the calculation before the new one replaces it.
    calc_.PrevInterval = calc_.Interval;
    calc_.Interval = AntWheelInterval(value);
    // One pulse per value: the radio carries no missed-pulse gaps to split.
    calc_.ProcessPulses(1, FClock->tickMs());
}

}  // namespace pelm
