#pragma once
// A deterministic rowing-machine simulator: a rower pulls the handle with a smooth,
// front-loaded force profile against an elastic return cord; the chain turns a
// flywheel (inertia I) braked by air drag (torque k * omega^2). The magnets' passing
// times are found exactly (integration in the angle domain), blurred by a little
// sensor jitter from a fixed seed and counted like the monitor does, in ticks of
// 1/614000 s. It generates the demonstration recording and is the physics reference
// of the stroke-calculation tests. Header-only, standard library only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace pelm::flysim {

constexpr double TicksPerSecond = 614000.0;

struct Machine {
    double Inertia = 0.1088;   // kg m^2
    double DragK = 1.0e-4;     // drag torque / omega^2, N m s^2
    int Magnets = 4;
    int Cog = 11;              // sprocket teeth
    double Link = 0.008;       // chain pitch, m
    double Tension = 21.0;     // cord pre-tension, N
    double ElastConst = 10.7;  // cord stiffness, N/m
    // Chain travel per radian of the flywheel.
    double Radius() const { return Cog * Link / (2 * std::numbers::pi); }
};

// What the rower does in one stroke.
struct StrokePlan {
    double RatePerMin = 24;    // strokes per minute
    double PeakForceN = 300;   // peak chain force (above the cord's pull)
    double LengthM = 1.30;     // handle travel of the drive
};

struct Session {
    Machine machine;
    double StartOmega = 3.0;           // rad/s when the first drive begins
    double JitterSeconds = 2e-6;       // sensor timing noise (standard deviation)
    std::uint64_t Seed = 1;
    std::size_t MaxIntervals = 0;      // stop after this many pulses (0: by time)
    double DurationSeconds = 120;      // stop at the first catch after this (MaxIntervals 0)
    std::function<StrokePlan(int stroke, double time)> Plan;
};

// The truth of one simulated stroke.
struct StrokeTruth {
    double CatchTime = 0;       // s
    double FinishTime = 0;      // s
    double NextCatchTime = 0;   // s
    double LengthM = 0;         // handle travel
    double ChainWork = 0;       // J done on the chain (rower's work minus the cord's)
    double ElasticWork = 0;     // J stored in the cord
    double OmegaCatch = 0;
    double OmegaFinish = 0;
    double RatePerMin() const { return 60.0 / (NextCatchTime - CatchTime); }
};

struct Result {
    std::vector<double> PulseTimes;       // exact magnet passing times, s
    std::vector<std::uint32_t> Ticks;     // counted intervals, one per pulse after the first
    std::vector<StrokeTruth> Strokes;     // strokes whose recovery ended too
    std::size_t DrivesCompleted = 0;      // including a last stroke cut off in its recovery
};

// Handle force shape over the drive, u in 0..1: rises fast, peaks near 40 %, ends at 0.
inline double ForceShape(double u) {
    if (u <= 0 || u >= 1) return 0;
    return std::sin(std::numbers::pi * std::pow(u, 0.8));
}

// Gaussian noise from a fixed seed (splitmix64 and Box-Muller), the same on every platform.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Uniform() {  // (0, 1)
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }
    double Gauss() {
        const double u1 = Uniform();
        const double u2 = Uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

private:
    std::uint64_t state_;
};

class Simulator {
public:
    explicit Simulator(const Session& s) : s_(s), noise_(s.Seed) {
        step_ = 2 * std::numbers::pi / std::max(1, s.machine.Magnets);
        e_ = s.StartOmega * s.StartOmega;
        nextMagnet_ = 0;
        Crossing();  // the run starts with a magnet at the sensor
    }

