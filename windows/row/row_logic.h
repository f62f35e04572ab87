#pragma once
// What the row window (TfrmRow) does with its device's events, without a screen: raw
// samples per wheel pulse, the force curve of the drive, each stroke at the index of its
// number, the session average, intervals, the workout target with the summary
// interpolated to it, the session states, the value display and the protocol-error
// tolerance. The window owns one RowLogic, forwards every device event to it and binds
// the notifications of IRowLogicHost to its widgets.
//
// Re-entry: RowCloseInterface may close the interface at once; the interface then raises
// Closing and Closed, which the window forwards back into OnClosing and OnClosed while
// the stroke is still being handled. RowLogic is written for that. Everything modal (the
// results dialog, the automatic close, the protocol-error box) is only requested through
// the RowPost... calls: the window runs those after the device event has returned.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/untTypes.h"

namespace pelm {

class PluginHost;
class TValueData;

// What the window does after a stroke to the training window showing the record.
enum class TrainingRefresh {
    Strokes,  // the stroke table only (TfrmTraining.UpdateStrokeData)
    All,      // every page (TfrmTraining.UpdateTraining)
};

// The end of a session, carried out by the window after the device event returned.
struct SessionEndRequest {
    bool showResults = false;   // the results dialog over the training window's record
    bool autoClose = false;     // then an information box with closeText, and both windows close
    bool shutdown = false;      // the computer is switched off when the program ends
    std::string closeText;      // "<title> will now close." [+ the automatic-save note]
};

// The main window's options the stroke road reads.
struct RowOptions {
    bool audibleCatch = false;  // tones at the catch and at the finish
    int autoClose = 0;          // 0 off, 1 close the program after a finished session, 2 also power off
    bool autoSave = false;
    std::string appTitle;       // the program's title for the automatic-close text
};

// Notifications of the stroke road. They run inside a device event: an implementation
// updates displays or queues work, but never deletes the interface and never runs a modal
// dialog or a nested event loop there. The defaults do nothing.
class IRowLogicHost {
public:
    virtual ~IRowLogicHost() = default;

    virtual void RowLog(const std::string& line) { (void)line; }               // memLog
    virtual void RowStatus(int panel, const std::string& text) { (void)panel; (void)text; }
    virtual void RowHideMessage() {}                                           // message window
    virtual void RowTone(unsigned frequencyHz, int durationMs) { (void)frequencyHz; (void)durationMs; }
    // A raw sample was stored at index: the "Data" grid row, the "Heart" and "Wheel"
    // charts, the pulse indicator panel.
    virtual void RowRawSample(int index, double wheel, int heartRaw, int heartCorrected) {
        (void)index; (void)wheel; (void)heartRaw; (void)heartCorrected;
    }
    virtual void RowDriveStarted() {}  // the left chart's two series cleared
    // A force point arrived; the points of PointLength/PointForce from puls on still
    // hold the previous drive (the chart's grey tail). force is as delivered, shownForce
    // after the filter.
    virtual void RowForcePoint(int puls, double length, double force, double shownForce) {
        (void)puls; (void)length; (void)force; (void)shownForce;
    }
    // The drive ended: left chart rebuilt, force-curve table, analysis windows.
    virtual void RowDriveEnded() {}
    // The training monitor's curve of the last stroke was stored: left chart redrawn.
    virtual void RowCurveReceived() {}
    // After a stroke, once the value areas were repainted: the right chart and the
    // status bar (progress ruler).
    virtual void RowStrokeShown() {}
    virtual void RowTrainingChanged(TrainingRefresh what) { (void)what; }
    // A reset cleared the record: charts rebuilt, the text page built again.
    virtual void RowSessionReset() {}
    virtual void RowParamsTimer(bool running) { (void)running; }  // tmrParams
    virtual void RowStateChanged() {}                              // button caption, focus
    virtual void RowRowingTime(double days) { (void)days; }        // the RowingTime statistic grows
    virtual void RowSaveLayout() {}
    // With automatic saving on: whether closing the session's training window will
    // write it to a file. The close text promises the save only then.
    virtual bool RowSessionSavedAutomatically() { return true; }

