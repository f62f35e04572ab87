// The packed records against an independent packer (tests/tools/pack_records.py, Python
// struct, written from the record tables): every field gets a distinctive value on both
// sides and the bytes must be equal, so a field of the wrong width, order or offset shows
// as the first differing byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "core/untTypes.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// A JSON object built field by field; texts are UTF-8.
class JsonObject {
public:
    // Whole numbers are written in decimal via to_string, so negative values keep their sign.
    JsonObject& number(std::string_view key, long long value) {
        return raw(key, std::to_string(value));
    }
    // %.17g writes a double that reads back bit for bit. Every float value widens to double
    // exactly, so the packer rounds back to the same float, for example 301.5f.
    JsonObject& real(std::string_view key, double value) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return raw(key, buffer);
    }
    JsonObject& text(std::string_view key, std::string_view utf8) {
        std::string quoted = "\"";
        for (char c : utf8) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
                quoted += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
        return raw(key, quoted + "\"");
    }
    // Nests another object's finished text as the value.
    JsonObject& object(std::string_view key, const JsonObject& value) {
        return raw(key, value.str());
    }
    // A comma goes before every element except the first, so [1,2,3] is written with no trailing
    // comma.
    JsonObject& numbers(std::string_view key, const std::vector<long long>& values) {
        std::string list = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            list += (i ? "," : "") + std::to_string(values[i]);
        return raw(key, list + "]");
    }
    std::string str() const { return "{" + body_ + "}"; }

private:
    // Commas go only between members. Keys are written without escaping, so they must be plain
    // names like the ones used here.
    JsonObject& raw(std::string_view key, const std::string& value) {
        if (!body_.empty()) body_ += ",";
        body_ += "\"" + std::string(key) + "\":" + value;
        return *this;
    }
    std::string body_;
};

// Sets a record field and the packer's key to the same value. Packed fields cannot bind
// to references, so scalars are assigned in place by FILL and passed on as copies.
struct Filler {
    JsonObject json;

    // Floating types go through real and everything else through long long, so enums and small
    // integer fields reach the packer as plain numbers.
    template <typename Value>
    void put(std::string_view key, Value stored) {
        if constexpr (std::is_floating_point_v<Value>)
            json.real(key, static_cast<double>(stored));
        else
            json.number(key, static_cast<long long>(stored));
    }
    // The text goes into the field and the JSON unchanged, leaving any encoding for the limited
    // field to ShortString and the packer to agree on.
    template <std::size_t N>
    void set(ShortString<N>& field, std::string_view key, std::string_view utf8) {
        field.set(utf8);
        json.text(key, utf8);
    }
};

// The value is cast to the field's own type before the JSON sees it. The packer thus gets the
// stored, possibly truncated value, such as 0xFEDC - seed or -next(). The do/while makes the macro
// a single statement.
#define FILL(filler, record, field, key, value)                          \
    do {                                                                 \
        (record).field = static_cast<decltype((record).field)>(value);   \
        (filler).put(key, (record).field);                               \
    } while (false)

