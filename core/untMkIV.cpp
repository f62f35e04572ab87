/*
 * Decodes the three MkIV dumps into a training. Each public reader lets ReadDump run the matching
 * header check first, then reopens the file as a BinaryReader and runs a body on an MkIVReader.
 * Its record readers take fixed-size records strictly in file order: the prologue (header, skipped
 * block, user block, workout), then, by dump kind, stroke, curve, interval and summary records. A
 * short or malformed record stops the chain through fail, and an I/O error overrides the result.
 */
#include "core/untMkIV.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "platform/binfile.h"
#include "platform/floatconv.h"
#include "platform/format.h"
#include "platform/recordfield.h"

namespace pelm {

namespace {

// The first four header bytes must match these, and header byte 5 must be the dump kind asked for.
constexpr char MkIVMagic[4] = {'M', 'k', 'I', 'V'};
// A second user-block byte equal to this gives sprocket setting 0; any other value gives 1.
constexpr std::uint8_t SmallSprocketTeeth = 10;
constexpr std::int64_t MkIVPrologueSize =
    MkIVHeaderSize + MkIVSkippedBlockSize + MkIVUserBlockSize + MkIVWorkoutSize;
// The prologue is 16 + 28 + 4 + 28 = 76 bytes, so a user dump is its prologue alone, and a stroke
// dump adds one 48-byte stroke and one 76-byte curve to make 200.
static_assert(MkIVPrologueSize == MkiFileSize);
static_assert(MkIVPrologueSize + MkIVStrokeSize + MkIVCurveSize == MkrFileSize);

// Divides in double and rounds only the quotient to float; e.g. raw 12345 with divisor 1000 gives
// 12.345.
float Scaled(double value, double divisor) { return static_cast<float>(value / divisor); }

// The settings a workout program kind sets.
void ApplyWorkout(const std::uint8_t* w, TVtgIni& ini) {
    const auto word = [w](std::size_t offset) {
        return static_cast<std::int32_t>(LoadField<std::uint16_t>(w, offset));
    };
    // Minutes and seconds are separate bytes; e.g. bytes 2 and 30 give 2 * 60 + 30 = 150.
    const auto minSec = [w](std::size_t minutes, std::size_t seconds) { return w[minutes] * 60 + w[seconds]; };
    // Interval programs: the count is byte 1 whatever the intervals are counted by.
    const auto intervalsBy = [w, &ini](std::int32_t by) {
        ini.LimitKind = 4;
        ini.IntervalBy = by;
        ini.LimitIntervals = w[1];
    };
    // Byte 0 picks the program: 1 to 4 set one limit on strokes, energy, distance or time, 0 sets
    // a stroke limit of zero, and 17 to 20 set interval programs whose work and rest fields match
    // what they count by.
    switch (w[0]) {
    case 0: ini.LimitKind = 0; ini.LimitStrokes = 0; break;
    case 1: ini.LimitKind = 0; ini.LimitStrokes = word(8); break;
    case 2: ini.LimitKind = 1; ini.LimitEnergy = word(6); break;
    case 3: ini.LimitKind = 2; ini.LimitDistance = word(4); break;
    case 4: ini.LimitKind = 3; ini.LimitTime = minSec(2, 3); break;
    case 17: intervalsBy(0); ini.WorkStrokes = word(20); ini.RestStrokes = word(22); break;
    case 18: intervalsBy(1); ini.WorkEnergy = word(16); ini.RestEnergy = word(18); break;
    case 19: intervalsBy(2); ini.WorkDistance = word(12); ini.RestDistance = word(14); break;
    case 20: intervalsBy(3); ini.WorkTime = minSec(24, 26); ini.RestTime = minSec(25, 27); break;
    default:
        break;  // unknown programs leave the settings as they are
    }
}

// The countdown a stroke shows depends on what the intervals are counted by.
std::uint16_t Countdown(const std::uint8_t* s, std::int32_t intervalBy) {
    // Both words are read as double, so the product below cannot overflow.
    const double timeValue = LoadField<std::uint16_t>(s, 42);
    const double power = LoadField<std::uint16_t>(s, 44);
    std::int64_t value = 0;
    switch (intervalBy) {
    // Counted by energy: power times the time word in tenths, truncated; e.g. power 200 and time
    // word 150 give 200 * 15 = 3000.
    case 1: value = TruncToInt<std::int64_t>(power * (timeValue / 10.0)); break;
    // Counted by distance, the stroke carries its countdown in word 46; counted by time it is the
    // time word in tenths; any other kind gives 0.
    case 2: value = LoadField<std::uint16_t>(s, 46); break;
    case 3: value = TruncToInt<std::int64_t>(timeValue / 10.0); break;
    default: break;
    }
    // A product beyond the word shows as the largest countdown instead of wrapping round.
    return static_cast<std::uint16_t>(std::min<std::int64_t>(value, std::numeric_limits<std::uint16_t>::max()));
}

// Reads the records of one dump. Each record reader returns whether its whole record
// came and beeps (when messages are wanted) when it did not.
class MkIVReader {
public:
    MkIVReader(BinaryReader& in, TTraining& training, bool showErrors)
        : in_(in), t_(training), showErrors_(showErrors) {}

