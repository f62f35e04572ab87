/*
 * Reads and writes tab-separated QiLo text files of stroke data, intervals and force curves, told
 * apart by their third line. QiLoTextFile wraps a C stream with one-character pushback and keeps
 * the first read error. ReadTextField and ReadTextLine split its characters into right-aligned
 * fields and lines, and ReadNumber turns a field into a bounded whole number. ReadQiLoFile probes
 * the kind, rewinds, fills the header and hands the stream to one QiLoReader method, which fills
 * the training row by row. Writers build UTF-8 text with numbers padded by PadNumber and store it
 * in code page 1252.
 */
#include "core/untQiLo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "platform/binfile.h"
#include "platform/cp1252.h"
#include "platform/floatconv.h"

namespace pelm {

namespace {

// Every written line ends in CR LF; the readers ignore CR wherever it appears.
constexpr std::string_view LineEnd = "\r\n";

// Stroke-data headings, each followed by a tab; the spellings are those of the files.
constexpr std::string_view StrokeDataHeadings[] = {
    "Number         ", "Power /stroke  ", "Power (average)", "Stroke rate    ",
    "Target         ", "Time           ", "Strokelenght   ", "Distance       ",
    "est. 500m time ", "Energy /stroke", "Energy (total)", "Pulse       ",
    "Power /pulse ", "Int. Number", "Int. Countdown ", "Int. Power "};
// Five names, in the order of IntervalColumns.
constexpr std::string_view IntervalsHeading = "Power   Rate   Time     Distance     Hartbeat";
// Each force-curve row starts with this word, then the stroke number, then the samples.
constexpr std::string_view CurveRowWord = "Number";

// Probe texts of the third line.
constexpr std::string_view StrokeDataProbe = "Number         \tPower";
// The stroke-data probe also begins with this text, so it must be tried first.
constexpr std::string_view ForceCurvesProbe = "Number ";
constexpr std::string_view IntervalsProbe = "Power   Rate";
// A third line that matches no probe but has at least this many characters marks a user-settings
// file.
constexpr std::size_t UserSettingsMinLength = 5;

// Widths used only for writing; PadNumber clamps each value so its text fits.
constexpr int StrokeDataWidth = 7;
constexpr int IntervalsWidth = 6;
constexpr std::int64_t WordMax = std::numeric_limits<std::uint16_t>::max();
// A whole number of a fixed-width field never needs more digits than this.
constexpr std::size_t MaxNumberDigits = 18;
// Fields and lines are consumed whole but kept only this far: no QiLo line comes near
// it, and a large file without line ends must not be copied into memory.
constexpr std::size_t MaxKeptChars = 4096;

// Columns as offsets into the packed records: their fields are unaligned, so they are
// moved with memcpy, never through a reference or member pointer.
constexpr std::size_t StrokeDataSingles[] = {
    offsetof(TVtgStrokeData, Power), offsetof(TVtgStrokeData, AveragePower),
    offsetof(TVtgStrokeData, StrokeRate), offsetof(TVtgStrokeData, Target),
    offsetof(TVtgStrokeData, Time), offsetof(TVtgStrokeData, StrokeLength),
    offsetof(TVtgStrokeData, Distance), offsetof(TVtgStrokeData, Time500),
    offsetof(TVtgStrokeData, Energy), offsetof(TVtgStrokeData, EnergySum),
    offsetof(TVtgStrokeData, Pulse), offsetof(TVtgStrokeData, WorkPerPulse)};
// A stroke row is its number, the twelve float columns above and these three word columns: sixteen
// columns for the sixteen headings.
constexpr std::size_t StrokeDataWords[] = {offsetof(TVtgStrokeData, IntervalNumber),
                                           offsetof(TVtgStrokeData, IntervalCountdown),
                                           offsetof(TVtgStrokeData, IntervalPower)};
constexpr std::size_t IntervalColumns[] = {
    offsetof(TVtgInterval, AveragePower), offsetof(TVtgInterval, AverageRate),
    offsetof(TVtgInterval, Time), offsetof(TVtgInterval, Distance),
    offsetof(TVtgInterval, AveragePulse)};

// Copies a field out by byte offset; T must be the exact type of the field at that offset.
template <typename T, typename Record>
T GetField(const Record& record, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
    return value;
}

template <typename T, typename Record>
void SetField(Record& record, std::size_t offset, T value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}

// Accepts an optional sign and 1 to 18 digits and nothing else; 18 digits stay below 10^18, so the
// sum cannot overflow. E.g. "-42" gives -42, while "", "-" and "4x" fail and leave value
// unchanged.
bool ParseWhole(std::string_view text, std::int64_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size() || text.size() - i > MaxNumberDigits) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// Reads the value of a right-aligned field: the empty text before it, then its digits.
// A number that fills its whole width has no blank in front and comes in one read.
bool ReadNumber(QiLoTextFile& in, std::int64_t& value, std::int64_t min, std::int64_t max) {
    // For "     42\t" the first read stops at the 4 and returns empty, and the second returns "42"
    // and consumes the tab; a full-width "4200000\t" comes whole in the first read.
    std::string field = ReadTextField(in);
    if (field.empty()) field = ReadTextField(in);
    // Out-of-range values fail the row instead of being truncated into the column's type.
    return ParseWhole(field, value) && value >= min && value <= max;
}

// Skips empty lines; false at the end of the file.
bool MoreRows(QiLoTextFile& in) {
    for (;;) {
        const int c = in.get();
        if (c == EOF) return false;
        if (c == '\r' || c == '\n') continue;
        // The first character that is not a line end is pushed back for the next field read.
        in.unget(c);
        return true;
    }
}

void SkipLines(QiLoTextFile& in, int count) {
    // Each line is consumed whole, however long, and its text dropped.
    for (int i = 0; i < count; ++i) ReadTextLine(in);
}

class QiLoReader {
public:
    QiLoReader(QiLoTextFile& in, TTraining& training, const ProgressCallback& progress)
        : in_(in), t_(training), progress_(progress) {}

