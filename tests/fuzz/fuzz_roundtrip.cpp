// Every writer, then its reader: a training built from the input (a few strokes, curves,
// intervals and raw records, or past 199 strokes to reach the session file's sampling
// of curves) is written in each format and read back; every field the format stores
// must come back as that format stores it, NaN equal to NaN. A writer that refuses the
// training must leave no file.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untHost.h"
#include "core/untQiLo.h"
#include "core/untVes.h"
#include "core/untVtg.h"
#include "core/untVtr.h"
#include "platform/floatconv.h"

namespace {

using namespace pelm;

// The input's bytes, repeated as often as the training needs them.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return size_ == 0 ? 0 : data_[pos_++ % size_]; }
    template <typename T>
    void fill(T& value) {
        auto* p = reinterpret_cast<std::uint8_t*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) p[i] = next();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Equal bits, or both NaN.
bool Same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const std::string& Folder() {
    static const std::string path = [] {
        // Memory-backed when there is one: every writer syncs the disk.
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/fuzz_roundtrip_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        static std::string folder;
        folder = pattern;
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return folder + "/";
    }();
    return path;
}

// A box would mean a writer or reader reported an error nobody asked for.
class NoBoxHost : public SilentHost {
public:
    void showError(const std::string&) override { abort(); }
    void showWarning(const std::string&) override { abort(); }
    void showInfo(const std::string&) override { abort(); }
};

// ---- The training -----------------------------------------------------------------

TTraining BuildTraining(Bytes& in) {
    const std::uint8_t shape = in.next();
    // Long sessions cost a hundred times more; one input in 32 is one, on either side
    // of the 199 strokes whose curves all fit the session file.
    const int strokes = (shape & 0xF8) == 0xF8 ? 195 + in.next() % 20 : in.next() % 6;
    TTraining t;
    SetStrokeCount(t, strokes);
    in.fill(t.Header);
    in.fill(t.Ini);
    if (shape & 0x01) {
        // Settings the legacy user block can hold (the usual case).
        for (int i = 0; i < 26; ++i) {
            std::int32_t v = 0;
            std::memcpy(&v, reinterpret_cast<const char*>(&t.Ini) + 4 * i, sizeof v);
            v = i < 5 ? static_cast<std::int16_t>(v) : static_cast<std::uint16_t>(v);
            std::memcpy(reinterpret_cast<char*>(&t.Ini) + 4 * i, &v, sizeof v);
        }
    }
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        in.fill(t.Strokes[i]);
        t.Strokes[i].StrokeNumber = static_cast<std::uint16_t>(i);
        in.fill(t.Curves[i]);
        t.Curves[i].StrokeNumber = static_cast<std::uint16_t>(i);
    }
    t.Intervals.resize(in.next() % 4);
    for (TVtgInterval& interval : t.Intervals) in.fill(interval);
    t.Raw.resize(in.next() % 5);
    for (TVtgRawData& raw : t.Raw) in.fill(raw);
    in.fill(t.Workout);
    return t;
}

TTraining Emptied() {
    TTraining t;
    SetStrokeCount(t, 0);
    SetIntervalCount(t, 0);
    return t;
}

// A writer that refuses leaves nothing; one that succeeds leaves the file.
bool Written(bool ok, const std::string& path) {
    Check(ok == std::filesystem::exists(path));
    return ok;
}

// ---- .vtg: the packed records as they are ------------------------------------------

void CheckVtg(const TTraining& t) {
    const std::string path = Folder() + "t.vtg";
    std::filesystem::remove(path);
    if (!Written(WriteVtgFile(path, t, false), path)) return;
    TTraining r = Emptied();
    Check(ReadVtgFile(path, r, false));
    TVtgHeader header = t.Header;
    header.DisplayMode = 0;
    header.FileName.set(path);
    Check(SameBytes(r.Header, header));
    Check(SameBytes(r.Ini, t.Ini));
    Check(SameBytes(r.Workout, t.Workout));
    Check(r.Strokes.size() == t.Strokes.size() && r.Curves.size() == t.Curves.size());
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        Check(SameBytes(r.Strokes[i], t.Strokes[i]));
        Check(SameBytes(r.Curves[i], t.Curves[i]));
    }
    Check(r.Intervals.size() == t.Intervals.size());
    for (std::size_t i = 0; i < t.Intervals.size(); ++i) Check(SameBytes(r.Intervals[i], t.Intervals[i]));
    Check(r.Raw.size() == std::max<std::size_t>(t.Raw.size(), 1));
    for (std::size_t i = 1; i < t.Raw.size(); ++i) Check(SameBytes(r.Raw[i], t.Raw[i]));
}

