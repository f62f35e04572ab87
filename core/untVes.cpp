/*
 * Reads and writes the older software's session file as a fixed sequence of little-endian records:
 * user block, strokes, force curves, intervals and summary. Each record kind has a Decode/Encode
 * pair that works on a raw byte buffer. ReadDecoded and WriteEncoded move exactly one such buffer
 * through the reader or writer. VesReader walks the file in stored order and tolerates short
 * records with at most one beep, then puts the session average at element 0. WriteVesBody emits
 * the same order and chooses which strokes get one of the 199 stored curves.
 */
#include "core/untVes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "platform/floatconv.h"
#include "platform/recordfield.h"

namespace pelm {

namespace {

// ---- User block ---------------------------------------------------------------------

constexpr std::size_t UserNameOffset = 0;
constexpr std::size_t UserConstantOffset = 9;
constexpr std::uint8_t UserConstantBytes[] = {2, 3, 10, 11, 0, 9, 4, 6, 0, 0};
// Five signed 16-bit words at bytes 22..31, mapped to the first five integers of the settings.
constexpr std::size_t UserSignedOffset = 22;  // weight, gender, boat type, machine model, sprocket
constexpr std::size_t UserWordsOffset = 46;   // settings from the session limit kind to the display
constexpr std::size_t UserWordCount = 21;
constexpr std::size_t UserTrailerOffset = 90;
constexpr std::uint16_t UserTrailerWords[] = {11, 0, 15, 0, 1, 3, 0, 0};
// A byte offset inside TVtgIni; divided by 4 it is the index into SettingsInts where the 21 words
// start.
constexpr std::size_t SettingsWordsOffset = offsetof(TVtgIni, LimitKind);

// Guarantees that the 21 words land on consecutive 32-bit settings ending exactly at Display.
static_assert(offsetof(TVtgIni, Display) == SettingsWordsOffset + 4 * (UserWordCount - 1));
// The two bytes after the last word (88..89) are a gap the encoder leaves zero.
static_assert(UserWordsOffset + 2 * UserWordCount + 2 == UserTrailerOffset);
static_assert(UserTrailerOffset + sizeof UserTrailerWords == LegacyUserBlockSize);

// The settings as an array of 26 integers, in record order.
using SettingsInts = std::array<std::int32_t, sizeof(TVtgIni) / 4>;

// Machine models above 1 are not known to the older software.
std::int32_t LegacyMachineModel(std::int32_t model) { return model > 1 ? 0 : model; }

// Builds all settings in a zeroed integer array and copies it over training.Ini in one step. Any
// setting outside the two stored ranges therefore ends up 0, not keeping its previous value.
void DecodeUserBlock(const std::uint8_t* b, TTraining& training) {
    // The name is a length byte and up to 8 characters, as the older software stores it.
    ShortString<8> name;
    std::memcpy(&name, b + UserNameOffset, sizeof name);
    training.Header.Name.setBytes(name.bytes());

    SettingsInts values{};
    // Each int16 is sign-extended, so a stored 0xFFFF becomes -1.
    for (std::size_t i = 0; i < 5; ++i) values[i] = LoadField<std::int16_t>(b, UserSignedOffset + 2 * i);
    values[offsetof(TVtgIni, MachineModel) / 4] = LegacyMachineModel(values[offsetof(TVtgIni, MachineModel) / 4]);
    for (std::size_t i = 0; i < UserWordCount; ++i)
        values[SettingsWordsOffset / 4 + i] = LoadField<std::uint16_t>(b, UserWordsOffset + 2 * i);
    std::memcpy(&training.Ini, values.data(), sizeof(TVtgIni));
}

// Returns false on the first value that does not fit its field. The buffer is then partly filled,
// and WriteUserBlock does not write it.
bool EncodeUserBlock(const TTraining& training, std::uint8_t* b) {
    // Zeroing first keeps every gap between the stored ranges at 0.
    std::memset(b, 0, LegacyUserBlockSize);
    ShortString<8> name;
    name.setBytes(training.Header.Name.bytes());
    std::memcpy(b + UserNameOffset, &name, sizeof name);
    std::memcpy(b + UserConstantOffset, UserConstantBytes, sizeof UserConstantBytes);

    SettingsInts values{};
    std::memcpy(values.data(), &training.Ini, sizeof(TVtgIni));
    // A model of 2 or more is written as 0, so the older software only ever sees 0 or 1.
    values[offsetof(TVtgIni, MachineModel) / 4] = LegacyMachineModel(values[offsetof(TVtgIni, MachineModel) / 4]);
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int32_t v = values[i];
        // Range -32768..32767; for example, a value of 40000 makes the whole block fail.
        if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
            return false;
        StoreField(b, UserSignedOffset + 2 * i, static_cast<std::int16_t>(v));
    }
    for (std::size_t i = 0; i < UserWordCount; ++i) {
        const std::int32_t v = values[SettingsWordsOffset / 4 + i];
        // Unsigned range 0..65535; any negative setting here fails the block.
        if (v < 0 || v > std::numeric_limits<std::uint16_t>::max()) return false;
        StoreField(b, UserWordsOffset + 2 * i, static_cast<std::uint16_t>(v));
    }
    for (std::size_t i = 0; i < std::size(UserTrailerWords); ++i)
        StoreField(b, UserTrailerOffset + 2 * i, UserTrailerWords[i]);
    return true;
}

// ---- Stroke -------------------------------------------------------------------------

// The twelve Singles the record keeps, in stored order (power per stroke .. work per pulse).
constexpr std::size_t StrokeSinglesOffset = offsetof(TVtgStrokeData, Power);
constexpr std::size_t StrokeSingleCount = 12;
// Proves the twelve Singles are contiguous, which the raw memcpy in DecodeStroke and EncodeStroke
// relies on.
static_assert(offsetof(TVtgStrokeData, WorkPerPulse) == StrokeSinglesOffset + 4 * (StrokeSingleCount - 1));

void DecodeStroke(const std::uint8_t* b, TVtgStrokeData& stroke) {
    // Fields the record does not hold are reset to zero, not kept from the caller's stroke.
    stroke = TVtgStrokeData{};
    stroke.StrokeNumber = LoadField<std::uint16_t>(b, 0);
    std::array<float, StrokeSingleCount> singles{};
    for (std::size_t i = 0; i < StrokeSingleCount; ++i)
        singles[i] = static_cast<float>(LoadField<std::uint16_t>(b, 2 + 2 * i));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&stroke) + StrokeSinglesOffset, singles.data(),
                sizeof singles);
    stroke.IntervalNumber = LoadField<std::uint16_t>(b, 26);
    stroke.IntervalCountdown = LoadField<std::uint16_t>(b, 28);
    stroke.IntervalPower = LoadField<std::uint16_t>(b, 30);
}