    Result Run() {
        int stroke = 0;
        while (!Done()) {
            const StrokePlan plan = s_.Plan ? s_.Plan(stroke, t_) : StrokePlan{};
            StrokeTruth truth;
            truth.CatchTime = t_;
            truth.OmegaCatch = std::sqrt(e_);
            Drive(plan, truth);
            if (Done()) break;
            ++result_.DrivesCompleted;
            truth.FinishTime = t_;
            truth.OmegaFinish = std::sqrt(e_);
            const double period = 60.0 / plan.RatePerMin;
            const double nextCatch = std::max(truth.CatchTime + period, t_ + 0.3);
            Recover(nextCatch);
            if (Done()) break;
            truth.NextCatchTime = t_;
            result_.Strokes.push_back(truth);
            ++stroke;
        }
        return result_;
    }

private:
    bool Done() const {
        if (s_.MaxIntervals > 0) return result_.Ticks.size() >= s_.MaxIntervals;
        return t_ >= s_.DurationSeconds;
    }

    void Crossing() {
        result_.PulseTimes.push_back(t_);
        const double seen = t_ + s_.JitterSeconds * noise_.Gauss();
        const auto count = static_cast<std::int64_t>(std::floor(seen * TicksPerSecond));
        if (haveCount_ && (s_.MaxIntervals == 0 || result_.Ticks.size() < s_.MaxIntervals))
            result_.Ticks.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(count - lastCount_, 0)));
        lastCount_ = count;
        haveCount_ = true;
        nextMagnet_ += step_;
    }

    // d/dtheta of (omega^2, t) while the chain drives the flywheel.
    void Derivs(double theta, double e, double& de, double& dt) const {
        const Machine& m = s_.machine;
        const double x = (theta - catchTheta_) * m.Radius();
        const double torque = plan_.PeakForceN * ForceShape(x / plan_.LengthM) * m.Radius();
        de = 2 * (torque - m.DragK * e) / m.Inertia;
        dt = 1 / std::sqrt(std::max(e, 1e-12));
    }

    void Rk4(double h) {
        double k1e, k1t, k2e, k2t, k3e, k3t, k4e, k4t;
        Derivs(theta_, e_, k1e, k1t);
        Derivs(theta_ + h / 2, e_ + h / 2 * k1e, k2e, k2t);
        Derivs(theta_ + h / 2, e_ + h / 2 * k2e, k3e, k3t);
        Derivs(theta_ + h, e_ + h * k3e, k4e, k4t);
        e_ += h / 6 * (k1e + 2 * k2e + 2 * k3e + k4e);
        t_ += h / 6 * (k1t + 2 * k2t + 2 * k3t + k4t);
        theta_ += h;
    }

    void Drive(const StrokePlan& plan, StrokeTruth& truth) {
        const Machine& m = s_.machine;
        plan_ = plan;
        catchTheta_ = theta_;
        const double e0 = e_;
        dragWork_ = 0;
        // Drag work over the drive, integrated alongside: k * omega^2 * dtheta.
        const double thetaEnd = catchTheta_ + plan.LengthM / m.Radius();
        const double hMax = step_ / 64;
        while (theta_ < thetaEnd && !Done()) {
            const double target = std::min(thetaEnd, nextMagnet_);
            const double span = target - theta_;
            const int n = std::max(1, static_cast<int>(std::ceil(span / hMax)));
            for (int i = 0; i < n; ++i) {
                const double eBefore = e_;
                Rk4(span / n);
                dragWork_ += m.DragK * (eBefore + e_) / 2 * (span / n);
            }
            theta_ = target;
            if (target == nextMagnet_) Crossing();
        }
        truth.LengthM = plan.LengthM;
        truth.ChainWork = 0.5 * m.Inertia * (e_ - e0) + dragWork_;
        truth.ElasticWork = (m.Tension + m.ElastConst * plan.LengthM / 2) * plan.LengthM;
    }

    // Free spin until the given time: omega^2 and t are known in closed form.
    void Recover(double untilTime) {
        const Machine& m = s_.machine;
        const double a = m.DragK / m.Inertia;
        while (!Done()) {
            const double w0 = std::sqrt(e_);
            const double ahead = nextMagnet_ - theta_;
            // Without drag the wheel keeps its speed.
            const double tMagnet = a > 0 ? t_ + (std::exp(a * ahead) - 1) / (a * w0) : t_ + ahead / w0;
            if (tMagnet > untilTime) {
                const double dTheta = a > 0 ? std::log(1 + a * w0 * (untilTime - t_)) / a : w0 * (untilTime - t_);
                e_ *= std::exp(-2 * a * dTheta);
                theta_ += dTheta;
                t_ = untilTime;
                return;
            }
            e_ *= std::exp(-2 * a * (nextMagnet_ - theta_));
            theta_ = nextMagnet_;
            t_ = tMagnet;
            Crossing();
        }
    }

    Session s_;
    Noise noise_;
    Result result_;
    StrokePlan plan_;
    double step_ = 0;
    double theta_ = 0;
    double t_ = 0;
    double e_ = 0;           // omega^2
    double nextMagnet_ = 0;
    double catchTheta_ = 0;
    double dragWork_ = 0;
    std::int64_t lastCount_ = 0;
    bool haveCount_ = false;
};

