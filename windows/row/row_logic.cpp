/*
 * Turns events from a rowing interface into the training record and into calls on the host, which
 * does all display, sound, logging and saving work. The clock can be injected, and system time is
 * used when it is not. The open, pause, continue and close handlers set the training's State to 2,
 * 3, 2 and 4. Raw samples go into training Raw starting at index 1. A drive resets the current
 * curve, force points fill per-pulse arrays and the curve, and the start of recovery hands the
 * curve to the plugin. Data handlers do nothing once the target is reached or when no training is
 * attached. OnClosing trims the record before OnClosed ends the session.
 */
#include "windows/row/row_logic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "windows/row/plugin_host.h"
#include "windows/values/ValueArea_data.h"

namespace pelm {

// A target of zero or below comes back as 0, which callers can read as no target.
int SessionTarget(const TVtgIni& settings) {
    const int target = GetWorkoutTarget(settings);
    return target > 0 ? target : 0;
}

// Converts seconds to ticks, truncated and saturated to 0..65535. NaN and negative inputs give 0
// because !(ticks > 0) is true for them.
std::uint16_t WheelTicks(double wheel) {
    // Compared before the conversion: a long pause would not fit the integer.
    const double ticks = std::trunc(wheel * RowLogic::TicksPerSecond);
    if (!(ticks > 0)) return 0;
    if (ticks >= 65535) return 65535;
    return static_cast<std::uint16_t>(ticks);
}

// The text is matched case-insensitively through an ASCII lowercase copy. On a match, the serial
// group hint is added after a carriage return, and the original casing is kept in the text shown.
std::string DeviceErrorText(std::string_view error) {
    // The serial layer's note on a refused open, or the system's own words for it.
    std::string lower(error);
    for (char& c : lower) c = LowerAscii(c);
    const bool refused = lower.find("permission denied") != std::string::npos ||
                         lower.find("'dialout' group") != std::string::npos;
    std::string text(error);
    if (refused) text += "\r" + std::string(SerialGroupHint);
    return text;
}

// With no samples, up to 9 errors are tolerated. Otherwise errors must stay below a tenth of the
// samples: 5 errors in 60 samples pass (50 < 60), but 6 do not (60 < 60 fails). The 64-bit product
// cannot overflow.
bool ProtocolErrorTolerated(std::uint32_t errors, std::uint32_t samples) {
    if (samples == 0) return errors < 10;
    return static_cast<std::uint64_t>(errors) * 10 < samples;
}

// Protocol names are joined with " or " in enum order. The hint about the Test button is added
// only when the error did not come from a test.
std::string ProtocolErrorText(TPelmProtocolSet protocols, bool fromTest, std::string_view fileDescription,
                              std::string_view website, std::string_view email) {
    std::string names;
    for (int p = 0; p < PelmProtocolCount; ++p) {
        if (!protocols.contains(static_cast<TPelmProtocol>(p))) continue;
        if (!names.empty()) names += " or ";
        names += ProtocolNames[static_cast<std::size_t>(p)];
    }
    std::string text = Format("Incorrect interface protocol.\r\r%s expected data using the following protocol : %s.\r\r",
                              {std::string(fileDescription), names});
    if (!fromTest) text += "Please use the [Test] button in the \"Connect\" dialogue first.\r\r";
    text += "For support questions or information on upgrade options, please ";
    text += "\r";
    text += Format("contact your local agent/reseller, visit %s ", {std::string(website)});
    text += "\r";
    text += Format("or send an e-mail to %s.", {std::string(email)});
    return text;
}

// A clock with a missing function gets the system time and time text, so Now() and the log lines
// never call an empty function.
RowLogic::RowLogic(IRowLogicHost& host, RowClock clock) : host_(host), clock_(std::move(clock)) {
    if (!clock_.now) clock_.now = [] { return pelm::Now(); };
    if (!clock_.timeText) clock_.timeText = [] { return NowTimeStr(); };
}

TDateTimeValue RowLogic::Now() const { return clock_.now(); }

bool RowLogic::BigSprocket() const { return training_ && training_->Ini.Sprocket != 0; }

// Pulses are numbered 1..PointCount and index the arrays directly; any other number gives 0.0.
double RowLogic::PointLength(int puls) const {
    return puls >= 1 && puls <= PointCount ? pointLength_[static_cast<std::size_t>(puls)] : 0.0;
}

double RowLogic::PointForce(int puls) const {
    return puls >= 1 && puls <= PointCount ? pointForce_[static_cast<std::size_t>(puls)] : 0.0;
}

// The tone lasts 50 ms and is played only when the audible catch option is on.
void RowLogic::Tone(unsigned frequencyHz) {
    if (options_.audibleCatch) host_.RowTone(frequencyHz, 50);
}

// Everything counted during a session starts over here: the interval numbering begins again at 1,
// and the raw and stroke indexes begin again at 0.
void RowLogic::ResetSession() {
    intervalNumber_ = 1;
    intervalPhase_ = 0;
    targetReached_ = false;
    lastStroke_ = 0;
    highestStroke_ = 0;
    lastForceIndex_ = 0;
    sampleCount_ = 0;
    rawIndex_ = 0;
    protocolErrors_ = 0;
    intervalReference_ = TVtgStrokeData{};
    // A training monitor sends no drive events, so a curve left from the last session
    // would be stored with the first stroke of this one.
    currentCurve_ = TVtgForceCurve{};
    if (training_) ResetTraining(*training_);
    host_.RowTrainingChanged(TrainingRefresh::All);
    pointLength_.fill(0.0);
    pointForce_.fill(0.0);
    host_.RowSessionReset();
    if (values_) values_->ResetValues();
    ResetValueTargets();
}

// ---- Connection states ----------------------------------------------------------------

void RowLogic::OnStateChange(TPelmState newState, std::string_view interfaceName, std::string_view sourceName) {
    host_.RowLog(Format("%s : %s %s @ %s", {clock_.timeText(), std::string(DeviceStateName(newState)),
                                            std::string(interfaceName), std::string(sourceName)}));
}

// rowStart_ is reset again by OnContinued, so the status clock counts from the latest start.
// rowingStart_ is set only here, so OnClosed can report the whole rowing time.
void RowLogic::OnOpened() {
    host_.RowStatus(5, "");
    rowStart_ = Now();
    if (training_) training_->State = 2;
    host_.RowStateChanged();
    rowingStart_ = Now();
    if (plugin_ && training_) plugin_->OnConnect(training_->Header, training_->Ini);
}

void RowLogic::OnPaused() {
    host_.RowParamsTimer(false);
    if (training_) training_->State = 3;
    host_.RowStateChanged();
}

void RowLogic::OnContinued() {
    host_.RowParamsTimer(true);
    host_.RowStatus(5, "");
    rowStart_ = Now();
    if (training_) training_->State = 2;
    host_.RowStateChanged();
}

void RowLogic::OnError(const std::string& text) {
    host_.RowHideMessage();
    host_.RowLog(Format("%s : * Error - %s *", {clock_.timeText(), text}));
    host_.RowStatus(5, "");
    host_.RowStateChanged();
}

// ---- Pulses and drives ----------------------------------------------------------------

void RowLogic::OnRawData(const RawSample& sample) {
    if (targetReached_ || !training_) return;
    // Status panel 5 shows the time since the latest start or continue, and it is updated with
    // every sample, even ones that are not calculating.
    host_.RowStatus(5, FormatDateTime("h:nn:ss", Now() - rowStart_));
    dataSeen_ = true;
    // Samples that are not calculating only mark that data arrived; they are not stored.
    if (!sample.calculating) return;
    if (sampleCount_ == 0) host_.RowHideMessage();
    // Keeps the pulse display alive while the rower rests.
    constexpr int pulseParam = 12;
    // Parameter 12 is the pulse. It is set here only while the flywheel stands still and only when
    // that parameter is shown, that is, when its Order is 0 or above.
    if (!sample.flywheelTurning && values_ && StrokeParameters[pulseParam].Order >= 0)
        values_->SetValue(pulseParam, true, sample.heartCorrected);
    ++sampleCount_;
    // The index is incremented before use, so the first sample lands at index 1. The array grows
    // in RawGrowth steps: size 1 with index 1 becomes 1 + RawGrowth.
    ++rawIndex_;
    auto& raw = training_->Raw;
    if (raw.size() <= static_cast<std::size_t>(rawIndex_))
        raw.resize(static_cast<std::size_t>(rawIndex_) + RawGrowth);
    TVtgRawData& r = raw[static_cast<std::size_t>(rawIndex_)];
    r.Ticks = WheelTicks(sample.wheel);
    // Only the low byte of the raw heart value is stored.
    r.Heart = static_cast<std::uint8_t>(sample.heartRaw & 0xFF);
    host_.RowRawSample(rawIndex_, sample.wheel, sample.heartRaw, sample.heartCorrected);
    if (plugin_) plugin_->OnPulse(sample.heartRaw, static_cast<float>(sample.wheel));
}

void RowLogic::OnStartingStroke() {
    if (targetReached_ || !training_) return;
    host_.RowStatus(3, "D");
    host_.RowDriveStarted();
    currentCurve_ = TVtgForceCurve{};
    Tone(1500);
}

void RowLogic::OnForceData(int puls, double length, double force) {
    if (targetReached_ || !training_) return;
    // The host receives both the raw force and the filtered one; only the filtered force, with
    // negative values set to 0, is stored.
    double f = force;
    if (force < 0) f = 0;
    // Spikes at the start of the very first drive are taken as the machine settling.
    const bool firstDrive = training_->Strokes.size() <= 1;
    // The first drive is any drive while the stroke list holds at most one entry. In it, a force
    // above 1000 on pulses 1..9 is stored as 0.
    if (puls < 10 && firstDrive && force > 1000) f = 0;
    host_.RowForcePoint(puls, length, force, f);
    // Pulses outside 1..PointCount are shown but never stored, and lastForceIndex_ keeps its
    // value.
    if (puls < 1 || puls > PointCount) return;
    const auto i = static_cast<std::size_t>(puls);
    pointLength_[i] = length;
    pointForce_[i] = f;
    // Curve samples are stored from index 0, so pulse 1 goes to Samples[0].
    currentCurve_.Samples[i - 1] = ClampToWord(f);
    lastForceIndex_ = puls;
}

void RowLogic::OnStartingRecover() {
    if (targetReached_ || !training_) return;
    // Forces from index lastForceIndex_ to the end are cleared, so a shorter drive does not keep
    // the points left over from the previous one.
    if (lastForceIndex_ >= 1 && lastForceIndex_ <= PointCount)
        std::fill(pointForce_.begin() + lastForceIndex_, pointForce_.end(), 0.0);
    host_.RowStatus(3, "R");
    host_.RowDriveEnded();
    Tone(1000);
    if (plugin_) plugin_->OnStroke(currentCurve_);
}

void RowLogic::OnForceCurve(const TVtgForceCurve& data) {
    if (targetReached_ || !training_) return;
    if (sampleCount_ == 0) host_.RowHideMessage();
    ++sampleCount_;
    TTraining& t = *training_;
    const auto n = static_cast<std::size_t>(lastStroke_);
    // A curve for a stroke not yet in both Strokes and Curves is dropped, but it was still counted
    // as a sample above.
    if (n >= t.Strokes.size() || n >= t.Curves.size()) return;
    std::copy(std::begin(data.Samples), std::end(data.Samples), std::begin(t.Curves[n].Samples));
    host_.RowCurveReceived();
    // The peak force is worked out from the copied curve and depends on whether the sprocket is
    // big, that is, Sprocket != 0.
    ComputePeakForce(t.Strokes[n], t.Curves[n], BigSprocket());
    AverageHeldStrokes();
}

// ---- Closing --------------------------------------------------------------------------

int RowLogic::TrimCount() const { return std::max(lastStroke_, highestStroke_); }

// Sizes and the workout summary are taken before trimming so that any change made here can be
// detected afterwards.
void RowLogic::OnClosing() {
    host_.RowParamsTimer(false);
    if (!training_) return;
    TTraining& t = *training_;
    const std::size_t strokes = t.Strokes.size(), curves = t.Curves.size(), raw = t.Raw.size();
    const TVtgWorkout summary = t.Workout;
    // The stroke count kept is the larger of the last stroke and the highest stroke seen.
    SetStrokeCount(t, TrimCount());
    // Raw keeps entries 0..rawIndex_, so the growth slack added by OnRawData is dropped.
    t.Raw.resize(static_cast<std::size_t>(rawIndex_) + 1);
    // A session ended at its target keeps the summary interpolated to the target.
    if (lastStroke_ > 0 && !targetReached_) t.Workout = StrokeWorkout(t.Strokes[static_cast<std::size_t>(lastStroke_)]);
    // A save during the session wrote the record as it was then: what the end changes in
    // a session with strokes is on no disk yet.
    const bool changed = t.Strokes.size() != strokes || t.Curves.size() != curves || t.Raw.size() != raw ||
                         std::memcmp(&t.Workout, &summary, sizeof summary) != 0;
    // A session with no strokes is never marked modified, even when trimming changed the sizes.
    if (changed && TrimCount() > 0)
        t.Header.Modified = 1;
    host_.RowTrainingChanged(TrainingRefresh::All);
}

void RowLogic::OnClosed() {
    if (training_) training_->State = 4;
    // All five status panels are cleared.
    for (int panel = 1; panel <= 5; ++panel) host_.RowStatus(panel, "");
    host_.RowStateChanged();
    const TDateTimeValue now = Now();
    // The rowing time is reported only when a start was recorded and the clock has moved past it.
    if (rowingStart_ > 0 && now > rowingStart_) host_.RowRowingTime(now - rowingStart_);
    if (plugin_ && training_) plugin_->OnClose(training_->Workout);
    host_.RowSaveLayout();
    // The results are requested only when the session did not stop at its target and some distance
    // was rowed.
    if (!targetReached_ && training_ && training_->Workout.Distance > 0) {
        SessionEndRequest request;
        request.showResults = true;
        host_.RowPostSessionEnd(request);
    }
}

void RowLogic::OnProtocolError() {
    // Each error is counted and compared with the samples seen so far. Once the share is too high,
    // the interface is closed before the protocol error is posted.
    ++protocolErrors_;
    if (ProtocolErrorTolerated(protocolErrors_, sampleCount_)) return;
    host_.RowCloseInterface();
    host_.RowPostProtocolError();
}

}  // namespace pelm