void EncodeStroke(const TVtgStrokeData& stroke, std::uint8_t* b) {
    StoreField(b, 0, stroke.StrokeNumber);
    std::array<float, StrokeSingleCount> singles{};
    std::memcpy(singles.data(), reinterpret_cast<const std::uint8_t*>(&stroke) + StrokeSinglesOffset,
                sizeof singles);
    // Each Single is narrowed to one 16-bit word through ClampToWord.
    for (std::size_t i = 0; i < StrokeSingleCount; ++i) StoreField(b, 2 + 2 * i, ClampToWord(singles[i]));
    StoreField(b, 26, stroke.IntervalNumber);
    StoreField(b, 28, stroke.IntervalCountdown);
    StoreField(b, 30, stroke.IntervalPower);
}

// ---- Curve, interval, summary -------------------------------------------------------

// A zero right after a value above 750 N is the sensor's overflow, taken as 780 N.
constexpr double CurveOverflowThresholdN = 750.0;
constexpr double CurveOverflowValueN = 780.0;

// Sample bytes are scaled by 3.85 N, for example byte 200 → 770 N. HasData is set as soon as any
// sample is positive.
void DecodeCurve(const std::uint8_t* b, TVtgForceCurve& curve) {
    curve = TVtgForceCurve{};
    double previous = 0.0;
    for (int i = 0; i < CurveSampleCount; ++i) {
        double value = b[i] * LegacyCurveUnitN;
        // Previous is the adjusted value, so a run of zeros after 770 N all become 780 N. A zero
        // after 700 N stays 0.
        if (value == 0.0 && previous > CurveOverflowThresholdN) value = CurveOverflowValueN;
        curve.Samples[i] = ClampToWord(value);
        if (value > 0.0) curve.HasData = 1;
        previous = value;
    }
}

