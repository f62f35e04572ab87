#include "core/untFitlog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/qdUtils.h"
#include "core/untFileError.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/floatconv.h"
#include "platform/format.h"

namespace pelm {

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit = text.find(from); hit != std::string_view::npos;
         hit = text.find(from, pos)) {
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos);
    return out;
}

// Bytes of the UTF-8 sequence a lead byte announces; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsXmlChar(std::string_view sequence) {
    if (sequence.size() == 1) {
        const auto c = static_cast<unsigned char>(sequence[0]);
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    }
    // U+FFFE and U+FFFF; surrogates are no valid UTF-8 and never get here.
    return sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
}

// & < > as entities, characters XML does not allow dropped, bytes that are no UTF-8 as "?".
std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = SequenceLength(static_cast<unsigned char>(text[pos]));
        if (len == 0 || pos + len > text.size() || !IsValidUtf8(text.substr(pos, len))) {
            out += '?';
            ++pos;
            continue;
        }
        const std::string_view sequence = text.substr(pos, len);
        pos += len;
        if (sequence == "&")
            out += "&amp;";
        else if (sequence == "<")
            out += "&lt;";
        else if (sequence == ">")
            out += "&gt;";
        else if (IsXmlChar(sequence))
            out += sequence;
    }
    return out;
}

// A value that is no number at all (infinite, or NaN in a damaged training) is written as
// 0: the logbook reads a whole number, and the 64-bit bound would be a made-up value.
std::string Number(double value) {
    if (!std::isfinite(value)) return "0";
    return IntToStr(RoundToInt<std::int64_t>(value));
}

// Fixed separators, whatever the user's settings.
std::string TimeStamp(TDateTime value) {
    return FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss", value, FormatSettings::Default());
}

std::string Attribute(std::string_view name, std::string_view value) {
    std::string out(name);
    out += "=\"";
    out += value;
    out += '"';
    return out;
}

class FitlogWriter {
public:
    void line(int indent, std::string_view text) {
        text_.append(static_cast<std::size_t>(indent), ' ');
        text_ += text;
        text_ += "\r\n";
    }
    // <name attributes... />
    void empty(int indent, std::string_view name, std::string_view attributes) {
        line(indent, "<" + std::string(name) + " " + std::string(attributes) + " />");
    }
    void element(int indent, std::string_view name, std::string_view content) {
        line(indent, "<" + std::string(name) + ">" + std::string(content) + "</" +
                         std::string(name) + ">");
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

std::string HeaderText(const ShortString<255>& field) { return EscapeXmlText(field.str()); }

// The recording moment of an interval's first stroke; the recording date when the
// interval has no stroke. Every stroke counts, the last one too: a final interval of a
// single stroke starts there, not at the start of the session.
TDateTime LapStart(const TTraining& training, std::size_t interval) {
    const TDateTime date = training.Header.Date;
    for (std::size_t j = 1; j < training.Strokes.size(); ++j) {
        const TVtgStrokeData& s = training.Strokes[j];
        if (s.IntervalNumber == interval + 1) return date + static_cast<double>(s.Time) / kSecsPerDay;
    }
    return date;
}

// Real strokes per minute of the summary's time; element 0 (the average) is no stroke.
float AverageStrokeRate(const TTraining& training) {
    const std::size_t strokes = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    return SafeDivide(static_cast<float>(strokes), training.Workout.Time / 60.0f);
}

void WriteSummary(FitlogWriter& out, const TTraining& training) {
    const TVtgWorkout& w = training.Workout;
    out.empty(6, "Duration", Attribute("TotalSeconds", Number(w.Time)));
    out.empty(6, "Distance", Attribute("TotalMeters", Number(w.Distance)));
    out.empty(6, "Cadence", Attribute("AverageRPM", Number(AverageStrokeRate(training))));
    out.empty(6, "Power", Attribute("AverageWatts", Number(w.AveragePower)));
    out.empty(6, "Calories", Attribute("TotalCal", Number(static_cast<double>(w.Energy) / 4.184)));
    out.element(6, "Notes", HeaderText(training.Header.Note));
    out.element(6, "Name", HeaderText(training.Header.Name));
}

void WriteLaps(FitlogWriter& out, const TTraining& training) {
    if (training.Intervals.empty()) return;
    out.line(6, "<Laps>");
    for (std::size_t i = 0; i < training.Intervals.size(); ++i) {
        const TVtgInterval& lap = training.Intervals[i];
        out.line(8, "<Lap " + Attribute("StartTime", TimeStamp(LapStart(training, i))) + " " +
                        Attribute("DurationSeconds", Number(lap.Time)) + ">");
        out.element(10, "Distance", Number(lap.Distance));
        out.element(10, "HeartRate", Number(lap.AveragePulse));
        out.element(10, "Cadence", Number(lap.AverageRate));
        out.element(10, "Power", Number(lap.AveragePower));
        out.line(8, "</Lap>");
    }
    out.line(6, "</Laps>");
}

void WriteTrack(FitlogWriter& out, const TTraining& training) {
    out.line(6, "<Track " + Attribute("StartTime", TimeStamp(training.Header.Date)) + ">");
    for (std::size_t j = 1; j < training.Strokes.size(); ++j) {
        const TVtgStrokeData& s = training.Strokes[j];
        if (!(s.Time > 0 && s.Distance > 0)) continue;
        out.empty(8, "pt",
                  Attribute("tm", Number(s.Time)) + " " + Attribute("dist", Number(s.Distance)) +
                      " " + Attribute("hr", Number(s.Pulse)) + " " +
                      Attribute("cadence", Number(s.StrokeRate)) + " " +
                      Attribute("power", Number(s.Power)));
    }
    out.line(6, "</Track>");
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
    // The replacements run one after another over the whole text, each on the result
    // of the one before.
    std::string s = ReplaceAll(text, "\"", "'");
    s = ReplaceAll(s, "\r\n", ";");
    s = ReplaceAll(s, "\n\r", ";");
    s = ReplaceAll(s, "\r", ";");
    s = ReplaceAll(s, "\n", ";");
    return EscapeMarkup(s);
}

std::string FitlogText(const TTraining& training) {
    FitlogWriter out;
    out.line(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    out.line(0, "<FitnessWorkbook " + Attribute("xmlns:xsi", XmlSchemaInstanceNamespace) + " " +
                    Attribute("xmlns:xsd", XmlSchemaNamespace) + " " +
                    Attribute("xmlns", FitlogNamespace) + ">");
    out.line(2, "<AthleteLog>");
    out.empty(4, "Athlete", Attribute("Name", HeaderText(training.Header.Name)));
    out.line(4, "<Activity " + Attribute("StartTime", TimeStamp(training.Header.Date)) + ">");
    WriteSummary(out, training);
    WriteLaps(out, training);
    out.empty(6, "Category", Attribute("Name", HeaderText(training.Header.Type)));
    out.line(6, "<EquipementUsed>");
    out.empty(8, "EquipementItem",
              Attribute("Name", EscapeXmlText(MachineModelName(training.Ini.MachineModel))));
    out.line(6, "</EquipementUsed>");
    WriteTrack(out, training);
    out.line(4, "</Activity>");
    out.line(2, "</AthleteLog>");
    out.line(0, "</FitnessWorkbook>");
    return out.take();
}

bool ExportFitlog(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::string text = FitlogText(training);
    return WriteFileAtomically(fileName, showErrors, [&text](AtomicFileWriter& out) {
        return out.write(text.data(), text.size());
    });
}

}  // namespace pelm