    bool ReadMkIVHeader(std::uint8_t expectedKind) {
        std::array<std::uint8_t, MkIVHeaderSize> h{};
        const bool complete = in_.read(h.data(), h.size());
        // The counts are 16-bit, so even a damaged header sizes the arrays modestly; the
        // records present fill them and a missing one fails the read.
        SetStrokeCount(t_, LoadField<std::uint16_t>(h.data(), 12));
        SetIntervalCount(t_, LoadField<std::uint16_t>(h.data(), 14));
        // ReadSession uses this as the number of stroke and curve pairs before the plain stroke
        // records.
        t_.Header.CurrentStroke = LoadField<std::uint16_t>(h.data(), 10);
        // Counts, current stroke and note are stored before the magic and kind are checked, so a
        // rejected or short header still leaves them, taken from the zero-filled buffer.
        t_.Header.Note.set(Format("MkIV file. SW=%d, HW=%d, MR=%d, BL=%d", {h[6], h[7], h[8], h[9]}));
        const bool ok = complete && std::memcmp(h.data(), MkIVMagic, sizeof MkIVMagic) == 0 &&
                        h[5] == expectedKind;
        return ok || fail();
    }

    bool SkipMkIVBlock() {
        std::array<std::uint8_t, MkIVSkippedBlockSize> b{};
        return in_.read(b.data(), b.size()) || fail();
    }

    bool ReadMkIVUserBlock() {
        std::array<std::uint8_t, MkIVUserBlockSize> b{};
        if (!in_.read(b.data(), b.size())) return fail();
        // Byte 0 and byte 2 are stored as they are; byte 3 is not used.
        t_.Ini.BoatType = b[0];
        t_.Ini.Sprocket = b[1] == SmallSprocketTeeth ? 0 : 1;
        t_.Ini.Weight = b[2];
        return true;
    }

    bool ReadMkIVWorkout() {
        std::array<std::uint8_t, MkIVWorkoutSize> b{};
        if (!in_.read(b.data(), b.size())) return fail();
        ApplyWorkout(b.data(), t_.Ini);
        return true;
    }

    bool ReadMkIVStroke(std::size_t index) {
        std::array<std::uint8_t, MkIVStrokeSize> b{};
        // Index 0 is never filled from a record, and an index past the sized array fails before
        // anything is read.
        if (index < 1 || index >= t_.Strokes.size() || !in_.read(b.data(), b.size())) return fail();
        const std::uint8_t* s = b.data();
        TVtgStrokeData& st = t_.Strokes[index];
        // The reset leaves fields the record lacks, such as Target, at zero.
        st = TVtgStrokeData{};
        st.KValue = Scaled(LoadField<std::uint32_t>(s, 0), 1e9);
        st.DriveTime = Scaled(LoadField<std::uint32_t>(s, 4), 1e5);
        st.Energy = Scaled(LoadField<std::uint16_t>(s, 10), 10);
        st.Power = Scaled(LoadField<std::uint16_t>(s, 12), 10);
        st.DriveRecoveryRatio = Scaled(LoadField<std::uint16_t>(s, 14), 100);
        st.Time500 = Scaled(LoadField<std::uint16_t>(s, 16), 10);
        st.WorkPerPulse = Scaled(LoadField<std::uint16_t>(s, 18), 10);
        st.StrokeLength = s[20];
        st.StrokeRate = s[21];
        st.Pulse = s[22];
        st.IntervalNumber = s[23];
        st.StrokeNumber = LoadField<std::uint16_t>(s, 26);
        st.Distance = Scaled(LoadField<std::uint32_t>(s, 28), 1000);
        st.EnergySum = Scaled(LoadField<std::uint32_t>(s, 32), 10000);
        st.Time = Scaled(LoadField<std::uint32_t>(s, 36), 1000);
        st.AveragePower = Scaled(LoadField<std::uint16_t>(s, 40), 10);
        st.IntervalPower = LoadField<std::uint16_t>(s, 44);
        st.IntervalCountdown = Countdown(s, t_.Ini.IntervalBy);
        // DistancePerStroke is the gain over the previous stroke times 100, so strokes must be
        // read in ascending order; e.g. 10.00 then 10.08 give 8. Stroke 1 counts from 0.
        const double previous = index > 1 ? t_.Strokes[index - 1].Distance : 0.0;
        st.DistancePerStroke = static_cast<float>((st.Distance - previous) * 100.0);
        return true;
    }

    bool ReadMkIVCurve(std::size_t index) {
        std::array<std::uint8_t, MkIVCurveSize> b{};
        if (index < 1 || index >= t_.Curves.size() || !in_.read(b.data(), b.size())) return fail();
        TVtgForceCurve& curve = t_.Curves[index];
        // A dump curve is always marked as holding data, even when all its samples are 0.
        curve.HasData = 1;
        // Bytes 0..74 are samples; byte 75 is not used and the last samples stay 0.
        for (int i = 0; i < CurveSampleCount; ++i) {
            // Each byte is scaled by MkIVCurveUnitN and truncated; e.g. byte 100 gives 575.
            curve.Samples[i] = i < 75 ? static_cast<std::uint16_t>(TruncToInt<int>(b[static_cast<std::size_t>(i)] * MkIVCurveUnitN)) : 0;
        }
        return true;
    }