void EncodeCurve(const TVtgForceCurve& curve, std::uint8_t* b) {
    // For example, 780 N → 202.6 units → byte 203, which decodes back to about 781.6 N.
    for (int i = 0; i < CurveSampleCount; ++i) b[i] = LegacyCurveByte(curve.Samples[i]);
}

void DecodeInterval(const std::uint8_t* b, TVtgInterval& interval) {
    interval = TVtgInterval{};
    interval.Number = LoadField<std::uint16_t>(b, 0);
    interval.AveragePower = LoadField<std::uint16_t>(b, 2);
    interval.AverageRate = LoadField<std::uint16_t>(b, 4);
    interval.Time = LoadField<std::uint16_t>(b, 6);
    interval.Distance = LoadField<std::uint16_t>(b, 8);
    interval.AveragePulse = LoadField<std::uint16_t>(b, 10);
}

void EncodeInterval(const TVtgInterval& interval, std::uint8_t* b) {
    StoreField(b, 0, interval.Number);
    StoreField(b, 2, interval.AveragePower);
    StoreField(b, 4, interval.AverageRate);
    StoreField(b, 6, interval.Time);
    StoreField(b, 8, interval.Distance);
    StoreField(b, 10, interval.AveragePulse);
}

// The summary energy is stored in J; in memory it is kJ.
constexpr float SummaryEnergyScale = 1000.0f;

void DecodeSummary(const std::uint8_t* b, TVtgWorkout& workout) {
    workout.Distance = LoadField<float>(b, 0);
    workout.Time = LoadField<float>(b, 4);
    // For example, a stored 250000 becomes 250 kJ in memory.
    workout.Energy = LoadField<float>(b, 8) / SummaryEnergyScale;
    workout.AveragePower = LoadField<float>(b, 12);
}

void EncodeSummary(const TVtgWorkout& workout, std::uint8_t* b) {
    StoreField(b, 0, workout.Distance);
    StoreField(b, 4, workout.Time);
    StoreField(b, 8, workout.Energy * SummaryEnergyScale);
    StoreField(b, 12, workout.AveragePower);
}

// One record of Size bytes read whole, then decoded; false when it did not all come.
template <std::size_t Size, typename T>
bool ReadDecoded(BinaryReader& in, T& value,
                 std::type_identity_t<void (*)(const std::uint8_t*, T&)> decode) {
    std::array<std::uint8_t, Size> record{};
    // On a short read, decode is not called, so the caller's value is left unchanged.
    if (!in.read(record.data(), Size)) return false;
    decode(record.data(), value);
    return true;
}

template <std::size_t Size, typename T>
bool WriteEncoded(AtomicFileWriter& out, const T& value,
                  std::type_identity_t<void (*)(const T&, std::uint8_t*)> encode) {
    std::array<std::uint8_t, Size> record{};
    // Encoding into a zeroed array means bytes an encoder skips go out as zeros, in one write.
    encode(value, record.data());
    return out.write(record.data(), Size);
}

// ---- Session file -------------------------------------------------------------------

class VesReader {
public:
    VesReader(BinaryReader& in, TTraining& training, bool showErrors, const ProgressCallback& progress)
        : in_(in), t_(training), showErrors_(showErrors), progress_(progress) {}