    // Requests. Close the device (Close may raise Closing and Closed at once).
    virtual void RowCloseInterface() = 0;
    // Post: run after the device event has returned.
    virtual void RowPostSessionEnd(const SessionEndRequest& request) = 0;
    // Post: the default beep and ShowProtocolError (the interface is closed already).
    virtual void RowPostProtocolError() = 0;
};

// Time as the stroke road sees it; the defaults are the system clock and NowTimeStr.
struct RowClock {
    std::function<TDateTimeValue()> now;      // days since 1899-12-30
    std::function<std::string()> timeText;    // the current time in the long time format
};

// One raw sample of a wheel pulse, with what the interface knew at that moment.
struct RawSample {
    double wheel = 0;           // wheel-pulse interval, s
    int heartRaw = 0;
    int heartCorrected = 0;
    bool calculating = true;    // the interface's DoCalculate: false during the start countdown
    bool flywheelTurning = true;  // TDVInterface.AllMagnetsValid
};
// The session's target: GetWorkoutTarget, or 0 (no target) for a limit of 0 or below.
int SessionTarget(const TVtgIni& settings);
// Raw ticks of a wheel interval: trunc(wheel x 614000), 65535 from 65535 on; 0 for a
// negative or undefined interval.
std::uint16_t WheelTicks(double wheel);
// The hint added to a device error that says the serial port refused its user.
inline constexpr std::string_view SerialGroupHint =
    "Serial devices belong to the group dialout; a user outside it cannot open them "
    "(sudo adduser $USER dialout, then log in again).";
// The error box of a device error: its text, and for a refused permission the hint.
std::string DeviceErrorText(std::string_view error);
// The protocol-error tolerance: fewer than 10 errors before any sample, afterwards
// errors x 10 below the sample count.
bool ProtocolErrorTolerated(std::uint32_t errors, std::uint32_t samples);
// The incorrect-protocol message of ShowProtocolError: the protocols of the set joined
// by " or ", the Test hint unless fromTest.
std::string ProtocolErrorText(TPelmProtocolSet protocols, bool fromTest, std::string_view fileDescription,
                              std::string_view website, std::string_view email);

class RowLogic {
public:
    static constexpr int PointCount = CurveSampleCount;  // force points per drive, 1..80
    static constexpr std::uint32_t TicksPerSecond = 614000;
    static constexpr std::size_t RawGrowth = 10000;
    static constexpr int StrokeGrowth = 100;

    explicit RowLogic(IRowLogicHost& host, RowClock clock = {});
    RowLogic(const RowLogic&) = delete;
    RowLogic& operator=(const RowLogic&) = delete;

    // The record written into (the training window's; nullptr: events are ignored), the
    // value display (may be nullptr) and the plug-in (may be nullptr).
    void SetTraining(TTraining* training) { training_ = training; }
    TTraining* Training() const { return training_; }
    void SetValueData(TValueData* data) { values_ = data; }
    void SetPlugin(PluginHost* plugin) { plugin_ = plugin; }
    void SetOptions(RowOptions options) { options_ = std::move(options); }
    const RowOptions& Options() const { return options_; }
    // Start mode "warming up" before its restart: no intervals, no target, no rest shown.
    void SetWarmingUp(bool warmingUp) { warmingUp_ = warmingUp; }
    bool WarmingUp() const { return warmingUp_; }

    // The record part of TfrmRow.ResetSession: the stroke-road state, the record
    // (ResetTraining), the current curve, the force points and the value display.
    void ResetSession();