    bool ReadQiLoStrokeData() {
        // The two date and time lines and the headings row.
        SkipLines(in_, 3);
        InitTrainingSettings(t_.Ini);
        int rows = 0;
        while (MoreRows(in_)) {
            report();
            std::int64_t number = 0;
            // The number is range-checked before it sizes the arrays and is used as an index.
            if (!ReadNumber(in_, number, 1, MaxStrokeCount)) return false;
            SetStrokeCount(t_, static_cast<int>(number));
            TVtgStrokeData& stroke = t_.Strokes[static_cast<std::size_t>(number)];
            stroke.StrokeNumber = static_cast<std::uint16_t>(number);
            for (auto field : StrokeDataSingles) {
                std::int64_t value = 0;
                if (!ReadNumber(in_, value, std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max()))
                    return false;
                // Float columns hold whole numbers in the file, so any value that ParseWhole
                // accepts is taken.
                SetField(stroke, field, static_cast<float>(value));
            }
            for (auto field : StrokeDataWords) {
                std::int64_t value = 0;
                if (!ReadNumber(in_, value, 0, WordMax)) return false;
                SetField(stroke, field, static_cast<std::uint16_t>(value));
            }
            // Drops whatever follows the last column, up to the line end.
            ReadTextLine(in_);
            ++rows;
        }
        if (rows == 0) return false;  // headings without rows are no stroke data
        // Row numbers start at 1, so slot 0 is free for the average.
        computeAverage();
        ComputeDistancePerStroke(t_.Strokes);
        return true;
    }

    bool ReadQiLoIntervals() {
        SkipLines(in_, 3);
        InitTrainingSettings(t_.Ini);
        while (MoreRows(in_)) {
            report();
            // Rows carry no number: each is appended at the current size, so the first row goes to
            // the index the intervals had before reading.
            const std::size_t count = t_.Intervals.size();
            if (count >= static_cast<std::size_t>(WordMax)) return false;  // numbers are words
            SetIntervalCount(t_, static_cast<int>(count + 1));
            TVtgInterval& interval = t_.Intervals[count];
            for (auto field : IntervalColumns) {
                std::int64_t value = 0;
                if (!ReadNumber(in_, value, 0, WordMax)) return false;
                SetField(interval, field, static_cast<std::uint16_t>(value));
            }
            ReadTextLine(in_);
        }
        return true;
    }

