#pragma once
// The stroke calculation of the binary wheel-pulse family: one record per flywheel pulse,
// spike filter, turn average, kinetic and drag energy, handle force, drive and recovery
// detection, one TVtgStrokeData per drive, the heart filter, the pulse-validity history
// and the magnet test. Plain C++: the interface object sets the pulse fields, passes
// the monotonic time in ms and receives the events; it owns no port and no timer.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// The monitor counts wheel intervals in ticks of 1/614000 s; 32767 means "no pulse".
constexpr double WheelTicksPerSecond = 614000.0;
constexpr int WheelNoPulseCount = 32767;
// The longest measurable interval; anything longer means the flywheel stands.
constexpr double MaxWheelInterval = 32767.0 / 614000.0;

// Double to Single as the original's arithmetic did it: values beyond the Single range
// become infinite (a plain cast of those is undefined).
inline float SaturatedSingle(double x) {
    constexpr double maxSingle = 3.4028234663852886e38;
    if (x > maxSingle) return std::numeric_limits<float>::infinity();
    if (x < -maxSingle) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);  // NaN stays NaN
}

enum class StrokePhase : std::uint8_t { None = 0, Drive = 1, Recovery = 2 };

// One pulse of the calculation; element 0 of the array is a resting-flywheel sentinel.
struct TPulseRecord {
    double Interval = 0;          // wheel interval after filtering, s
    double AverageInterval = 0;   // mean interval over the last turn, s
    double Time = 0;              // s since the start of the calculation
    double RelativeChange = 0;    // 1 - previous / this AverageInterval
    std::int32_t Count = 0;       // pulse number within the drive
    double DragSample = 0;        // drag estimate of a recovery pulse
    double InvSquare = 0;         // 1 / AverageInterval^2
    double KineticDelta = 0;      // J
    double DragEnergy = 0;        // J
    double Force = 0;             // mean handle force over this pulse, N
    double Heart = 0;             // filtered heart rate at this pulse
};

// The rower and machine settings (published properties of the binary family).
struct StrokeSettings {
    double Weight = 85.0;               // kg
    TPelmBoatType BoatType = dvb1x;
    int Cog = 11;                       // sprocket teeth
    double ElastConst = 10.7;           // elastic cord constant, N/m
    double Inertia = 0.1088;            // flywheel, kg m^2
    double Link = 0.008;                // chain pitch per tooth, m
    int Magnets = 4;                    // pulses per flywheel turn
    double Tension = 21.0;              // elastic cord pre-tension, N
    int StrokeTrigger = 0;              // N; a drive ends when the force falls to it
    int ThresHold = 0;                  // N; end-of-drive test
    bool RawHeartRate = false;          // use the decoded heart value unfiltered
    bool DoCalculate = false;           // the calculation runs only while set
};

// Constants derived from the settings by CalcConstants.
struct StrokeConstants {
    double SpeedDivisor = 1;      // (Weight + 17.5)^(1/6)
    double Mass = 0;              // Weight + 17.5, kg
    double PulsesPerRadian = 0;   // M / 2pi
    double InertiaPerPulse = 0;   // (M / 2pi) * I
    double PulseTravel = 0;       // handle travel per pulse, m
    double KineticFactor = 0;     // kinetic energy = factor * InvSquare
    double HalfElasticity = 0;    // ElastConst / 2
    double BoatFactor = 0;
};

class StrokeCalculator {
public:
    StrokeCalculator();

    StrokeSettings Settings;

    // Pulse-source fields, set by the frame decoder or the demo player before each
    // ProcessPulses call (the magnet test writes PrevInterval too).
    double Interval = 0;      // s
    double PrevInterval = 0;  // s
    int HeartRaw = 0;         // decoded heart value
    double HeartRate = 0;     // filtered heart rate (the previous pulse's until ProcessPulse)

    // The interface's state, asked before the calculation and after every event it
    // raises: a handler that closes the interface ends the calculation at once.
    // Unset means dvsOpened.
    std::function<TPelmState()> State;

