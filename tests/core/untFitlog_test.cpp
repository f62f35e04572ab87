/*
 * Checks the fitlog export two ways: the text FitlogText builds for a training, and the file
 * ExportFitlog writes from it. The results are compared with a golden file, an XML checker and
 * single expected lines. Most tests start from ThreeStrokes, change one part of the training and
 * pick one line out of the text with LineOf. The expected strings must therefore match the
 * exporter's CR LF line ends and indentation byte for byte. EscapeXmlText is checked on its own
 * for how it turns header texts into one-line XML text, and the failure test uses RecordingHost to
 * count what ExportFitlog shows the user when its last argument is true.
 */
#include "core/untFitlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/untCompute.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "support/test_support.h"

namespace pelm {
namespace {

using test::FileText;
using test::TempFolder;

// Fixtures are found under the export folder of the PELM_TEST_DATA directory given to the build.
std::string GoldenFile(const std::string& name) {
    return std::string(PELM_TEST_DATA) + "/export/" + name;
}

// Builds a stroke with only the fields that the track points and laps read; every other field
// stays zero from the value initialisation.
TVtgStrokeData Stroke(float time, float distance, float pulse, float rate, float power,
                      std::uint16_t interval = 0) {
    TVtgStrokeData s{};
    s.Time = time;
    s.Distance = distance;
    s.Pulse = pulse;
    s.StrokeRate = rate;
    s.Power = power;
    s.IntervalNumber = interval;
    return s;
}

// Three strokes of one interval; the halves show the rounding to the even neighbour.
TTraining ThreeStrokes() {
    TTraining t;
    EmptyTraining(t);
    t.Header.Name.set("Anna");
    t.Header.Note.set("Steady");
    t.Header.Type.set("Endurance");
    // 07:08:09 on that date is the activity and track start that the lap start times are counted
    // from.
    t.Header.Date = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0);
    t.Ini.MachineModel = 1;
    t.Workout = {30.5f, 12.5f, 20.92f, 150.5f};
    // Element 0 of the stroke array is the average and no stroke, so the three strokes go in
    // elements 1 to 3.
    SetStrokeCount(t, 3);
    t.Strokes[1] = Stroke(4, 10, 120, 15, 140.5f, 1);
    t.Strokes[2] = Stroke(8.5f, 20.5f, 121.5f, 14.5f, 160, 1);
    t.Strokes[3] = Stroke(12.5f, 30.5f, 122, 16, 151, 1);
    SetIntervalCount(t, 1);
    t.Intervals[0].Number = 1;
    t.Intervals[0].AveragePower = 150;
    t.Intervals[0].AverageRate = 15;
    t.Intervals[0].Time = 12;
    t.Intervals[0].Distance = 30;
    t.Intervals[0].AveragePulse = 121;
    return t;
}

// The line from the first occurrence of start to its end.
std::string LineOf(const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return {};
    // If no CR LF follows, find gives npos, the length overflows to a huge value, and substr keeps
    // the rest of the text.
    return text.substr(at, text.find("\r\n", at) - at);
}

bool XmlLintAccepts(const std::string& path, std::string& report) {
    int status = 0;
    // The path is quoted for the shell, and stderr is joined to the output so xmllint's messages
    // land in report. A nonzero exit status means the file was refused.
    report = test::CommandOutput("xmllint --noout '" + path + "' 2>&1", status);
    return status == 0;
}

TEST(ExportFitlog, WritesTheThreeStrokeTrainingAsTheGoldenText) {
    const std::string golden = FileText(GoldenFile("three-strokes-one-interval.fitlog"));
    ASSERT_FALSE(golden.empty());
    // The in-memory text and the written file must both equal the golden text, so writing adds no
    // bytes of its own.
    EXPECT_EQ(FitlogText(ThreeStrokes()), golden);

    TempFolder folder;
    const std::string path = folder.file("out.fitlog");
    ASSERT_TRUE(ExportFitlog(path, ThreeStrokes(), false));
    EXPECT_EQ(FileText(path), golden);
    // Only the target is left in the folder, so no side file stays behind after a successful
    // write.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.fitlog"});
}

TEST(EscapeXmlText, KeepsEveryTextOnOneLineAndFreeOfMarkup) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Each byte of a malformed UTF-8 sequence becomes its own '?': the cut sequence gives one, the
    // overlong two and the surrogate three. Controls other than tab are removed, and so are U+FFFE
    // and U+FFFF, while U+FFFD and other valid sequences pass unchanged.
    const std::vector<Case> cases = {
        {"double quote", "say \"hi\"", "say 'hi'"},
        {"CR LF", "a\r\nb", "a;b"},
        {"LF CR", "a\n\rb", "a;b"},
        {"lone CR and LF", "a\rb\nc", "a;b;c"},
        // CR LF goes first over the whole text, so LF CR LF CR leaves LF ; CR.
        {"replacements in turn", "\n\r\n\r", ";;;"},
        {"ampersand", "R&D", "R&amp;D"},
        {"angle brackets", "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"entity text stays literal", "&amp;", "&amp;amp;"},
        {"controls XML forbids", std::string("a\x01\x08\x0B\x0C\x1F") + '\0' + "b", "ab"},
        {"tab kept", "a\tb", "a\tb"},
        {"non-ASCII kept", "Z\xC3\xBCrich \xE2\x82\xAC", "Z\xC3\xBCrich \xE2\x82\xAC"},
        {"U+FFFE and U+FFFF dropped", "a\xEF\xBF\xBE\xEF\xBF\xBF" "b", "ab"},
        {"U+FFFD kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"stray byte", "a\xFF" "b", "a?b"},
        {"cut sequence", "a\xC3", "a?"},
        {"overlong", "\xC0\x80", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeXmlText(c.input), c.expected) << c.name;
}

TEST(ExportFitlog, EveryOutputIsWellFormedXml) {
    struct Case {
        const char* name;
        void (*change)(TTraining&);
    };
    // Each case changes one part of ThreeStrokes that could break the XML: markup, quotes and line
    // breaks in attribute and element text, raw Windows-1252 bytes with controls, empty arrays, an
    // unknown machine model and non-finite numbers.
    const std::vector<Case> cases = {
        {"the three strokes", [](TTraining&) {}},
        {"markup, quote and line break in every text",
         [](TTraining& t) {
             t.Header.Name.set("A & B <x> \"C\"\r\nD");
             t.Header.Note.set("</Notes><Injected/>\nline two\rthree");
             t.Header.Type.set("\"/><Category Name=\"x");
         }},
        {"Windows-1252 text and control bytes",
         [](TTraining& t) {
             t.Header.Name.setBytes("Ren\xE9" "e \x80 \x81\x01\x1F");
             t.Header.Note.setBytes(std::string("\x9D\x8D nul:") + '\0' + "!");
         }},
        {"no intervals, no strokes", [](TTraining& t) { EmptyTraining(t); }},
        {"machine model outside the table", [](TTraining& t) { t.Ini.MachineModel = 9; }},
        {"values that are no numbers",
         [](TTraining& t) {
             t.Workout.Time = std::numeric_limits<float>::quiet_NaN();
             t.Header.Date = std::numeric_limits<double>::infinity();
             t.Strokes[1].Power = -std::numeric_limits<float>::infinity();
         }},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        TTraining t = ThreeStrokes();
        c.change(t);
        // The same path is reused, so each case's export replaces the previous one.
        const std::string path = folder.file("check.fitlog");
        ASSERT_TRUE(ExportFitlog(path, t, false)) << c.name;
        const std::string text = FileText(path);
        // The bytes are checked as UTF-8 first, then the file as a whole is checked by xmllint.
        EXPECT_TRUE(IsValidUtf8(text)) << c.name;
        std::string report;
        EXPECT_TRUE(XmlLintAccepts(path, report)) << c.name << "\n" << report;
    }
}

TEST(ExportFitlog, WritesWindows1252HeaderTextsAsUtf8) {
    TTraining t = ThreeStrokes();
    // setBytes stores raw Windows-1252 bytes; the expected lines show each byte above 0x7F coming
    // out as a multi-byte UTF-8 sequence.
    t.Header.Name.setBytes("Ren\xE9" "e \x80");
    t.Header.Note.setBytes("Z\xFCrich");
    const std::string text = FitlogText(t);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(LineOf(text, "<Athlete Name"), "<Athlete Name=\"Ren\xC3\xA9" "e \xE2\x82\xAC\" />");
    EXPECT_EQ(LineOf(text, "<Notes>"), "<Notes>Z\xC3\xBCrich</Notes>");
}

TEST(ExportFitlog, SummaryNumbersRoundHalvesToEven) {
    struct Case {
        const char* name;
        int strokes;
        float seconds;
        float energyKj;
        const char* rpm;
        const char* calories;
    };
    // The rate is strokes per minute: 200 strokes in 600 s is 20, and 9 in 60 s is 9. Calories are
    // kJ divided by 4.184, so 418.4 gives 100 and 41.84 gives 10. With 0 s the rate is written as
    // 0.
    const std::vector<Case> cases = {
        {"418.4 kJ is 100 kcal", 200, 600, 418.4f, "AverageRPM=\"20\"", "TotalCal=\"100\""},
        // 2.5 per minute: element 0 is the average, no stroke, and the half goes to 2.
        {"exact half", 5, 120, 0, "AverageRPM=\"2\"", "TotalCal=\"0\""},
        {"element 0 not counted", 9, 60, 41.84f, "AverageRPM=\"9\"", "TotalCal=\"10\""},
        {"no time", 3, 0, 0, "AverageRPM=\"0\"", "TotalCal=\"0\""},
    };
    for (const Case& c : cases) {
        TTraining t = ThreeStrokes();
        // SetStrokeCount only resizes, so only the count matters here, not the values of the extra
        // strokes.
        SetStrokeCount(t, c.strokes);
        t.Workout.Time = c.seconds;
        t.Workout.Energy = c.energyKj;
        const std::string text = FitlogText(t);
        EXPECT_EQ(LineOf(text, "<Cadence AverageRPM"), std::string("<Cadence ") + c.rpm + " />") << c.name;
        EXPECT_EQ(LineOf(text, "<Calories"), std::string("<Calories ") + c.calories + " />") << c.name;
    }
}

// A value that is no number (infinite, or NaN in a damaged training) is written as 0 in
// every place a number goes, never as a 64-bit bound.
TEST(ExportFitlog, NonFiniteNumbersAreWrittenAsZero) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        void (*change)(TTraining&);
        const char* start;     // the line that starts so
        const char* expected;  // is this line
    };
    // Each case puts one non-finite value into one field and checks the whole line that carries
    // it, so the other attributes on that line must stay as ThreeStrokes gives them.
    const std::vector<Case> cases = {
        {"infinite time", [](TTraining& t) { t.Workout.Time = inf; }, "<Duration", "<Duration TotalSeconds=\"0\" />"},
        {"minus infinite time", [](TTraining& t) { t.Workout.Time = -inf; }, "<Duration",
         "<Duration TotalSeconds=\"0\" />"},
        {"NaN time", [](TTraining& t) { t.Workout.Time = nan; }, "<Duration", "<Duration TotalSeconds=\"0\" />"},
        {"infinite distance", [](TTraining& t) { t.Workout.Distance = inf; }, "<Distance TotalMeters",
         "<Distance TotalMeters=\"0\" />"},
        {"minus infinite average power", [](TTraining& t) { t.Workout.AveragePower = -inf; }, "<Power",
         "<Power AverageWatts=\"0\" />"},
        {"infinite energy", [](TTraining& t) { t.Workout.Energy = inf; }, "<Calories", "<Calories TotalCal=\"0\" />"},
        {"a stroke at an infinite time",
         [](TTraining& t) { t.Strokes[1] = Stroke(inf, 10, 120, 15, 140); }, "<pt",
         "<pt tm=\"0\" dist=\"10\" hr=\"120\" cadence=\"15\" power=\"140\" />"},
        {"an infinite distance, pulse, rate and power",
         [](TTraining& t) { t.Strokes[1] = Stroke(4, inf, inf, -inf, inf); }, "<pt",
         "<pt tm=\"4\" dist=\"0\" hr=\"0\" cadence=\"0\" power=\"0\" />"},
        {"NaN pulse, rate and power", [](TTraining& t) { t.Strokes[1] = Stroke(4, 10, nan, nan, nan); }, "<pt",
         "<pt tm=\"4\" dist=\"10\" hr=\"0\" cadence=\"0\" power=\"0\" />"},
    };
    for (const Case& c : cases) {
        TTraining t = ThreeStrokes();
        c.change(t);
        EXPECT_EQ(LineOf(FitlogText(t), c.start), c.expected) << c.name;
    }
}

TEST(ExportFitlog, WritesLapsOnlyForIntervals) {
    TTraining t = ThreeStrokes();
    SetIntervalCount(t, 0);
    const std::string text = FitlogText(t);
    EXPECT_EQ(text.find("Lap"), std::string::npos);
    // Without laps the name and category lines follow each other directly, both at six spaces of
    // indentation.
    EXPECT_NE(text.find("      <Name>Anna</Name>\r\n      <Category Name=\"Endurance\" />\r\n"),
              std::string::npos);
}

TEST(ExportFitlog, LapStartsAtItsFirstStrokeIncludingTheLastStroke) {
    TTraining t = ThreeStrokes();
    t.Strokes[3].IntervalNumber = 2;  // a final interval of one stroke
    SetIntervalCount(t, 3);           // the third has no stroke at all
    const std::string text = FitlogText(t);
    std::vector<std::string> starts;
    // The start time is taken 16 characters after "<Lap " begins and is 19 characters long, the
    // length of a yyyy-mm-ddThh:mm:ss stamp.
    for (std::size_t at = text.find("<Lap "); at != std::string::npos; at = text.find("<Lap ", at + 1))
        starts.push_back(text.substr(at + 16, 19));
    // 07:08:09 plus stroke 1's 4 s is 07:08:13. Lone stroke 3 at 12.5 s gives 07:08:21 in whole
    // seconds. Interval 3 has no stroke and starts at the activity start, 07:08:09.
    EXPECT_EQ(starts, (std::vector<std::string>{"2024-03-05T07:08:13", "2024-03-05T07:08:21",
                                                "2024-03-05T07:08:09"}));
}

TEST(ExportFitlog, TrackKeepsStrokesWithTimeAndDistanceAboveZero) {
    TTraining t = ThreeStrokes();
    // Strokes 1 to 4 each fail the rule: time 0, distance 0, time -1, and NaN time. Stroke 5
    // passes with 0.5 and 0.5 and is then written with both rounded to the even 0.
    SetStrokeCount(t, 6);
    t.Strokes[1] = Stroke(0, 10, 1, 1, 1);
    t.Strokes[2] = Stroke(5, 0, 2, 2, 2);
    t.Strokes[3] = Stroke(-1, 10, 3, 3, 3);
    t.Strokes[4] = Stroke(std::numeric_limits<float>::quiet_NaN(), 10, 4, 4, 4);
    t.Strokes[5] = Stroke(0.5f, 0.5f, 5, 5, 5);
    t.Strokes[6] = Stroke(7, 25, 6, 6, 6);
    t.Strokes[0] = Stroke(9, 9, 9, 9, 9);  // the average is no track point
    const std::string text = FitlogText(t);
    const std::size_t from = text.find("<Track");
    EXPECT_EQ(text.substr(from, text.find("</Track>") - from),
              "<Track StartTime=\"2024-03-05T07:08:09\">\r\n"
              "        <pt tm=\"0\" dist=\"0\" hr=\"5\" cadence=\"5\" power=\"5\" />\r\n"
              "        <pt tm=\"7\" dist=\"25\" hr=\"6\" cadence=\"6\" power=\"6\" />\r\n"
              "      ");
}

TEST(ExportFitlog, MachineModelOutsideTheTableGivesADash) {
    struct Case {
        int model;
        const char* name;
    };
    // Only models 0 to 3 have names; -1, 4 and both int bounds give the dash.
    const std::vector<Case> cases = {{-1, "-"},           {0, "Dovrenta"},  {1, "Concept II A-E"},
                                     {2, "Nalvor Slider"}, {3, "Dovrenta3"}, {4, "-"},
                                     {INT_MAX, "-"},       {INT_MIN, "-"}};
    for (const Case& c : cases) {
        TTraining t = ThreeStrokes();
        t.Ini.MachineModel = c.model;
        EXPECT_EQ(LineOf(FitlogText(t), "<EquipementItem"),
                  std::string("<EquipementItem Name=\"") + c.name + "\" />")
            << c.model;
    }
}

TEST(ExportFitlog, TimeStampsKeepTheirSeparatorsInAnyLocale) {
    FormatSettings dotted = FormatSettings::Default();
    dotted.DateSeparator = ".";
    dotted.TimeSeparator = ".";
    // The previous settings are put back right after the text is built, before the check, so later
    // tests run with the settings they started with.
    const FormatSettings previous = CurrentFormatSettings();
    SetCurrentFormatSettings(dotted);
    const std::string text = FitlogText(ThreeStrokes());
    SetCurrentFormatSettings(previous);
    // The stamp keeps '-' and ':' although the current settings ask for '.', so time stamps are
    // formatted with fixed separators.
    EXPECT_EQ(LineOf(text, "<Activity"), "<Activity StartTime=\"2024-03-05T07:08:09\">");
}

TEST(ExportFitlog, FailingTargetKeepsTheOldFileAndReturnsFalse) {
    TempFolder folder;
    // A regular file stands where a folder is needed, so a path inside it cannot be created.
    const std::string plainFile = folder.file("not-a-folder");
    test::PutText(plainFile, "old");
    const std::string readOnly = folder.file("read-only.fitlog");
    test::PutText(readOnly, "old");
    // 0444 leaves the second target without write permission for its owner.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);

    for (const std::string& target : {plainFile + "/out.fitlog", readOnly}) {
        test::RecordingHost host;
        EXPECT_FALSE(ExportFitlog(target, ThreeStrokes(), true)) << target;
        // With messages on, each failed target shows exactly one error.
        EXPECT_EQ(host.errors.size(), 1u) << target;
    }
    // Both old contents survive, and the folder holds no new file beside them.
    EXPECT_EQ(FileText(plainFile), "old");
    EXPECT_EQ(FileText(readOnly), "old");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"not-a-folder", "read-only.fitlog"}));

    // With messages off, the same failure reaches the host not at all.
    test::RecordingHost quiet;
    EXPECT_FALSE(ExportFitlog(readOnly, ThreeStrokes(), false));
    EXPECT_EQ(quiet.calls(), 0);
}

}  // namespace
}  // namespace pelm