    bool ReadQiLoForceCurves() {
        // No headings row here: the rows start right after the date and time lines.
        SkipLines(in_, 2);
        InitTrainingSettings(t_.Ini);
        // The sprocket comes from the settings just initialised, not from the file.
        const bool big = t_.Ini.Sprocket != 0;
        int rows = 0;
        while (MoreRows(in_)) {
            report();
            std::int64_t number = 0;
            if (ReadTextField(in_) != CurveRowWord || !ReadNumber(in_, number, 1, MaxStrokeCount))
                return false;
            SetStrokeCount(t_, static_cast<int>(number));
            const auto n = static_cast<std::size_t>(number);
            TVtgForceCurve& curve = t_.Curves[n];
            curve.StrokeNumber = static_cast<std::uint16_t>(number);
            curve.HasData = 0;
            for (int k = 0; k < CurveSampleCount; ++k) {
                std::int64_t value = 0;
                if (!ReadNumber(in_, value, 0, WordMax)) return false;
                // The files write a zero sample as QiLoZeroSampleCode; it is read back as 0.
                if (value == QiLoZeroSampleCode) value = 0;
                curve.Samples[k] = static_cast<std::uint16_t>(value);
                // A curve holds data only when at least one sample is above 0.
                if (value > 0) curve.HasData = 1;
            }
            TVtgStrokeData& stroke = t_.Strokes[n];
            stroke.StrokeNumber = static_cast<std::uint16_t>(number);
            // Force-curve files carry no stroke values: the stroke gets only its number, a length
            // estimated from the curve and the curve's peak force.
            stroke.StrokeLength = static_cast<float>(EstimateStrokeLength(curve, big));
            ComputePeakForce(stroke, curve, big);
            ReadTextLine(in_);
            ++rows;
        }
        if (rows == 0) return false;
        computeAverage();
        return true;
    }

private:
    // The average over all strokes and curves replaces whatever slot 0 held.
    void computeAverage() {
        TVtgStrokeData averageStroke{};
        TVtgForceCurve averageCurve{};
        ComputeAverageStroke(t_.Strokes, t_.Curves, t_.Ini.Sprocket != 0, averageStroke, averageCurve);
        t_.Strokes[0] = averageStroke;
        t_.Curves[0] = averageCurve;
    }

    void report() {
        // Reports the fraction read so far: byte position over file size.
        if (progress_)
            progress_(SafeDivide(static_cast<float>(in_.position()), static_cast<float>(in_.size())));
    }

    QiLoTextFile& in_;
    TTraining& t_;
    const ProgressCallback& progress_;
};

void FillQiLoHeader(const std::string& fileName, std::uint8_t kind, TVtgHeader& header) {
    BuildSynthesisedHeader(fileName, QiLoFileType, kind, header);
    header.Name = header.Title;
}

void ReportIoError(const QiLoTextFile& in, const std::string& fileName, bool showErrors) {
    if (showErrors && in.error()) ShowFileError(fileName, in.error());
}

// The first two lines of every written file: the moment's date and time in the given settings.
std::string Headings(TDateTime moment, const FormatSettings& settings) {
    std::string text = "Date " + DateToStr(moment, settings);
    text += LineEnd;
    text += "Time: " + TimeToStr(moment, settings);
    text += LineEnd;
    return text;
}

// Whole part of a Single, toward zero.
std::int64_t WholePart(float value) { return TruncToInt<std::int64_t>(value); }

// Text is converted from UTF-8 to code page 1252; empty text makes the callback succeed without a
// zero-length write.
bool WriteText(const std::string& fileName, const std::string& utf8, bool showErrors) {
    const std::string bytes = Utf8ToCp1252(utf8);
    return WriteFileAtomically(fileName, showErrors, [&bytes](AtomicFileWriter& out) {
        return bytes.empty() || out.write(bytes.data(), bytes.size());
    });
}

}  // namespace

// ---- Text file ----------------------------------------------------------------------

QiLoTextFile::~QiLoTextFile() { close(); }

bool QiLoTextFile::open(const std::string& fileName) {
    close();
    std::uint64_t size = 0;
    file_ = OpenFileForReading(fileName, error_, &size);
    if (file_ == nullptr) return false;
    // The size is clamped to the int64 range; it serves only the progress fraction.
    size_ = static_cast<std::int64_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::int64_t>::max()));
    return true;
}

void QiLoTextFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

int QiLoTextFile::get() {
    if (file_ == nullptr) return EOF;
    const int c = std::fgetc(file_);
    // Only the first read error is kept; a failed read that leaves errno at 0 is recorded as EIO.
    if (c == EOF && std::ferror(file_) && !error_) error_ = FileErrorFromErrno(errno != 0 ? errno : EIO);
    return c;
}