    // The steps follow the file's record order, which WriteVesBody produces; reordering them would
    // misread every later record.
    void read() {
        // A short block only beeps; reading goes on so that the rest of the file still loads.
        if (!ReadUserBlock(in_, t_)) shortRecord();
        readStrokes();
        readPairs();
        TVtgStrokeData averageStroke{};
        TVtgForceCurve averageCurve{};
        // Computed after the pairs have replaced their strokes and before intervals, overwriting
        // the zero stroke and curve at element 0.
        ComputeAverageStroke(t_.Strokes, t_.Curves, t_.Ini.Sprocket != 0, averageStroke, averageCurve);
        t_.Strokes[0] = averageStroke;
        t_.Curves[0] = averageCurve;
        readIntervals();
        report();
        TVtgWorkout summary{};
        // The summary is replaced only when its 26 bytes all came.
        if (ReadLegacySummary(in_, summary)) t_.Workout = summary; else shortRecord();
        report();
        takeSummaryFromLastStroke();
        // Runs last, once every stroke is in its final place.
        ComputeDistancePerStroke(t_.Strokes);
    }

private:
    // Counts come from the file: never size the arrays beyond the records it still holds.
    int countHeld(int announced, std::size_t leadingBytes, std::size_t recordSize) const {
        // All remaining bytes count, later sections included, so this only bounds the count. For
        // example, announced 500 with 3232 bytes left gives (3232 - 32) / 32 = 100.
        const std::uint64_t left = in_.remaining();
        const std::uint64_t held = left > leadingBytes ? (left - leadingBytes) / recordSize : 0;
        return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(announced), held));
    }

    void readStrokes() {
        TVtgStrokeData first{};
        int count = 0;
        // The first stroke record is read only for its number, the stroke count; the 32 bytes of
        // the zero stroke that follows are subtracted.
        if (ReadLegacyStroke(in_, first)) count = countHeld(first.StrokeNumber, LegacyStrokeSize, LegacyStrokeSize);
        else shortRecord();
        SetStrokeCount(t_, count);
        TVtgStrokeData stroke{};
        // Read past and discarded; element 0 is later replaced by the average.
        if (!ReadLegacyStroke(in_, stroke)) shortRecord();  // the zero stroke
        for (int i = 1; i <= count; ++i) {
            report();
            if (!ReadLegacyStroke(in_, stroke)) {
                shortRecord();
                continue;
            }
            // A record whose number is not its position is dropped, leaving what SetStrokeCount
            // put there.
            if (stroke.StrokeNumber == i) t_.Strokes[static_cast<std::size_t>(i)] = stroke;
        }
    }

    void readPairs() {
        // Limits which pair indexes and stroke numbers are accepted below.
        const std::size_t last = t_.Strokes.size() - 1;
        TVtgForceCurve curve{};
        if (!ReadLegacyCurve(in_, curve)) shortRecord();  // the zero curve
        // All 199 pairs are read even for short sessions, so the reader ends at the interval
        // section.
        for (std::size_t i = 1; i <= static_cast<std::size_t>(VesCurvePairs); ++i) {
            report();
            TVtgStrokeData stroke{};
            const bool complete = ReadLegacyStroke(in_, stroke) && ReadLegacyCurve(in_, curve);
            if (!complete) {
                shortRecord();
                continue;
            }
            const std::size_t n = stroke.StrokeNumber;
            // With 50 strokes, pairs 51..199 are read but ignored. A pair whose number is outside
            // 1..last is ignored too.
            if (i > last || n < 1 || n > last) continue;
            // The pair's stroke replaces the one read earlier for the same number, with its peak
            // force taken from this curve.
            ComputePeakForce(stroke, curve, t_.Ini.Sprocket != 0);
            curve.StrokeNumber = static_cast<std::uint16_t>(n);
            t_.Strokes[n] = stroke;
            t_.Curves[n] = curve;
        }
    }

    // The last interval is stored first and its Number gives the count. Then come the zero
    // interval and the other intervals in order.
    void readIntervals() {
        TVtgInterval lastInterval{};
        if (!ReadLegacyInterval(in_, lastInterval)) return shortRecord();
        // The intervals before the last one follow the zero interval.
        const int announced = lastInterval.Number;
        // For example, Number 4 gives 1 + countHeld(3, 12, 12). If only one further record fits,
        // the count is 2.
        const int count = announced == 0 ? 0 : 1 + countHeld(announced - 1, LegacyIntervalSize, LegacyIntervalSize);
        SetIntervalCount(t_, count);
        if (count >= 1) {
            // Renumbered to the count actually kept. In the example above, the last interval
            // becomes number 2 at index 1.
            lastInterval.Number = static_cast<std::uint16_t>(count);
            t_.Intervals[static_cast<std::size_t>(count - 1)] = lastInterval;
        }
        TVtgInterval interval{};
        if (!ReadLegacyInterval(in_, interval)) return shortRecord();  // the zero interval
        report();
        for (int i = 0; i + 1 < count; ++i) {
            // Stops at the first short interval; those not yet read keep what SetIntervalCount
            // gave them.
            if (!ReadLegacyInterval(in_, interval)) return shortRecord();
            t_.Intervals[static_cast<std::size_t>(i)] = interval;
        }
    }

    // A file without summary: the last stroke holds the session's totals. Its energy sum
    // is read unscaled and so is kJ already, the unit of the summary in memory; only the
    // summary record itself is stored in J.
    void takeSummaryFromLastStroke() {
        // A nonzero distance means a summary was read. Fewer than two strokes means there is no
        // real stroke to take totals from.
        if (t_.Workout.Distance != 0.0f || t_.Strokes.size() < 2) return;
        const TVtgStrokeData& last = t_.Strokes.back();
        t_.Workout.Distance = last.Distance;
        t_.Workout.Time = last.Time;
        t_.Workout.AveragePower = last.AveragePower;
        t_.Workout.Energy = last.EnergySum;
    }

    void shortRecord() {
        // beeped_ is set even when messages are off, so at most one beep is possible per file.
        if (showErrors_ && !beeped_) Host().beep();
        beeped_ = true;
    }

    void report() {
        if (progress_) progress_(SafeDivide(static_cast<float>(in_.position()), static_cast<float>(in_.size())));
    }

    BinaryReader& in_;
    TTraining& t_;
    bool showErrors_;
    // Held by reference: the reader must not outlive the callback passed to ReadVesFile.
    const ProgressCallback& progress_;
    bool beeped_ = false;  // one beep per file, not one per missing record
};

