/*
 * Checks the training exports against golden files and against two outside readers, xlrd and
 * LibreOffice. SmallTraining and LongTraining build the input data. ScopedFormatSettings sets the
 * decimal separator for a single case. ExportTest swaps in a five-entry stroke parameter order and
 * gives each test its own temporary folder. kAllExports lets one test run every export by name,
 * and ExpectedCells lists the workbook contents that the xlrd check compares cell by cell.
 */
#include "core/untExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "core/untCharts.h"
#include "platform/format.h"
#include "support/test_support.h"
#include "support/xls_peers.h"

namespace pelm {
namespace {

using test::NumberCell;
using test::TextCell;
using test::XlsCell;

// Golden files are found under the test data root; each golden name is appended to this prefix.
const std::string kGolden = PELM_TEST_DATA "/export/";

// Three strokes, the second one without curve data, and two intervals; the big sprocket.
// Values are exact in binary and short, so that every reader shows them as written;
// the exact halves show the rounding of each format.
TTraining SmallTraining() {
    TTraining t;
    t.Ini.Sprocket = 1;
    // Stroke and curve slot 0 stays default, because every export and ExpectedCells start at index
    // 1, so slots 1 to 3 hold the three strokes.
    t.Strokes.resize(4);
    t.Curves.resize(4);
    const float rows[3][18] = {
        // power avg rate target time length dist t500 energy sum pulse wpp peak pos rel inum icount ipow
        {250.5f, 240.25f, 24.5f, 0, 2.5f, 120.5f, 10.25f, 125.25f, 300, 0.25f, 80, 3.125f, 500.5f, 30.5f, 25.5f, 1, 9, 200},
        {180, 215.25f, 22, 0, 5, 110, 20.5f, 130, 250, 0.5f, 81, 3, 400, 28, 25, 1, 8, 200},
        {300.75f, 243.5f, 26, 150, 7.5f, 121.5f, 31, 120.5f, 350, 0.875f, 82, 4.25f, 600, 33.5f, 27.25f, 2, 10, 250},
    };
    // Stroke i takes row i - 1, so stroke 1 has 250.5 W and stroke 3 has 300.75 W.
    for (int i = 1; i <= 3; ++i) {
        const float* r = rows[i - 1];
        TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = r[0];
        s.AveragePower = r[1];
        s.StrokeRate = r[2];
        s.Target = r[3];
        s.Time = r[4];
        s.StrokeLength = r[5];
        s.Distance = r[6];
        s.Time500 = r[7];
        s.Energy = r[8];
        s.EnergySum = r[9];
        s.Pulse = r[10];
        s.WorkPerPulse = r[11];
        s.PeakForce = r[12];
        s.PeakForcePos = r[13];
        s.PeakForceRel = r[14];
        // The interval columns hold whole numbers, so the conversion to std::uint16_t loses
        // nothing.
        s.IntervalNumber = static_cast<std::uint16_t>(r[15]);
        s.IntervalCountdown = static_cast<std::uint16_t>(r[16]);
        s.IntervalPower = static_cast<std::uint16_t>(r[17]);
        TVtgForceCurve& c = t.Curves[static_cast<std::size_t>(i)];
        c.StrokeNumber = static_cast<std::uint16_t>(i);
        // Stroke 2 has no curve, so the curve exports leave it out while keeping its row position.
        c.HasData = i == 2 ? 0 : 1;
        // Stroke 1 gets samples 0, 10, 20 and so on, and the others get 1000, 999 and so on; the
        // LibreOffice test looks for both sequences.
        for (int k = 0; k < CurveSampleCount; ++k)
            c.Samples[k] = static_cast<std::uint16_t>(i == 1 ? k * 10 : 1000 - k);
    }
    t.Intervals.resize(2);
    t.Intervals[0] = TVtgInterval{1, 230, 24, 60, 250, 120, {}, {}};
    t.Intervals[1] = TVtgInterval{2, 210, 22, 30, 120, 140, {}, {}};
    return t;
}

// Installs number settings for one test and restores the previous ones.
class ScopedFormatSettings {
public:
    // The old settings are saved before the new ones are installed, so the destructor can restore
    // them.
    explicit ScopedFormatSettings(const FormatSettings& settings) : old_(CurrentFormatSettings()) {
        SetCurrentFormatSettings(settings);
    }
    ~ScopedFormatSettings() { SetCurrentFormatSettings(old_); }
    // Copying is deleted so that each saved state is restored exactly once.
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings old_;
};

FormatSettings WithDecimalSeparator(const std::string& separator) {
    // Starts from the defaults and changes only the separator, so the cases differ in that setting
    // alone.
    FormatSettings s = FormatSettings::Default();
    s.DecimalSeparator = separator;
    return s;
}

// The full stroke data follows the catalogue; a short order index keeps its golden
// files readable: stroke, est. 500 m time, stroke rate, time, work per pulse.
class ExportTest : public ::testing::Test {
protected:
    // The parameter catalogue is built first and then replaced by the short order that the
    // full.txt golden files expect.
    void SetUp() override {
        BuildStrokeParameters();
        StrokeParameterOrder = {0, 9, 3, 5, 13};
    }
    // Undoes the short order set in SetUp, so that tests run later do not keep it.
    void TearDown() override {
        StrokeParameterOrder.clear();
        BuildStrokeParameters();
    }
    test::TempFolder folder_;
};

// Used through EXPECT_PRED2, so a failure prints both the file text and the expected prefix.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.starts_with(prefix); }

using Exporter = std::function<bool(const std::string&, const TTraining&, bool)>;

struct NamedExporter {
    const char* name;
    Exporter run;
};

// The strokes.txt entry is a lambda because ExportStrokeDataText also accepts a settings argument,
// and the lambda makes the three-argument call that Exporter describes.
const NamedExporter kAllExports[] = {
    {"intervals.xls", ExportIntervalsXls},
    {"strokes.xls", ExportStrokeDataXls},
    {"curves.xls", ExportForceCurvesXls},
    {"intervals.txt", ExportIntervalsText},
    {"strokes.txt", [](const std::string& f, const TTraining& t, bool e) { return ExportStrokeDataText(f, t, e); }},
    {"curves.txt", ExportForceCurvesText},
    {"full.txt", ExportFullStrokeData},
};

TEST_F(ExportTest, TextExportsMatchTheirGoldenFilesUnderBothDecimalSeparators) {
    struct Case {
        std::string separator;
        const char* exportName;
        const char* golden;
    };
    // intervals.txt and curves.txt use one golden file for both separators, so their output must
    // not depend on the separator; strokes and full each have a dot and a comma version.
    const Case cases[] = {
        {".", "intervals.txt", "intervals.txt"}, {",", "intervals.txt", "intervals.txt"},
        {".", "strokes.txt", "strokes_dot.txt"}, {",", "strokes.txt", "strokes_comma.txt"},
        {".", "curves.txt", "curves.txt"},       {",", "curves.txt", "curves.txt"},
        {".", "full.txt", "full_dot.txt"},       {",", "full.txt", "full_comma.txt"},
    };
    const TTraining training = SmallTraining();
    for (const Case& c : cases) {
        // Each case installs its separator for its own iteration only, and the previous settings
        // return before the next case.
        ScopedFormatSettings settings(WithDecimalSeparator(c.separator));
        const std::string out = folder_.file(c.exportName);
        // Looks up the exporter by name; if no name matched, nothing would be written and the
        // comparison below would fail.
        for (const NamedExporter& e : kAllExports)
            if (std::string_view(e.name) == c.exportName) {
                ASSERT_TRUE(e.run(out, training, true));
            }
        EXPECT_EQ(test::FileText(out), test::FileText(kGolden + c.golden)) << c.golden;
    }
}

TEST_F(ExportTest, StrokeDataTextTakesTheSeparatorItIsGiven) {
    // The program-wide separator is a dot, so matching the comma golden shows that the explicit
    // settings argument takes precedence.
    ScopedFormatSettings program(WithDecimalSeparator("."));
    const std::string out = folder_.file("strokes.txt");
    ASSERT_TRUE(ExportStrokeDataText(out, SmallTraining(), true, WithDecimalSeparator(",")));
    EXPECT_EQ(test::FileText(out), test::FileText(kGolden + "strokes_comma.txt"));
}

TEST_F(ExportTest, SmallSprocketPlacesSamplesTwoCentimetresApart) {
    TTraining training = SmallTraining();
    // Sprocket 0 sets the sample spacing to 2.0 cm, so the positions are exactly 2, 4, 6 and so
    // on; curves.txt writes them as integers and full.txt with one decimal.
    training.Ini.Sprocket = 0;
    const std::string curves = folder_.file("curves.txt");
    const std::string full = folder_.file("full.txt");
    ASSERT_TRUE(ExportForceCurvesText(curves, training, true));
    ASSERT_TRUE(ExportFullStrokeData(full, training, true));
    EXPECT_PRED2(StartsWith, test::FileText(curves),
              "Stroke\tStrokelength (cm)\tPeak force (N)\tPeak force position (cm)\t"
              "Peak force position (%)\t2\t4\t6\t8\t10\t12\t");
    EXPECT_PRED2(StartsWith, test::FileText(full),
              "Stroke\tEst. 500m time\tStroke rate\tTime\tWork / pulse\t2.0\t4.0\t6.0\t8.0\t10.0\t12.0\t");
}

TEST_F(ExportTest, ATrainingWithoutIntervalsExportsTheHeadingsOnly) {
    TTraining training = SmallTraining();
    training.Intervals.clear();
    // Even with no intervals the text export succeeds, writing only the heading line ended by CR
    // LF.
    ASSERT_TRUE(ExportIntervalsText(folder_.file("i.txt"), training, true));
    EXPECT_EQ(test::FileText(folder_.file("i.txt")),
              "Number\tPower avg. (W)\tStrokerate (/min)\tTime (sec)\tDistance (m)\tPulse (/min)\r\n");
    // The workbook is written before the xlrd check can be skipped, so the write itself is tested
    // even without Python.
    ASSERT_TRUE(ExportIntervalsXls(folder_.file("i.xls"), training, true));
    const auto python = test::PythonWithXlrd();
    if (!python) GTEST_SKIP() << "python3-xlrd is not installed";
    const std::vector<XlsCell> headings = {
        TextCell(0, 0, "Number"),     TextCell(0, 1, "Power avg. (W)"), TextCell(0, 2, "Strokerate (/min)"),
        TextCell(0, 3, "Time (sec)"), TextCell(0, 4, "Distance (m)"),  TextCell(0, 5, "Pulse (/min)")};
    EXPECT_EQ(test::XlrdCheck(*python, folder_.file("i.xls"), headings, folder_), "OK");
}

TEST_F(ExportTest, EveryExportIntoAFolderThatIsAFileFailsAndKeepsTheFile) {
    // "plain" is a regular file, so using it as a folder makes every export path invalid.
    test::PutText(folder_.file("plain"), "old content");
    const TTraining training = SmallTraining();
    for (const NamedExporter& e : kAllExports) {
        for (bool showErrors : {false, true}) {
            // The host records the error messages shown, so each run must report exactly one error
            // when showErrors is true and none when it is false.
            test::RecordingHost host;
            EXPECT_FALSE(e.run(folder_.file("plain") + "/" + e.name, training, showErrors)) << e.name;
            EXPECT_EQ(host.errors.size(), showErrors ? 1u : 0u) << e.name;
        }
    }
    // The failed exports must leave the existing file unchanged and create no other entry in the
    // folder.
    EXPECT_EQ(test::FileText(folder_.file("plain")), "old content");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"plain"});
}