void QiLoTextFile::unget(int c) {
    // EOF is never pushed back, so a read after the end stays at the end.
    if (file_ != nullptr && c != EOF) std::ungetc(c, file_);
}

bool QiLoTextFile::rewind() {
    if (file_ == nullptr) return false;
    // Clears the stream's end and error flags so reading can start over; error_ is kept.
    std::clearerr(file_);
    return std::fseek(file_, 0, SEEK_SET) == 0;
}

bool QiLoTextFile::atEnd() {
    const int c = get();
    if (c == EOF) return true;
    unget(c);
    return false;
}

bool QiLoTextFile::failed() const { return static_cast<bool>(error_); }

std::int64_t QiLoTextFile::position() const {
    if (file_ == nullptr) return 0;
    // A failing ftell reads as position 0.
    const long pos = std::ftell(file_);
    return pos < 0 ? 0 : pos;
}

// ---- Fields -------------------------------------------------------------------------

std::string PadNumber(std::int64_t value, int width) {
    // Width is clamped to 1..18; max is the all-nines number of that width and min leaves room for
    // the minus sign. E.g. width 7 gives 9999999 and -999999, so 42 becomes "     42" and 12345678
    // becomes "9999999"; width 1 allows no negative.
    if (width < 1) width = 1;
    if (width > static_cast<int>(MaxNumberDigits)) width = static_cast<int>(MaxNumberDigits);
    std::int64_t max = 9;
    for (int i = 1; i < width; ++i) max = max * 10 + 9;
    const std::int64_t min = width == 1 ? 0 : -(max / 10);
    const std::string text = std::to_string(value > max ? max : value < min ? min : value);
    // The clamp keeps the text no longer than width, so the pad count cannot underflow.
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// A field ends at a tab, a line feed or the end of the file, all consumed, or at the first
// non-blank after a blank, which is pushed back. E.g. "Number 12\t" gives "Number" and leaves the
// 1 for the next read.
std::string ReadTextField(QiLoTextFile& in) {
    std::string field;
    bool blankSeen = false;
    for (;;) {
        const int c = in.get();
        if (c == EOF || c == '\t' || c == '\n') break;
        if (c == '\r') continue;
        if (c == ' ') {
            blankSeen = true;
            continue;
        }
        if (blankSeen) {
            in.unget(c);
            break;
        }
        if (field.size() < MaxKeptChars) field += static_cast<char>(c);
    }
    return field;
}

std::string ReadTextLine(QiLoTextFile& in) {
    std::string line;
    for (;;) {
        const int c = in.get();
        if (c == EOF || c == '\n') break;
        // Characters past MaxKeptChars are consumed but not kept.
        if (c != '\r' && line.size() < MaxKeptChars) line += static_cast<char>(c);
    }
    return line;
}

std::uint8_t GetQiLoContentKind(QiLoTextFile& in) {
    // Rewinds after reading the third line, so each reader starts at the top and skips the same
    // lines itself.
    SkipLines(in, 2);
    const std::string third = ReadTextLine(in);
    in.rewind();
    const std::string_view line = third;
    if (line.starts_with(StrokeDataProbe)) return QiLoStrokeData;
    if (line.starts_with(ForceCurvesProbe)) return QiLoForceCurves;
    if (line.starts_with(IntervalsProbe)) return QiLoIntervals;
    if (line.size() >= UserSettingsMinLength) return QiLoUserSettings;
    // A short or empty third line, as in a file of fewer than three lines, gives 0.
    return 0;
}

// ---- Reading ------------------------------------------------------------------------

bool ReadQiLoHeader(const std::string& fileName, TVtgHeader& header, bool showErrors) {
    QiLoTextFile in;
    std::uint8_t kind = 0;
    // The header is still built when the file cannot be opened, with kind 0.
    if (in.open(fileName)) kind = GetQiLoContentKind(in);
    FillQiLoHeader(fileName, kind, header);
    ReportIoError(in, fileName, showErrors);
    return kind != 0 && !in.failed();
}

bool ReadQiLoFile(const std::string& fileName, TTraining& training, bool showErrors,
                  const ProgressCallback& progress) {
    QiLoTextFile in;
    if (!in.open(fileName)) {
        ReportIoError(in, fileName, showErrors);
        return false;
    }
    const std::uint8_t kind = GetQiLoContentKind(in);
    FillQiLoHeader(fileName, kind, training.Header);
    QiLoReader reader(in, training, progress);
    bool ok = false;
    // A user-settings file is recognised but not read: false, with no beep; an unknown kind
    // records its reason through NoteReadFailure.
    switch (kind) {
    case QiLoStrokeData: ok = reader.ReadQiLoStrokeData(); break;
    case QiLoIntervals: ok = reader.ReadQiLoIntervals(); break;
    case QiLoForceCurves: ok = reader.ReadQiLoForceCurves(); break;
    case QiLoUserSettings:
        if (showErrors) Host().showInfo("Reading user settings file not supported (yet)");
        break;
    default: NoteReadFailure("Its third line names no kind of data this program reads."); break;
    }
    // A read error wins over the reader's result and is shown as a file error instead of a beep.
    if (in.failed()) {
        ReportIoError(in, fileName, showErrors);
        return false;
    }
    if (!ok && showErrors && kind != QiLoUserSettings) Host().beep();
    return ok;
}

// ---- Writing ------------------------------------------------------------------------

std::string QiLoStrokeDataText(const TTraining& training, TDateTime moment,
                               const FormatSettings& settings) {
    std::string text = Headings(moment, settings);
    // Every heading and every cell is followed by a tab, so each line ends in a tab before CR LF.
    for (std::string_view heading : StrokeDataHeadings) {
        text += heading;
        text += '\t';
    }
    text += LineEnd;
    // Slot 0, the average, is not written; each row gives the stroke number, the float columns
    // truncated toward zero, then the word columns.
    for (std::size_t i = 1; i < training.Strokes.size(); ++i) {
        const TVtgStrokeData& stroke = training.Strokes[i];
        auto cell = [&](std::int64_t value) {
            text += PadNumber(value, StrokeDataWidth);
            text += '\t';
        };
        cell(stroke.StrokeNumber);
        for (auto field : StrokeDataSingles) cell(WholePart(GetField<float>(stroke, field)));
        for (auto field : StrokeDataWords) cell(GetField<std::uint16_t>(stroke, field));
        text += LineEnd;
    }
    return text;
}

std::string QiLoIntervalsText(const TTraining& training, TDateTime moment,
                              const FormatSettings& settings) {
    std::string text = Headings(moment, settings);
    text += IntervalsHeading;
    text += LineEnd;
    // Every interval is written, slot 0 included.
    for (const TVtgInterval& interval : training.Intervals) {
        for (auto field : IntervalColumns) {
            text += PadNumber(GetField<std::uint16_t>(interval, field), IntervalsWidth);
            text += '\t';
        }
        text += LineEnd;
    }
    return text;
}

std::string QiLoForceCurvesText(const TTraining& training, TDateTime moment,
                                const FormatSettings& settings) {
    std::string text = Headings(moment, settings);
    for (std::size_t i = 1; i < training.Curves.size(); ++i) {
        const TVtgForceCurve& curve = training.Curves[i];
        // Curves without data are left out, so their strokes get no row.
        if (curve.HasData == 0) continue;
        text += "Number " + std::to_string(curve.StrokeNumber) + "\t ";
        for (int k = 0; k < CurveSampleCount; ++k) {
            const std::uint16_t sample = curve.Samples[k];
            // A zero sample is written as QiLoZeroSampleCode, which ReadQiLoForceCurves turns back
            // into 0.
            text += sample == 0 ? std::to_string(QiLoZeroSampleCode) : std::to_string(sample);
            text += '\t';
        }
        text += LineEnd;
    }
    return text;
}

bool ExportStrokeDataQiLo(const std::string& fileName, const TTraining& training, bool showErrors) {
    // Each export stamps the file with the current time in the current format settings.
    return WriteText(fileName, QiLoStrokeDataText(training, Now(), CurrentFormatSettings()), showErrors);
}

bool ExportIntervalsQiLo(const std::string& fileName, const TTraining& training, bool showErrors) {
    return WriteText(fileName, QiLoIntervalsText(training, Now(), CurrentFormatSettings()), showErrors);
}

bool ExportForceCurvesQiLo(const std::string& fileName, const TTraining& training, bool showErrors) {
    return WriteText(fileName, QiLoForceCurvesText(training, Now(), CurrentFormatSettings()), showErrors);
}

}  // namespace pelm