// Two lowercase hex digits per byte, in memory order. The comparison is textual, so the packer's
// hex must be lowercase too.
std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Runs the packer on one record; returns its hex output, or a text starting with "!"
// that says what went wrong.
std::string PackWithPython(std::string_view kind, const JsonObject& values) {
    // mkstemp replaces the X's in place, which is why the path is a writable array.
    char path[] = "/tmp/pelm_layout_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "!cannot create a temporary file";
    const std::string json = values.str();
    // A short write counts as a failure, so the packer is never run on a partial file.
    const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
    // The descriptor is closed before python3 opens the file by its path.
    close(fd);
    std::string output;
    if (written) {
        // PELM_SOURCE_DIR must be a string literal, because it is joined to the neighbouring
        // literals at compile time.
        const std::string command = "python3 \"" PELM_SOURCE_DIR "/tests/tools/pack_records.py\" " +
                                    std::string(kind) + " \"" + path + "\"";
        int status = 0;
        output = test::CommandOutput(command, status);
        // A status of -1 is taken to mean python3 could not be started; any other nonzero status
        // keeps the packer's own output after the prefix.
        if (status == -1)
            output = "!cannot start python3";
        else if (status != 0)
            output = "!packer failed: " + output;
    } else {
        output = "!cannot write the temporary file";
    }
    // The temporary file is removed on every path, including after a failed run.
    std::remove(path);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

template <typename Record>
void ExpectSameBytes(std::string_view kind, const Record& record, const JsonObject& values) {
    const std::string expected = PackWithPython(kind, values);
    // An empty output or one starting with "!" stops the test with that text as the message.
    ASSERT_FALSE(expected.empty() || expected[0] == '!') << expected;
    const std::string actual = Hex(&record, sizeof record);
    // Sizes are compared first, so the substr calls below stay in range for both strings.
    ASSERT_EQ(expected.size(), actual.size()) << kind << ": record sizes differ";
    // The loop steps two hex digits, one byte, at a time, so i = 10 reports offset 5.
    for (std::size_t i = 0; i < actual.size(); i += 2) {
        ASSERT_EQ(expected.substr(i, 2), actual.substr(i, 2))
            << kind << ": first differing byte at offset " << i / 2;
    }
}

// The seed shifts every value, so two strokes filled with different seeds differ in every field.
// For example, seed 11 gives stroke number 0x010D and a KValue lowered by 11.
void FillStroke(TVtgStrokeData& s, Filler& f, int seed) {
    const float k = static_cast<float>(seed);
    FILL(f, s, StrokeNumber, "stroke_number", 0x0102 + seed);
    FILL(f, s, Power, "power", 301.5f + k);
    FILL(f, s, AveragePower, "average_power", 299.25f + k);
    FILL(f, s, StrokeRate, "stroke_rate", 28.125f + k);
    FILL(f, s, Target, "target", 310.0f + k);
    FILL(f, s, Time, "time", 1234.5678f + k);
    FILL(f, s, StrokeLength, "stroke_length", 143.3f + k);
    FILL(f, s, Distance, "distance", 4321.1f + k);
    FILL(f, s, Time500, "time500", 101.7f + k);
    FILL(f, s, Energy, "energy", 733.3f + k);
    FILL(f, s, EnergySum, "energy_sum", 456.789f + k);
    FILL(f, s, Pulse, "pulse", 171.0f + k);
    FILL(f, s, WorkPerPulse, "work_per_pulse", 3.1415927f + k);
    FILL(f, s, PeakForce, "peak_force", 812.4f + k);
    FILL(f, s, PeakForcePos, "peak_force_pos", 55.5f + k);
    FILL(f, s, PeakForceRel, "peak_force_rel", 38.8f + k);
    FILL(f, s, DriveRecoveryRatio, "drive_recovery_ratio", 0.4375f + k);
    FILL(f, s, KValue, "k_value", -7.75e-3f - k);
    FILL(f, s, IntervalNumber, "interval_number", 0x0304 + seed);
    FILL(f, s, IntervalCountdown, "interval_countdown", 0xFEDC - seed);
    FILL(f, s, IntervalPower, "interval_power", 0x0506 + seed);
    FILL(f, s, DriveTime, "drive_time", 0.875f + k);
    FILL(f, s, DistancePerStroke, "distance_per_stroke", 987.65f + k);
}

// Sample i is (i + 1) * 0x0103 + seed, so with seed 0 the first is 0x0103. Its two bytes differ,
// which makes a swapped byte order visible.
void FillCurve(TVtgForceCurve& c, Filler& f, int seed) {
    FILL(f, c, StrokeNumber, "stroke_number", 0x0A0B + seed);
    FILL(f, c, HasData, "has_data", 0xC3);
    std::vector<long long> samples;
    for (int i = 0; i < CurveSampleCount; ++i) {
        // The array is written directly rather than through FILL, and the stored values are read
        // back for the JSON list.
        c.Samples[i] = static_cast<std::uint16_t>((i + 1) * 0x0103 + seed);
        samples.push_back(c.Samples[i]);
    }
    f.json.numbers("samples", samples);
}

// The texts carry accented letters, typographic quotes, a euro sign and escapes, so the conversion
// of each text field must match the packer's byte for byte.
TEST(RecordLayout, HeaderMatchesTheIndependentPacker) {
    TVtgHeader h{};
    Filler f;
    f.set(h.FileName, "file_name", "/home/zoë/Roeien/été 2026.vtg");
    FILL(f, h, SaveTime, "save_time", 46005.5123456789);
    FILL(f, h, DataSize, "data_size", 0x11223344);
    FILL(f, h, FileType, "file_type", 0xA1);
    FILL(f, h, ContentType, "content_type", 0xA2);
    f.set(h.Title, "title", "Zoë’s “race” — €5");
    f.set(h.Name, "name", "Jörg Straße");
    f.set(h.Description, "description", "Œuvre ñ Å ÿ");
    FILL(f, h, Date, "date", 45123.75);
    f.set(h.Type, "type", "Interval");
    f.set(h.Event, "event", "Head of the River");
    f.set(h.Note, "note", "note with \"quotes\" and \\ backslash");
    // The last character is non-ASCII, so the conversion at the field's limit is checked too.
    f.set(h.OrgFileName, "org_file_name", std::string(254, 'x') + "é");  // full 255
    FILL(f, h, OrgDate, "org_date", 44000.25);
    // The negative size checks sign handling in the packed integer.
    FILL(f, h, OrgSize, "org_size", -0x01020304);
    FILL(f, h, OrgFileType, "org_file_type", 0xA3);
    FILL(f, h, OrgContentType, "org_content_type", 0xA4);
    FILL(f, h, Active, "active", 0xA5);
    FILL(f, h, Reserved, "reserved", 0xA6);
    FILL(f, h, CurrentStroke, "current_stroke", 0x0A0B0C0D);
    FILL(f, h, Color, "color", 0x00C0FFEE);
    FILL(f, h, PenStyle, "pen_style", 0xA7);
    FILL(f, h, PenWidth, "pen_width", 0x7E6D5C4B);
    FILL(f, h, Modified, "modified", 0xA8);
    FILL(f, h, DisplayMode, "display_mode", 0xA9);
    FILL(f, h, IntervalIndex, "interval_index", 0x21436587);
    FILL(f, h, Application, "application", 0xAA);
    FILL(f, h, InterfaceType, "interface_type", 0xAB);
    FILL(f, h, Protocol, "protocol", 0xAC);
    f.set(h.DeviceText, "device_text", "DV3 Interface µ");
    // The GUID is assigned directly and given to the packer as its braced text form, so both sides
    // must produce the same bytes from those parts.
    h.Guid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    f.json.text("guid", "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    ExpectSameBytes("header", h, f.json);
}

TEST(RecordLayout, SettingsMatchTheIndependentPacker) {
    TVtgIni s{};
    Filler f;
    // Each call adds 0x01020304, so the first field gets 0x02030405. Every field differs, and the
    // bytes within each value differ, which exposes order and width mistakes.
    std::int32_t v = 0x01010101;
    auto next = [&v] { return v += 0x01020304; };
    FILL(f, s, Weight, "weight", next());
    FILL(f, s, Gender, "gender", next());
    FILL(f, s, BoatType, "boat_type", next());
    FILL(f, s, MachineModel, "machine_model", next());
    FILL(f, s, Sprocket, "sprocket", next());
    FILL(f, s, LimitKind, "limit_kind", next());
    FILL(f, s, LimitIntervals, "limit_intervals", next());
    FILL(f, s, LimitTime, "limit_time", next());
    FILL(f, s, LimitStrokes, "limit_strokes", next());
    FILL(f, s, LimitDistance, "limit_distance", next());
    FILL(f, s, LimitEnergy, "limit_energy", next());
    FILL(f, s, StartValue, "start_value", next());
    FILL(f, s, StepValue, "step_value", next());
    FILL(f, s, RestValue, "rest_value", next());
    FILL(f, s, IntervalBy, "interval_by", next());
    FILL(f, s, WorkValue, "work_value", next());
    FILL(f, s, WorkTime, "work_time", next());
    FILL(f, s, WorkStrokes, "work_strokes", next());
    FILL(f, s, WorkDistance, "work_distance", next());
    FILL(f, s, WorkEnergy, "work_energy", next());
    FILL(f, s, RestValueEntered, "rest_value_entered", next());
    FILL(f, s, RestTime, "rest_time", next());
    FILL(f, s, RestStrokes, "rest_strokes", next());
    FILL(f, s, RestDistance, "rest_distance", next());
    FILL(f, s, RestEnergy, "rest_energy", next());
    // Negating the last value checks that a signed field keeps its sign.
    FILL(f, s, Display, "display", -next());
    ExpectSameBytes("ini", s, f.json);
}

TEST(RecordLayout, StrokeMatchesTheIndependentPacker) {
    TVtgStrokeData s{};
    Filler f;
    FillStroke(s, f, 0);
    ExpectSameBytes("stroke", s, f.json);
}

TEST(RecordLayout, ForceCurveMatchesTheIndependentPacker) {
    TVtgForceCurve c{};
    Filler f;
    FillCurve(c, f, 0);
    ExpectSameBytes("curve", c, f.json);
}

// Separate Fillers give the curve and the stroke their own nested objects. Seeds 7 and 11 keep
// their values apart from the other tests' seed 0.
TEST(RecordLayout, IntervalWithItsCurveAndStrokeMatchesTheIndependentPacker) {
    TVtgInterval r{};
    Filler f, curve, stroke;
    FILL(f, r, Number, "number", 0x1112);
    FILL(f, r, AveragePower, "average_power", 0x1314);
    FILL(f, r, AverageRate, "average_rate", 0x1516);
    FILL(f, r, Time, "time", 0x1718);
    FILL(f, r, Distance, "distance", 0x191A);
    FILL(f, r, AveragePulse, "average_pulse", 0x1B1C);
    FillCurve(r.Curve, curve, 7);
    FillStroke(r.Stroke, stroke, 11);
    // object returns the same JsonObject, so the two nested records are added one after the other.
    f.json.object("curve", curve.json).object("stroke", stroke.json);
    ExpectSameBytes("interval", r, f.json);
}

// Each record is checked on its own against the packer.
TEST(RecordLayout, RawSampleAndWorkoutMatchTheIndependentPacker) {
    TVtgRawData raw{};
    Filler r;
    FILL(r, raw, Ticks, "ticks", 0xBEEF);
    FILL(r, raw, Heart, "heart", 0x5A);
    ExpectSameBytes("raw", raw, r.json);

    TVtgWorkout w{};
    Filler f;
    FILL(f, w, Distance, "distance", 2000.5f);
    FILL(f, w, Time, "time", 421.25f);
    FILL(f, w, Energy, "energy", 98.765f);
    FILL(f, w, AveragePower, "average_power", 234.4f);
    ExpectSameBytes("workout", w, f.json);
}

}  // namespace
}  // namespace pelm