TEST_F(ExportTest, AnExportReplacesTheOldFileWhole) {
    const std::string out = folder_.file("curves.txt");
    // The old content is far longer than the new output, so an exact match with the golden file
    // shows that no tail of the old bytes remains.
    test::PutText(out, std::string(100000, 'x'));
    ASSERT_TRUE(ExportForceCurvesText(out, SmallTraining(), true));
    EXPECT_EQ(test::FileText(out), test::FileText(kGolden + "curves.txt"));
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"curves.txt"});
}

// The cells every workbook export of the small training must hold.
std::vector<XlsCell> ExpectedCells(std::string_view exportName, const TTraining& t) {
    // Row 0 holds the headings; data rows follow, with the row numbering each export uses.
    std::vector<XlsCell> cells;
    const auto headings = [&cells](std::initializer_list<const char*> names) {
        int c = 0;
        for (const char* name : names) cells.push_back(TextCell(0, c++, name));
    };
    if (exportName == "intervals.xls") {
        headings({"Number", "Power avg. (W)", "Strokerate (/min)", "Time (sec)", "Distance (m)", "Pulse (/min)"});
        for (std::size_t i = 0; i < t.Intervals.size(); ++i) {
            const TVtgInterval& v = t.Intervals[i];
            int c = 0;
            for (double value : {double(v.Number), double(v.AveragePower), double(v.AverageRate),
                                 double(v.Time), double(v.Distance), double(v.AveragePulse)})
                cells.push_back(NumberCell(static_cast<int>(i) + 1, c++, value));
        }
    } else if (exportName == "strokes.xls") {
        headings({"Number", "Power (W)", "Power average (W)", "Stroke rate (/min)", "Target (W)", "Time (sec)",
                  "Strokelength (cm)", "Distance (m)", "Est. 500m time (sec)", "Energy / stroke (J)",
                  "Energy total (kJ)", "Pulse (/min)", "Power / pulse (J/beat)", "Interval number",
                  "Interval countdown", "Interval power (W)"});
        // Stroke rows use the stroke index itself, and the stroke workbook has no peak force
        // columns.
        for (int i = 1; i < static_cast<int>(t.Strokes.size()); ++i) {
            const TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
            int c = 0;
            for (double value : {double(s.StrokeNumber), double(s.Power), double(s.AveragePower),
                                 double(s.StrokeRate), double(s.Target), double(s.Time), double(s.StrokeLength),
                                 double(s.Distance), double(s.Time500), double(s.Energy), double(s.EnergySum),
                                 double(s.Pulse), double(s.WorkPerPulse), double(s.IntervalNumber),
                                 double(s.IntervalCountdown), double(s.IntervalPower)})
                cells.push_back(NumberCell(i, c++, value));
        }
    } else {
        headings({"Stroke", "Strokelength (cm)", "Peak force (N)", "Peak force position (cm)",
                  "Peak force position (%)"});
        // With the big sprocket the positions are the rounded values of k * 2.2: 2.2, 4.4, 6.6,
        // 8.8 and 11.0 become 2, 4, 7, 9 and 11, as the LibreOffice test expects.
        const double spacing = t.Ini.Sprocket ? 2.2 : 2.0;
        // The sample positions occupy the heading row from column 5 onward, after the five named
        // headings.
        for (int k = 1; k <= CurveSampleCount; ++k) cells.push_back(NumberCell(0, 4 + k, std::nearbyint(k * spacing)));
        for (int i = 1; i < static_cast<int>(t.Strokes.size()); ++i) {
            const TVtgStrokeData& s = t.Strokes[static_cast<std::size_t>(i)];
            const TVtgForceCurve& curve = t.Curves[static_cast<std::size_t>(i)];
            // A stroke without a curve is skipped, but later strokes keep row i, so row 2 stays
            // empty.
            if (!curve.HasData) continue;
            int c = 0;
            for (double value : {double(s.StrokeNumber), double(s.StrokeLength), double(s.PeakForce),
                                 double(s.PeakForcePos), double(s.PeakForceRel)})
                cells.push_back(NumberCell(i, c++, value));
            for (int k = 0; k < CurveSampleCount; ++k) {
                const std::uint16_t sample = curve.Samples[k];
                cells.push_back(NumberCell(i, c++, sample));
            }
        }
    }
    return cells;
}