// ---- Legacy records: user block, strokes as words, curves as bytes -------------------

bool UserBlockFits(const TVtgIni& ini) {
    for (int i = 0; i < 26; ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, reinterpret_cast<const char*>(&ini) + 4 * i, sizeof v);
        if (i == 3 && v > 1) v = 0;  // machine models the older software does not know
        const bool fits = i < 5 ? v >= std::numeric_limits<std::int16_t>::min() &&
                                      v <= std::numeric_limits<std::int16_t>::max()
                                : v >= 0 && v <= std::numeric_limits<std::uint16_t>::max();
        if (!fits) return false;
    }
    return true;
}

void CheckUserBlock(const TTraining& t, const TTraining& r) {
    TVtgIni ini = t.Ini;
    if (ini.MachineModel > 1) ini.MachineModel = 0;
    Check(SameBytes(r.Ini, ini));
    Check(r.Header.Name.bytes() == t.Header.Name.bytes().substr(0, 8));
}

float Word(float v) { return static_cast<float>(ClampToWord(v)); }

// The stroke fields a legacy stroke record holds.
void CheckLegacyStroke(const TVtgStrokeData& r, const TVtgStrokeData& t) {
    Check(r.StrokeNumber == t.StrokeNumber);
    const float got[] = {r.Power, r.AveragePower, r.StrokeRate, r.Target, r.Time, r.StrokeLength,
                         r.Distance, r.Time500, r.Energy, r.EnergySum, r.Pulse, r.WorkPerPulse};
    const float put[] = {t.Power, t.AveragePower, t.StrokeRate, t.Target, t.Time, t.StrokeLength,
                         t.Distance, t.Time500, t.Energy, t.EnergySum, t.Pulse, t.WorkPerPulse};
    for (std::size_t i = 0; i < std::size(got); ++i) Check(got[i] == Word(put[i]));
    Check(r.IntervalNumber == t.IntervalNumber);
    Check(r.IntervalCountdown == t.IntervalCountdown);
    Check(r.IntervalPower == t.IntervalPower);
}

// One byte of 3.85 N per sample; a zero after more than 750 N is read as 780 N.
void CheckLegacyCurve(const TVtgForceCurve& r, const TVtgForceCurve& t, bool alwaysData) {
    double previous = 0;
    bool data = false;
    for (int k = 0; k < CurveSampleCount; ++k) {
        double value = LegacyCurveByte(t.Samples[k]) * LegacyCurveUnitN;
        if (value == 0 && previous > 750.0) value = 780.0;
        Check(r.Samples[k] == ClampToWord(value));
        data = data || value > 0;
        previous = value;
    }
    Check(r.HasData == ((alwaysData || data) ? 1 : 0));
}

// The strokes whose curves the session file keeps: all of a short session, else every
// 20th until the rest fit, then the last ones one by one.
std::set<std::size_t> VesCurveStrokes(std::size_t last) {
    std::set<std::size_t> kept;
    int pairs = 0;
    for (std::size_t s = 1; s <= last && pairs < VesCurvePairs;) {
        kept.insert(s);
        ++pairs;
        s += (last - s < static_cast<std::size_t>(VesCurvePairs - pairs)) ? 1 : 20;
    }
    return kept;
}