bool WriteVesBody(AtomicFileWriter& out, const TTraining& training) {
    const std::size_t last = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    // Both limits are checked before any byte is written; intervals are limited to what the 16-bit
    // count field holds.
    if (last > static_cast<std::size_t>(MaxStrokeCount) || training.Intervals.size() > 65535) return false;
    const TVtgStrokeData zeroStroke{};
    const TVtgForceCurve zeroCurve{};
    const TVtgInterval zeroInterval{};
    const auto stroke = [&](std::size_t i) -> const TVtgStrokeData& { return training.Strokes[i]; };
    const auto curve = [&](std::size_t i) -> const TVtgForceCurve& {
        // Strokes without a curve of their own get the zero curve.
        return i < training.Curves.size() ? training.Curves[i] : zeroCurve;
    };

    if (!WriteUserBlock(out, training)) return false;
    // The first record's number gives the stroke count.
    TVtgStrokeData first = last > 0 ? stroke(last) : zeroStroke;
    first.StrokeNumber = static_cast<std::uint16_t>(last);
    if (!WriteLegacyStroke(out, first) || !WriteLegacyStroke(out, zeroStroke)) return false;
    for (std::size_t i = 1; i <= last; ++i) {
        if (!WriteLegacyStroke(out, stroke(i))) return false;
    }

    if (!WriteLegacyCurve(out, zeroCurve)) return false;
    int pairs = 0;
    // A very long session still runs out of free pairs while stepping by 20; the file
    // holds exactly 199 pairs, so the choice stops there.
    for (std::size_t s = 1; s <= last && pairs < VesCurvePairs;) {
        if (!WriteLegacyStroke(out, stroke(s)) || !WriteLegacyCurve(out, curve(s))) return false;
        ++pairs;
        // Every 20th stroke while the rest would not fit, then the last ones one by one.
        s += (last - s < static_cast<std::size_t>(VesCurvePairs - pairs)) ? 1 : 20;
    }
    // Always exactly 199 pairs, as readPairs expects.
    for (; pairs < VesCurvePairs; ++pairs) {
        if (!WriteLegacyStroke(out, zeroStroke) || !WriteLegacyCurve(out, zeroCurve)) return false;
    }

    const std::size_t intervals = training.Intervals.size();
    if (intervals == 0) {
        // A zero first record gives the reader a count of 0; the second is the zero interval.
        if (!WriteLegacyInterval(out, zeroInterval) || !WriteLegacyInterval(out, zeroInterval)) return false;
    } else {
        TVtgInterval lastInterval = training.Intervals[intervals - 1];
        lastInterval.Number = static_cast<std::uint16_t>(intervals);  // gives the interval count
        if (!WriteLegacyInterval(out, lastInterval) || !WriteLegacyInterval(out, zeroInterval)) return false;
        // Every interval but the last follows the zero interval, in order.
        for (std::size_t i = 0; i + 1 < intervals; ++i) {
            if (!WriteLegacyInterval(out, training.Intervals[i])) return false;
        }
    }
    return WriteLegacySummary(out, training.Workout);
}

}  // namespace