// Enough strokes with curves for a workbook of about 8 MB: more FAT sectors than the
// compound file's header can list.
TTraining LongTraining() {
    TTraining t = SmallTraining();
    // The new strokes copy stroke 1 and the new curves copy curve 3, so every added row reads
    // 120.5, 500.5, 30.5, 25.5 and then the samples 1000, 999 and so on.
    t.Strokes.resize(6001, t.Strokes[1]);
    t.Curves.resize(6001, t.Curves[3]);
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        t.Strokes[i].StrokeNumber = static_cast<std::uint16_t>(i);
        // This also switches on curve 2, so all 6000 strokes have a curve row.
        t.Curves[i].HasData = 1;
    }
    return t;
}

TEST_F(ExportTest, XlrdReadsEveryWorkbookExport) {
    const auto python = test::PythonWithXlrd();
    if (!python) GTEST_SKIP() << "python3-xlrd is not installed";
    const TTraining training = SmallTraining();
    for (const NamedExporter& e : kAllExports) {
        // Only the workbook exports are checked here, because xlrd reads only .xls files.
        if (!std::string_view(e.name).ends_with(".xls")) continue;
        ASSERT_TRUE(e.run(folder_.file(e.name), training, true));
        EXPECT_EQ(test::XlrdCheck(*python, folder_.file(e.name), ExpectedCells(e.name, training), folder_), "OK")
            << e.name;
    }
    const TTraining longTraining = LongTraining();
    ASSERT_TRUE(ExportForceCurvesXls(folder_.file("long.xls"), longTraining, true));
    // Going past this size shows that the long workbook really exceeds the header's FAT sector
    // limit before xlrd reads it.
    EXPECT_GT(std::filesystem::file_size(folder_.file("long.xls")), 109u * 128 * 512);
    EXPECT_EQ(test::XlrdCheck(*python, folder_.file("long.xls"), ExpectedCells("curves.xls", longTraining), folder_),
              "OK");
}