void CheckVes(const TTraining& t) {
    const std::string path = Folder() + "t.ves";
    std::filesystem::remove(path);
    const bool ok = Written(WriteVesFile(path, t, false), path);
    Check(ok == UserBlockFits(t.Ini));
    if (!ok) return;
    TTraining r = Emptied();
    Check(ReadVesFile(path, r, false));
    CheckUserBlock(t, r);
    const std::size_t last = t.Strokes.size() - 1;
    Check(r.Strokes.size() == last + 1 && r.Curves.size() == last + 1);
    const std::set<std::size_t> kept = VesCurveStrokes(last);
    for (std::size_t i = 1; i <= last; ++i) {
        CheckLegacyStroke(r.Strokes[i], t.Strokes[i]);
        Check(r.Curves[i].StrokeNumber == i);
        if (kept.count(i)) {
            CheckLegacyCurve(r.Curves[i], t.Curves[i], false);
        } else {
            TVtgForceCurve empty{};
            empty.StrokeNumber = static_cast<std::uint16_t>(i);
            Check(SameBytes(r.Curves[i], empty));
        }
    }
    const std::size_t m = t.Intervals.size();
    Check(r.Intervals.size() == m);
    for (std::size_t i = 0; i < m; ++i) {
        const TVtgInterval& a = r.Intervals[i];
        const TVtgInterval& b = t.Intervals[i];
        Check(a.Number == (i + 1 == m ? m : b.Number));
        Check(a.AveragePower == b.AveragePower && a.AverageRate == b.AverageRate && a.Time == b.Time &&
              a.Distance == b.Distance && a.AveragePulse == b.AveragePulse);
    }
    // The summary energy is stored in J; a summary without distance is taken from the last
    // stroke, whose energy sum is already in kJ.
    TVtgWorkout w = t.Workout;
    const float joules = w.Energy * 1000.0f;
    w.Energy = joules / 1000.0f;
    if (w.Distance == 0.0f && last >= 1) {
        const TVtgStrokeData& s = r.Strokes[last];
        w.Distance = s.Distance;
        w.Time = s.Time;
        w.AveragePower = s.AveragePower;
        w.Energy = s.EnergySum;  // kJ in memory and in the stroke words
    }
    Check(Same(r.Workout.Distance, w.Distance) && Same(r.Workout.Time, w.Time) &&
          Same(r.Workout.Energy, w.Energy) && Same(r.Workout.AveragePower, w.AveragePower));
}

void CheckVtr(const TTraining& t) {
    const std::string path = Folder() + "t.vtr";
    std::filesystem::remove(path);
    const bool ok = Written(WriteVtrFile(path, t, false), path);
    Check(ok == (t.Strokes.size() >= 2 && UserBlockFits(t.Ini)));
    if (!ok) return;
    TTraining r = Emptied();
    Check(ReadVtrFile(path, r, false));
    CheckUserBlock(t, r);
    Check(r.Strokes.size() == 2 && r.Curves.size() == 2);
    CheckLegacyStroke(r.Strokes[1], t.Strokes[1]);
    Check(r.Curves[1].StrokeNumber == 1);
    CheckLegacyCurve(r.Curves[1], t.Curves[1], true);
}

void CheckBinaryUserFile(const TTraining& t) {
    const std::string path = Folder() + "user.ini";
    std::filesystem::remove(path);
    const bool ok = Written(WriteIniFile(path, t, false), path);
    Check(ok == UserBlockFits(t.Ini));
    if (!ok) return;
    TTraining r = Emptied();
    Check(ReadIniFile(path, r, false));
    CheckUserBlock(t, r);
}

// ---- QiLo text: whole numbers in fixed widths ---------------------------------------

// The whole part toward zero, clamped to what seven characters show.
float QiLoWhole(float v) {
    const std::int64_t whole = TruncToInt<std::int64_t>(v);
    return static_cast<float>(std::clamp<std::int64_t>(whole, -999999, 9999999));
}