inline Result Simulate(const Session& s) { return Simulator(s).Run(); }

// The demonstration recording: about 33 minutes of an 85 kg rower on the default
// machine with a drag of k = 1.2e-4 N m s^2: five minutes of warm-up at 22 strokes/min,
// twenty minutes at 24 alternating easier and harder minutes, three minutes of sprint
// at 28 and a cool-down at 22, with a little stroke-to-stroke variation. The start
// speed and the sprint force are tuned (flywheel_sim --tune) so that the intervals
// span exactly 6296 to 9210 ticks; 159479 intervals are recorded.
struct DemoTuning {
    double StartOmega;     // rad/s
    double SprintForceN;   // N
};
constexpr std::size_t DemoRecordCount = 159479;
constexpr std::uint32_t DemoMinTicks = 6296;
constexpr std::uint32_t DemoMaxTicks = 9210;
constexpr DemoTuning DemoTuned{104.78515625, 740.625};

inline Session DemoSession(DemoTuning tuning = DemoTuned) {
    Session s;
    s.machine.DragK = 1.2e-4;
    s.StartOmega = tuning.StartOmega;
    s.Seed = 7;
    s.MaxIntervals = DemoRecordCount;
    auto variation = std::make_shared<Noise>(99);
    const double sprint = tuning.SprintForceN;
    s.Plan = [variation, sprint](int, double t) {
        StrokePlan p;
        const double v = 1 + 0.03 * variation->Gauss();
        if (t < 300) {
            p.RatePerMin = 22;
            p.PeakForceN = 740;
        } else if (t < 1500) {
            p.RatePerMin = 24;
            p.PeakForceN = (static_cast<int>(t / 60) % 2) ? 780 : 740;
        } else if (t < 1680) {
            p.RatePerMin = 28;
            p.PeakForceN = sprint;
        } else {
            p.RatePerMin = 22;
            p.PeakForceN = 740;
        }
        p.PeakForceN *= v;
        p.RatePerMin += 0.3 * variation->Gauss();
        p.LengthM = 1.30 + 0.02 * variation->Gauss();
        return p;
    };
    return s;
}

// The recording as raw pulse file bytes: "MIL ", version 0.9.7.0, then per interval
// the tick count (little-endian word) and the heart byte 30 (no receiver).
inline std::vector<std::uint8_t> DemoRecording(DemoTuning tuning = DemoTuned) {
    const Result r = Simulate(DemoSession(tuning));
    std::vector<std::uint8_t> bytes = {'M', 'I', 'L', ' ', 0x00, 0x07, 0x09, 0x00};
    bytes.reserve(8 + 3 * r.Ticks.size());
    for (std::uint32_t t : r.Ticks) {
        const std::uint32_t word = std::min<std::uint32_t>(t, 65535);
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(30);
    }
    return bytes;
}

}  // namespace pelm::flysim