TEST_F(ExportTest, LibreOfficeConvertsEveryWorkbookExport) {
    if (!test::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const TTraining training = SmallTraining();
    ASSERT_TRUE(ExportIntervalsXls(folder_.file("intervals.xls"), training, true));
    ASSERT_TRUE(ExportStrokeDataXls(folder_.file("strokes.xls"), training, true));
    ASSERT_TRUE(ExportForceCurvesXls(folder_.file("curves.xls"), training, true));
    ASSERT_TRUE(ExportForceCurvesXls(folder_.file("long.xls"), LongTraining(), true));
    // The results are keyed by input path, and each value is the CSV text LibreOffice produced
    // from the first sheet.
    const auto csv = test::LibreOfficeCsv({folder_.file("intervals.xls"), folder_.file("strokes.xls"),
                                           folder_.file("curves.xls"), folder_.file("long.xls")},
                                          folder_);
    EXPECT_EQ(csv.at(folder_.file("intervals.xls")),
              "\"Number\",\"Power avg. (W)\",\"Strokerate (/min)\",\"Time (sec)\",\"Distance (m)\","
              "\"Pulse (/min)\"\n1,230,24,60,250,120\n2,210,22,30,120,140\n");
    const std::string& strokes = csv.at(folder_.file("strokes.xls"));
    // Stroke 1 appears with its values as written, which shows that the exact binary fractions
    // survive the conversion.
    EXPECT_NE(strokes.find("\n1,250.5,240.25,24.5,0,2.5,120.5,10.25,125.25,300,0.25,80,3.125,1,9,200\n"),
              std::string::npos) << strokes;
    const std::string& curves = csv.at(folder_.file("curves.xls"));
    EXPECT_EQ(std::count(curves.begin(), curves.end(), '\n'), 4);  // the heading, strokes 1 and 3, and empty row 2
    EXPECT_NE(curves.find("\"Peak force position (%)\",2,4,7,9,11,"), std::string::npos) << curves.substr(0, 200);
    EXPECT_NE(curves.find("\n1,120.5,500.5,30.5,25.5,0,10,20,"), std::string::npos);
    const std::string& longCsv = csv.at(folder_.file("long.xls"));
    // 6001 line breaks account for the heading and the 6000 stroke rows.
    EXPECT_EQ(std::count(longCsv.begin(), longCsv.end(), '\n'), 6001);
    EXPECT_NE(longCsv.find("\n6000,120.5,500.5,30.5,25.5,1000,999,"), std::string::npos);
}

}  // namespace
}  // namespace pelm
