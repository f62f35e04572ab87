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
#include "devices/hearthistory.h"
#include "devices/pulsehistory.h"

namespace pelm {

// The monitor counts wheel intervals in ticks of 1/614000 s; 32767 means "no pulse".
constexpr double WheelTicksPerSecond = 614000.0;
constexpr int WheelNoPulseCount = 32767;
// The longest measurable interval; anything longer means the flywheel stands.
constexpr double MaxWheelInterval = 32767.0 / 614000.0;

// Double to Single as the Windows runtime's arithmetic did it: values beyond the Single range
// become infinite (a plain cast of those is undefined).
inline float SaturatedSingle(double x) {
    constexpr double maxSingle = 3.4028234663852886e38;
    if (x > maxSingle) return std::numeric_limits<float>::infinity();
    if (x < -maxSingle) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);  // NaN stays NaN
}

// The first stroke's distance, from its energy (J), the moving mass (kg) and the time at
// its drive's end (s): the speed of a body of that mass and energy over half that time.
double FirstStrokeDistance(double energy, double mass, double endTime);

enum class StrokePhase : std::uint8_t { None = 0, Drive = 1, Recovery = 2 };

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
    bool IsDriveEnd(std::int64_t n) const;

    std::string GetPulseIndicator() const;
    std::string GetMagnetPattern() const;
    std::string GetMagnetStatistics() const;

    // Read access for the interface, the row window and tests.
    bool Busy() const { return busy_; }
    bool Turning() const { return turning_; }
    StrokePhase Phase() const { return phase_; }
    std::int64_t PulseIndex() const { return pulseIndex_; }
    std::int64_t TotalPulses() const { return totalPulses_; }
    std::int64_t DriveStart() const { return driveStart_; }
    std::int64_t RecoveryStart() const { return recoveryStart_; }
    int StrokeNumber() const { return strokeNumber_; }
    double DragFactor() const { return dragFactor_; }
    double EnergySum() const { return energySum_; }
    double Distance() const { return distance_; }
    int MagnetIndex() const { return magnetIndex_; }
    const StrokeConstants& Constants() const { return k_; }
    const TVtgStrokeData& StrokeData() const { return strokeData_; }
    // Record i while the calculation can still read it back, else a zero record.
    const TPulseRecord& Record(std::int64_t i) const;
    // Pulse records held: bounded by the magnets and the drive-start look-back, not by
    // the length of the session.
    std::size_t HistoryCapacity() const { return pulses_.Capacity(); }

private:
    TPelmState CurrentState() const;
    bool Closed() const;                 // the interface left the running states
    int MagnetCount() const;             // Magnets, at least 1 for every index window
    std::size_t Window() const;          // records the calculation reads back
    void SetDriveStart(std::int64_t start);
    void SetRecoveryStart(std::int64_t start);
    bool ReportIdleStroke(std::int64_t nowMs);
    bool StartDrive();
    bool DrivePulse(std::int64_t j, bool endTest, bool& end);
    bool EndDrive();
    bool RecoveryPulse();
    void ComputeStroke();

    StrokeConstants k_;
    PulseHistory pulses_;
    std::int64_t lookBack_ = 0;  // pulses of the 4 cm a drive is taken to start earlier
    std::vector<double> intervalHistory_;
    std::vector<bool> validity_;
    HeartHistory heartHistory_;
    std::vector<double> magnetDiff_;
    std::vector<TPelmMagnet> magnetClass_;
    std::vector<std::int64_t> magnetSmaller_, magnetEqual_, magnetGreater_;
    TVtgStrokeData strokeData_{};

    bool busy_ = false;
    bool turning_ = false;
    bool splitFlag_ = false;
    StrokePhase phase_ = StrokePhase::None;
    std::int64_t pulseIndex_ = 0;
    std::int64_t totalPulses_ = 0;
    std::int64_t driveStart_ = 0;
    std::int64_t recoveryStart_ = 0;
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