    bool ReadMkIVStrokePair(std::size_t index) { return ReadMkIVStroke(index) && ReadMkIVCurve(index); }

    bool ReadMkIVInterval(std::size_t index) {
        std::array<std::uint8_t, MkIVIntervalSize> b{};
        if (index < 1 || index >= t_.Intervals.size() || !in_.read(b.data(), b.size())) return fail();
        TVtgInterval& interval = t_.Intervals[index];
        interval = TVtgInterval{};
        // Time and power are in tenths and truncate by integer division, e.g. 1234 gives 123;
        // Number is the slot index.
        interval.Time = static_cast<std::uint16_t>(LoadField<std::uint16_t>(b.data(), 0) / 10);
        interval.AveragePower = static_cast<std::uint16_t>(LoadField<std::uint16_t>(b.data(), 2) / 10);
        interval.Distance = LoadField<std::uint16_t>(b.data(), 4);
        interval.Number = static_cast<std::uint16_t>(index);
        return true;
    }

    bool ReadMkIVSummary() {
        std::array<std::uint8_t, MkIVSummarySize> b{};
        if (!in_.read(b.data(), b.size())) return fail();
        // Only offsets 0, 4, 8 and 14 of the summary are used.
        t_.Workout.Distance = Scaled(LoadField<std::uint32_t>(b.data(), 0), 1000);
        t_.Workout.Energy = Scaled(LoadField<std::uint32_t>(b.data(), 4), 10000);
        t_.Workout.Time = Scaled(LoadField<std::uint32_t>(b.data(), 8), 1000);
        t_.Workout.AveragePower = Scaled(LoadField<std::uint16_t>(b.data(), 14), 10);
        return true;
    }

    bool ReadPrologue(std::uint8_t kind) {
        return ReadMkIVHeader(kind) && SkipMkIVBlock() && ReadMkIVUserBlock() && ReadMkIVWorkout();
    }

    bool ReadSession() {
        if (!ReadPrologue(MkIVSessionDump)) return false;
        // A session holds CurrentStroke stroke and curve pairs, then one stroke record per stroke,
        // then one record per interval, then the summary.
        const auto withCurve = static_cast<std::size_t>(t_.Header.CurrentStroke);
        for (std::size_t i = 1; i <= withCurve; ++i) {
            if (!ReadMkIVStrokePair(i)) return false;
        }
        t_.Header.CurrentStroke = 0;
        for (std::size_t i = 1; i < t_.Strokes.size(); ++i) {
            // This pass overwrites the strokes of the pairs while their curves stay, and each
            // stroke's peak force is then taken from its curve.
            if (!ReadMkIVStroke(i)) return false;
            ComputePeakForce(t_.Strokes[i], t_.Curves[i], t_.Ini.Sprocket != 0);
        }
        // Interval 0 keeps what the sizing gave it: the dump's records fill 1 onwards.
        for (std::size_t i = 1; i < t_.Intervals.size(); ++i) {
            if (!ReadMkIVInterval(i)) return false;
        }
        return ReadMkIVSummary();
    }

private:
    bool fail() {
        // Only a beep; the message for an I/O error comes from ReadDump.
        if (showErrors_) Host().beep();
        return false;
    }

    BinaryReader& in_;
    TTraining& t_;
    bool showErrors_;
};

using HeaderFn = bool (*)(const std::string&, TVtgHeader&, bool);

template <typename Body>
bool ReadDump(const std::string& fileName, TTraining& training, bool showErrors, HeaderFn header, Body body) {
    // The header check can reject the file before it is opened for the records.
    if (!header(fileName, training.Header, showErrors)) return false;
    BinaryReader in;
    bool ok = in.open(fileName);
    if (ok) {
        MkIVReader reader(in, training, showErrors);
        ok = body(reader);
    }
    // An I/O error wins over the body's result; a short read that sets no error leaves only fail's
    // beep.
    if (in.error()) {
        if (showErrors) ShowFileError(fileName, in.error());
        return false;
    }
    return ok;
}

}  // namespace

// A user dump is read as its prologue only; none of the three readers uses the progress callback.
bool ReadMkiFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback&) {
    return ReadDump(fileName, training, showErrors, ReadMkiHeader,
                    [](MkIVReader& r) { return r.ReadPrologue(MkIVUserDump); });
}

bool ReadMkrFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback&) {
    // A stroke dump adds one stroke and curve after the prologue, stored at index 1.
    return ReadDump(fileName, training, showErrors, ReadMkrHeader, [](MkIVReader& r) {
        return r.ReadPrologue(MkIVStrokeDump) && r.ReadMkIVStrokePair(1);
    });
}

bool ReadMksFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback&) {
    return ReadDump(fileName, training, showErrors, ReadMksHeader,
                    [](MkIVReader& r) { return r.ReadSession(); });
}

}  // namespace pelm