// ---- Record routines ----------------------------------------------------------------

std::uint8_t LegacyCurveByte(double newtons) {
    const double units = newtons / LegacyCurveUnitN;
    // The negated test also catches NaN, so NaN, zero and negatives all become 0.
    if (!(units > 0.0)) return 0;
    // For example, 1000 N → 259.7 units → 255.
    if (units >= 255.0) return 255;
    return RoundToInt<std::uint8_t>(units);
}

bool ReadUserBlock(BinaryReader& in, TTraining& training) {
    return ReadDecoded<LegacyUserBlockSize>(in, training, DecodeUserBlock);
}

bool WriteUserBlock(AtomicFileWriter& out, const TTraining& training) {
    std::array<std::uint8_t, LegacyUserBlockSize> record{};
    // A block that does not encode is never written.
    return EncodeUserBlock(training, record.data()) && out.write(record.data(), record.size());
}

bool ReadLegacyStroke(BinaryReader& in, TVtgStrokeData& stroke) {
    return ReadDecoded<LegacyStrokeSize>(in, stroke, DecodeStroke);
}

bool WriteLegacyStroke(AtomicFileWriter& out, const TVtgStrokeData& stroke) {
    return WriteEncoded<LegacyStrokeSize>(out, stroke, EncodeStroke);
}

bool ReadLegacyCurve(BinaryReader& in, TVtgForceCurve& curve) {
    return ReadDecoded<LegacyCurveSize>(in, curve, DecodeCurve);
}

bool WriteLegacyCurve(AtomicFileWriter& out, const TVtgForceCurve& curve) {
    return WriteEncoded<LegacyCurveSize>(out, curve, EncodeCurve);
}

bool ReadLegacyInterval(BinaryReader& in, TVtgInterval& interval) {
    return ReadDecoded<LegacyIntervalSize>(in, interval, DecodeInterval);
}

bool WriteLegacyInterval(AtomicFileWriter& out, const TVtgInterval& interval) {
    return WriteEncoded<LegacyIntervalSize>(out, interval, EncodeInterval);
}

bool ReadLegacySummary(BinaryReader& in, TVtgWorkout& workout) {
    return ReadDecoded<LegacySummarySize>(in, workout, DecodeSummary);
}

bool WriteLegacySummary(AtomicFileWriter& out, const TVtgWorkout& workout) {
    return WriteEncoded<LegacySummarySize>(out, workout, EncodeSummary);
}

// ---- Session file -------------------------------------------------------------------

bool ReadVesFile(const std::string& fileName, TTraining& training, bool showErrors,
                 const ProgressCallback& progress) {
    // The header comes from a separate read of the same file before the body is opened.
    if (!ReadVesHeader(fileName, training.Header, showErrors)) return false;
    BinaryReader in;
    if (!in.open(fileName)) {
        // A failed open with no error code shows no box.
        if (showErrors && in.error()) ShowFileError(fileName, in.error());
        return false;
    }
    // Short records inside the file do not fail the read; only a reader error does.
    VesReader(in, training, showErrors, progress).read();
    if (in.error()) {
        if (showErrors) ShowFileError(fileName, in.error());
        return false;
    }
    return true;
}

bool WriteVesFile(const std::string& fileName, const TTraining& training, bool showErrors) {
    // The body goes through a temporary file that replaces the target only when WriteVesBody
    // returns true.
    return WriteFileAtomically(fileName, showErrors,
                               [&](AtomicFileWriter& out) { return WriteVesBody(out, training); });
}

}  // namespace pelm