    // Events, all optional.
    std::function<void()> OnStartingStroke;
    std::function<void(int puls, double length, double force, double deltaTime)> OnForceData;
    std::function<void(const TVtgStrokeData& data)> OnStrokeData;
    std::function<void()> OnStartingRecover;
    std::function<void(double wheel, int heartRaw, int heartCorrected)> OnRawData;
    std::function<void(double interval, int heartRaw)> OnWriteRawLog;  // raw log, before the rest
    std::function<void()> OnBeep;                                      // an unmeasurable interval

    // Prepare of an open: ResetCalculation, then CalcConstants.
    void Prepare(std::int64_t nowMs);
    void ResetCalculation(std::int64_t nowMs);
    void CalcConstants();

    // The per-pulse pipeline, k times for an interval split into k pulses: raw log,
    // ShiftPulseValidity, MagnetTest, OnRawData, ProcessPulse(k != 1).
    void ProcessPulses(int k, std::int64_t nowMs);
    // One pulse of the calculation; nowMs is a monotonic tick count in ms.
    void ProcessPulse(bool split, std::int64_t nowMs);

    // Close of the interface: phase none and every validity entry false.
    void Stop();

    void ShiftPulseValidity();
    bool AllMagnetsValid() const;
    void MagnetTest();
    void ResetMagnetTest();

    double AverageWheelInterval();
    double FilteredHeartRate();
    double LimitHeartValue();
    bool IsDriveEnd(int n) const;

    std::string GetPulseIndicator() const;
    std::string GetMagnetPattern() const;
    std::string GetMagnetStatistics() const;

    // Read access for the interface, the row window and tests.
    bool Busy() const { return busy_; }
    bool Turning() const { return turning_; }
    StrokePhase Phase() const { return phase_; }
    int PulseIndex() const { return pulseIndex_; }
    std::int64_t TotalPulses() const { return totalPulses_; }
    int DriveStart() const { return driveStart_; }
    int RecoveryStart() const { return recoveryStart_; }
    int StrokeNumber() const { return strokeNumber_; }
    double DragFactor() const { return dragFactor_; }
    double EnergySum() const { return energySum_; }
    double Distance() const { return distance_; }
    int MagnetIndex() const { return magnetIndex_; }
    const StrokeConstants& Constants() const { return k_; }
    const TVtgStrokeData& StrokeData() const { return strokeData_; }
    const TPulseRecord& Record(int i) const { return pulses_[static_cast<std::size_t>(i)]; }
    std::size_t RecordCount() const { return pulses_.size(); }

private:
    TPelmState CurrentState() const;
    bool Closed() const;                 // the interface left the running states
    int MagnetCount() const;             // Magnets, at least 1 for every index window
    void GrowPulses();
    bool ReportIdleStroke(std::int64_t nowMs);
    bool StartDrive();
    bool DrivePulse(int j, int puls, bool endTest, bool& end);
    bool EndDrive();
    bool RecoveryPulse();
    void ComputeStroke();

    StrokeConstants k_;
    std::vector<TPulseRecord> pulses_;
    std::vector<double> intervalHistory_;
    std::vector<bool> validity_;
    std::vector<double> heartHistory_;
    std::vector<double> magnetDiff_;
    std::vector<TPelmMagnet> magnetClass_;
    std::vector<std::int64_t> magnetSmaller_, magnetEqual_, magnetGreater_;
    TVtgStrokeData strokeData_{};

    bool busy_ = false;
    bool turning_ = false;
    bool splitFlag_ = false;
    StrokePhase phase_ = StrokePhase::None;
    int pulseIndex_ = 0;
    std::int64_t totalPulses_ = 0;
    int driveStart_ = 0;
    int recoveryStart_ = 0;
    int strokeNumber_ = 0;
    double dragFactor_ = 0.0001;
    double energySum_ = 0;
    double lastDriveEnd_ = 0;
    double distance_ = 0;
    double elapsed_ = 0;
    std::int64_t stopTickMs_ = 0;
    std::int64_t lastStrokeMs_ = 0;
    int heartReject_ = 1;
    int magnetIndex_ = -1;
};

}  // namespace pelm