    // ---- Device events, in the order the interface raises them ----
    void OnStateChange(TPelmState newState, std::string_view interfaceName, std::string_view sourceName);
    void OnOpened();
    void OnPaused();
    void OnContinued();
    void OnError(const std::string& text);
    void OnRawData(const RawSample& sample);
    void OnStartingStroke();
    void OnForceData(int puls, double length, double force);
    void OnStartingRecover();
    void OnStrokeData(const TVtgStrokeData& data);
    void OnForceCurve(const TVtgForceCurve& data);  // the training monitor's curve
    void OnWorkoutStarted() { dataSeen_ = true; }
    // Where every session ends, whichever way (its target, a disconnect, the row window,
    // its training window or the program closing: each closes the device): the record
    // keeps the strokes and raw samples rowed and the summary of its last stroke.
    void OnClosing();
    void OnClosed();
    void OnProtocolError();

    // ---- The value display ----
    // The stroke parameters of the last stroke into the value data; with a target the
    // limit's parameter shows what remains and no value below 0.
    void UpdateValues();
    // Values reset; the limit's parameter shows the limit, every other one 0.
    void ResetValueTargets();

    // ---- State ----
    int LastStroke() const { return lastStroke_; }
    int HighestStroke() const { return highestStroke_; }
    int LastForceIndex() const { return lastForceIndex_; }
    int IntervalNumber() const { return intervalNumber_; }
    int IntervalPhase() const { return intervalPhase_; }  // 0 work, 1 rest
    const TVtgStrokeData& IntervalReference() const { return intervalReference_; }
    const TVtgForceCurve& CurrentCurve() const { return currentCurve_; }
    double PointLength(int puls) const;  // 1..80; 0 outside
    double PointForce(int puls) const;
    bool TargetReached() const { return targetReached_; }
    bool DataSeen() const { return dataSeen_; }
    void SetDataSeen(bool seen) { dataSeen_ = seen; }
    std::uint32_t SampleCount() const { return sampleCount_; }
    int RawIndex() const { return rawIndex_; }
    std::uint32_t ProtocolErrors() const { return protocolErrors_; }
    TDateTimeValue RowStart() const { return rowStart_; }
    TDateTimeValue RowingStart() const { return rowingStart_; }
    // What the progress ruler shows: the target (0: none, or warming up) and the progress
    // of the last stroke, held at the target once it is reached.
    double Progress() const;
    int ProgressTarget() const;

private:
    struct IntervalEnds {
        double work = 0;
        double rest = 0;
    };
    IntervalEnds EndsOf(int k) const;
    TVtgStrokeData StrokeBefore(int n) const;
    bool BigSprocket() const;
    void StoreStroke(int n, const TVtgStrokeData& data);
    void AverageHeldStrokes();
    bool HandleIntervals(int n);
    void CompleteInterval(int n);
    void TestTarget(int n);
    void InterpolateSummary(int n, double target, double cur);
    void FinishStroke(int n, bool intervalCompleted);
    int TrimCount() const;
    void Tone(unsigned frequencyHz);
    TDateTimeValue Now() const;

    IRowLogicHost& host_;
    RowClock clock_;
    TTraining* training_ = nullptr;
    TValueData* values_ = nullptr;
    PluginHost* plugin_ = nullptr;
    RowOptions options_;
    bool warmingUp_ = false;

    int lastStroke_ = 0;
    int highestStroke_ = 0;  // the trim point at closing, even when numbering went back
    int lastForceIndex_ = 0;
    int intervalNumber_ = 1;
    int intervalPhase_ = 0;
    TVtgStrokeData intervalReference_{};
    TVtgForceCurve currentCurve_{};
    std::array<double, PointCount + 1> pointLength_{};  // index 0 unused
    std::array<double, PointCount + 1> pointForce_{};
    bool targetReached_ = false;
    bool dataSeen_ = false;
    std::uint32_t sampleCount_ = 0;
    int rawIndex_ = 0;
    std::uint32_t protocolErrors_ = 0;
    TDateTimeValue rowStart_ = 0;
    TDateTimeValue rowingStart_ = 0;
};

}  // namespace pelm