void CheckQiLoStrokes(const TTraining& t) {
    const std::string path = Folder() + "strokes.qlo";
    std::filesystem::remove(path);
    if (!Written(ExportStrokeDataQiLo(path, t, false), path)) return;
    TTraining r = Emptied();
    const bool ok = ReadQiLoFile(path, r, false);
    Check(ok == (t.Strokes.size() >= 2));  // headings alone are no stroke data
    if (!ok) return;
    Check(r.Strokes.size() == t.Strokes.size());
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        const TVtgStrokeData& a = r.Strokes[i];
        const TVtgStrokeData& b = t.Strokes[i];
        Check(a.StrokeNumber == b.StrokeNumber);
        const float got[] = {a.Power, a.AveragePower, a.StrokeRate, a.Target, a.Time, a.StrokeLength,
                             a.Distance, a.Time500, a.Energy, a.EnergySum, a.Pulse, a.WorkPerPulse};
        const float put[] = {b.Power, b.AveragePower, b.StrokeRate, b.Target, b.Time, b.StrokeLength,
                             b.Distance, b.Time500, b.Energy, b.EnergySum, b.Pulse, b.WorkPerPulse};
        for (std::size_t k = 0; k < std::size(got); ++k) Check(got[k] == QiLoWhole(put[k]));
        Check(a.IntervalNumber == b.IntervalNumber && a.IntervalCountdown == b.IntervalCountdown &&
              a.IntervalPower == b.IntervalPower);
    }
}

void CheckQiLoIntervals(const TTraining& t) {
    const std::string path = Folder() + "intervals.qlo";
    std::filesystem::remove(path);
    if (!Written(ExportIntervalsQiLo(path, t, false), path)) return;
    TTraining r = Emptied();
    Check(ReadQiLoFile(path, r, false));
    Check(r.Intervals.size() == t.Intervals.size());
    for (std::size_t i = 0; i < t.Intervals.size(); ++i) {
        const TVtgInterval& a = r.Intervals[i];
        const TVtgInterval& b = t.Intervals[i];
        Check(a.Number == i + 1);
        Check(a.AveragePower == b.AveragePower && a.AverageRate == b.AverageRate && a.Time == b.Time &&
              a.Distance == b.Distance && a.AveragePulse == b.AveragePulse);
    }
}

void CheckQiLoCurves(const TTraining& t) {
    const std::string path = Folder() + "curves.qlo";
    std::filesystem::remove(path);
    if (!Written(ExportForceCurvesQiLo(path, t, false), path)) return;
    std::size_t lastWithData = 0;
    for (std::size_t i = 1; i < t.Curves.size(); ++i) {
        if (t.Curves[i].HasData != 0) lastWithData = i;
    }
    TTraining r = Emptied();
    const bool ok = ReadQiLoFile(path, r, false);
    Check(ok == (lastWithData > 0));  // a file of no curve is no curve file
    if (!ok) return;
    Check(r.Curves.size() == lastWithData + 1);
    for (std::size_t i = 1; i <= lastWithData; ++i) {
        const TVtgForceCurve& a = r.Curves[i];
        const TVtgForceCurve& b = t.Curves[i];
        Check(a.StrokeNumber == i);
        bool data = false;
        for (int k = 0; k < CurveSampleCount; ++k) {
            // 0 is stored as the code 4, which reads as 0.
            const std::uint16_t expected = b.HasData != 0 && b.Samples[k] != QiLoZeroSampleCode ? b.Samples[k] : 0;
            Check(a.Samples[k] == expected);
            data = data || expected > 0;
        }
        Check(a.HasData == (data ? 1 : 0));
    }
}

}  // namespace

// Each file written or read takes a fresh 64 KiB buffer; with the default quarantine
// every one of them lands on new pages and page faults take most of the time.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NoBoxHost host;
    SetHost(&host);
    Bytes in(data, size);
    const TTraining t = BuildTraining(in);
    CheckVtg(t);
    CheckVes(t);
    // Long sessions are there for the session file's choice of curves; the text
    // exports would only repeat the same rows at length.
    if (t.Strokes.size() > 10) return 0;
    CheckVtr(t);
    CheckBinaryUserFile(t);
    CheckQiLoStrokes(t);
    CheckQiLoIntervals(t);
    CheckQiLoCurves(t);
    return 0;
}
