/*
 * Checks the .vtg reader, the two header readers and the writer against hand-made fixture files,
 * small files built in the test, and files the writer itself produces. Each test that looks at
 * side effects creates a RecordingHost, which collects the tones and error texts sent while it
 * lives, so reads with showErrors false can be shown to produce neither. The fixture table drives
 * ReadVtgFile twice and ReadVtgHeader once per file, comparing return values, array lengths and
 * single fields. The writer tests compare bytes with an independent Python packer, read their own
 * output back, cut saved files at chosen offsets, and force failing writes through a file-size
 * limit. Records are compared with SameBytes throughout, so values such as NaN are checked bit for
 * bit.
 */
#include "core/untVtg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/qdVersion.h"
#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "legacy_test_util.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;

// Fixtures live in the vtg folder under the test data directory given at build time.
std::string Fixture(const std::string& name) { return std::string(PELM_TEST_DATA) + "/vtg/" + name; }

// ---- Reader rules over the hand-made fixtures --------------------------------------

void ExpectStrokeCut(const TTraining& t) {  // record size 76
    // Stored records here are 76 bytes. Power and Distance lie within them, while IntervalPower,
    // DriveTime and DistancePerStroke come later and read as zero.
    EXPECT_FLOAT_EQ(+t.Strokes[2].Power, 102.0f);
    EXPECT_FLOAT_EQ(+t.Strokes[2].Distance, 20.0f);
    EXPECT_EQ(+t.Strokes[2].IntervalPower, 0);
    EXPECT_EQ(+t.Strokes[2].DriveTime, 0.0f);
    EXPECT_EQ(+t.Strokes[2].DistancePerStroke, 0.0f);
}

void ExpectStrokeLonger(const TTraining& t) {  // record size 100
    // Stored records here are 100 bytes, longer than ours. The extra bytes are skipped, so stroke
    // 1 stays in step, and stroke 2 keeps the fields that size 76 loses.
    EXPECT_EQ(+t.Strokes[1].StrokeNumber, 1);
    EXPECT_FLOAT_EQ(+t.Strokes[2].Power, 102.0f);
    EXPECT_FLOAT_EQ(+t.Strokes[2].DriveTime, 0.75f);
    EXPECT_FLOAT_EQ(+t.Strokes[2].DistancePerStroke, 1000.0f);
}

void ExpectEverythingElseEmpty(const TTraining& t) {  // header chunk only
    // With only a header chunk, the settings, the summary and both elements 0 stay
    // value-initialized. The table gives a stroke length of 1, which is element 0 alone.
    EXPECT_TRUE(SameBytes(t.Ini, TVtgIni{}));
    EXPECT_TRUE(SameBytes(t.Workout, TVtgWorkout{}));
    EXPECT_TRUE(SameBytes(t.Strokes[0], TVtgStrokeData{}));
    EXPECT_TRUE(SameBytes(t.Curves[0], TVtgForceCurve{}));
}

// The table gives length 4, three announced strokes plus element 0, but only stroke 2 is placed
// from the file.
void ExpectStrokesByNumber(const TTraining& t) {
    // Only the record numbered 2 has a place; 1 and 3 stay as sizing made them.
    EXPECT_FLOAT_EQ(+t.Strokes[2].Power, 502.0f);
    for (std::uint16_t n : {1, 3}) {
        TVtgStrokeData expected{};
        expected.StrokeNumber = n;
        EXPECT_TRUE(SameBytes(t.Strokes[n], expected)) << "stroke " << n;
        // Sizing gives each curve its own index as StrokeNumber.
        EXPECT_EQ(+t.Curves[n].StrokeNumber, n);
    }
}

void ExpectCurvesInFileOrder(const TTraining& t) {
    // The curve numbered 7 comes first in the file and lands at index 1, because curves are placed
    // by file order and not by number. Samples[19] = 200 is the peak that FixtureCurve gives.
    EXPECT_EQ(+t.Curves[1].StrokeNumber, 7);
    EXPECT_EQ(+t.Curves[2].StrokeNumber, 1);
    EXPECT_EQ(+t.Curves[1].Samples[19], 200);
}

void ExpectIntervalsAndRaw(const TTraining& t) {
    // Intervals have no element 0, so the first stored interval is Intervals[0]. Interval 2
    // carries AveragePower 152, as FixtureInterval(2) gives. Raw keeps an element 0, whose Ticks
    // stay 0.
    EXPECT_EQ(+t.Intervals[0].Number, 1);
    EXPECT_EQ(+t.Intervals[1].AveragePower, 152);
    EXPECT_EQ(+t.Intervals[1].Curve.Samples[2], 7);
    EXPECT_EQ(+t.Intervals[1].Stroke.StrokeNumber, 12);
    EXPECT_EQ(+t.Raw[0].Ticks, 0);
    EXPECT_EQ(+t.Raw[4].Ticks, 1004);
    EXPECT_EQ(+t.Raw[4].Heart, 4);
}

void ExpectSettingsOfZeroCounts(const TTraining& t) {
    // The settings and summary chunks are read as stored, next to the one stroke the table's
    // length 2 allows.
    EXPECT_EQ(+t.Ini.Weight, 75);
    EXPECT_FLOAT_EQ(+t.Workout.Distance, 20.0f);
    // Element 0 is recomputed: with one stroke it is that stroke.
    EXPECT_FLOAT_EQ(+t.Strokes[0].Power, 101.0f);
    EXPECT_EQ(+t.Curves[0].Samples[0], 10);
}

void ExpectMissingStroke(const TTraining& t) {
    // Three strokes are announced but the file ends after the second record, so stroke 3 holds
    // only the number that sizing gave it.
    EXPECT_FLOAT_EQ(+t.Strokes[2].Power, 102.0f);
    TVtgStrokeData expected{};
    expected.StrokeNumber = 3;
    EXPECT_TRUE(SameBytes(t.Strokes[3], expected));
}

void ExpectMissingCurve(const TTraining& t) {
    // Stroke 3 is read, but the curve chunk ends after two records, so Curves[3] holds only its
    // number.
    EXPECT_FLOAT_EQ(+t.Strokes[3].Power, 103.0f);
    EXPECT_EQ(+t.Curves[2].Samples[19], 200);
    TVtgForceCurve expected{};
    expected.StrokeNumber = 3;
    EXPECT_TRUE(SameBytes(t.Curves[3], expected));
}

void ExpectMissingInterval(const TTraining& t) {
    // Sizing numbers intervals from 1, so the missing third interval at index 2 carries Number 3.
    EXPECT_EQ(+t.Intervals[1].AveragePower, 152);
    TVtgInterval expected{};
    expected.Number = 3;
    EXPECT_TRUE(SameBytes(t.Intervals[2], expected));
}

// One row of the fixture table. readOk and headerOk are what ReadVtgFile and ReadVtgHeader return,
// and the length fields are checked only when the read succeeds.
struct VtgFixtureCase {
    const char* file;
    bool readOk;
    bool headerOk;
    std::uint32_t headerVersion;  // what ReadVtgHeader reports
    int tones;                    // 2500 Hz tones during the whole read
    int strokeLength;             // array lengths after a successful read, element 0 included
    int intervalCount;
    int rawLength;
    const char* title;            // title from both readers when they succeed; nullptr: none checked
    // Optional extra checks, run on the training of a successful read.
    void (*check)(const TTraining&);
};

// The version word that most fixtures carry; the writer test shows GetProgramVersion returns the
// same value.
constexpr std::uint32_t V = 0x01010301;

// Lengths of rows whose read fails are 0 because they are never checked. Only bad_magic and
// truncated_header fail the header read.
const VtgFixtureCase VtgFixtureCases[] = {
    // file                        read   header version     tones strokes ivs raw title      check
    {"zero_counts.vtg",            true,  true,  V,          0, 2, 0, 1, "Fixture", ExpectSettingsOfZeroCounts},
    {"stroke_size76.vtg",          true,  true,  V,          0, 3, 0, 0, "Fixture", ExpectStrokeCut},
    {"stroke_size100.vtg",         true,  true,  V,          0, 3, 0, 0, "Fixture", ExpectStrokeLonger},
    {"chunk_type9.vtg",            true,  true,  V,          0, 2, 0, 0, "Fixture", nullptr},
    {"chunk_type0.vtg",            false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"version0.vtg",               false, true,  0,          0, 0, 0, 0, nullptr,   nullptr},
    {"old_080400.vtg",             false, true,  0x00080400, 0, 0, 0, 0, "Old session", nullptr},
    {"chunked_080500.vtg",         true,  true,  0x00080500, 0, 1, 0, 0, "Fixture", nullptr},
    {"header_only.vtg",            true,  true,  V,          0, 1, 0, 0, "Fixture", ExpectEverythingElseEmpty},
    {"stroke_numbers.vtg",         true,  true,  V,          0, 4, 0, 0, "Fixture", ExpectStrokesByNumber},
    {"curves_file_order.vtg",      true,  true,  V,          0, 3, 0, 0, "",        ExpectCurvesInFileOrder},
    {"intervals_raw.vtg",          true,  true,  V,          0, 1, 2, 5, "",        ExpectIntervalsAndRaw},
    // Damage after a whole header chunk fails the read, not the header.
    {"truncated_stroke.vtg",       false, true,  V,          1, 0, 0, 0, "Fixture", nullptr},
    {"truncated_curve.vtg",        false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"truncated_interval.vtg",     false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"truncated_raw.vtg",          false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    // More records announced than stored, ending between two records: read as far as
    // they go, the rest as sizing made them.
    {"missing_strokes.vtg",        true,  true,  V,          0, 4, 0, 0, "Fixture", ExpectMissingStroke},
    {"missing_curves.vtg",         true,  true,  V,          0, 4, 0, 0, "Fixture", ExpectMissingCurve},
    {"missing_intervals.vtg",      true,  true,  V,          0, 1, 3, 0, "Fixture", ExpectMissingInterval},
    {"negative_count.vtg",         false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    // A raw count sizes no more samples than the file holds.
    {"huge_raw_count.vtg",         true,  true,  V,          0, 1, 0, 11, "Fixture", nullptr},
    {"huge_interval_count.vtg",    false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    // A record size of 0 cannot hold records; the header reader skips the chunk's 0 bytes.
    {"size0_count0.vtg",           true,  true,  V,          0, 1, 0, 1, "Fixture", nullptr},
    {"size0_strokes.vtg",          false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"size0_curves.vtg",           false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"size0_intervals.vtg",        false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"size0_raw.vtg",              false, true,  V,          0, 0, 0, 0, "Fixture", nullptr},
    {"bad_magic.vtg",              false, false, 0,          0, 0, 0, 0, nullptr,   nullptr},
    {"truncated_header.vtg",       false, false, V,          0, 0, 0, 0, nullptr,   nullptr},
};

TEST(VtgReader, FollowsTheReadingRulesOnEveryFixture) {
    for (const auto& c : VtgFixtureCases) {
        SCOPED_TRACE(c.file);
        // A fresh host for each file, so the tone and error counts start at zero.
        RecordingHost host;
        const std::string path = Fixture(c.file);
        // A missing fixture would make every later expectation meaningless, so it stops the test.
        ASSERT_TRUE(fs::exists(path));

        // A silent read (file lists, templates) sounds nothing either.
        TTraining silent = EmptiedTraining();
        EXPECT_EQ(ReadVtgFile(path, silent, /*showErrors=*/false), c.readOk);
        EXPECT_TRUE(host.tones.empty());

        TTraining training = EmptiedTraining();
        EXPECT_EQ(ReadVtgFile(path, training, /*showErrors=*/true), c.readOk);
        EXPECT_TRUE(host.errors.empty());
        // Only the loud read can add tones, so this count covers it alone; each tone must be 2500
        // Hz for 100 ms.
        ASSERT_EQ(host.tones.size(), static_cast<std::size_t>(c.tones));
        for (const auto& tone : host.tones) {
            EXPECT_EQ(tone.hz, 2500u);
            EXPECT_EQ(tone.ms, 100);
        }
        if (c.readOk) {
            EXPECT_EQ(training.Strokes.size(), static_cast<std::size_t>(c.strokeLength));
            // After a successful read the curve array matches the stroke array in length.
            EXPECT_EQ(training.Curves.size(), training.Strokes.size());
            EXPECT_EQ(training.Intervals.size(), static_cast<std::size_t>(c.intervalCount));
            EXPECT_EQ(training.Raw.size(), static_cast<std::size_t>(c.rawLength));
            EXPECT_EQ(std::string(training.Magic, 4), "MIL ");
            EXPECT_EQ(+training.Version, c.headerVersion);
            // FileName is the path just read from, not a value stored in the file.
            EXPECT_EQ(training.Header.FileName.str(), path);
            if (c.title) {
                EXPECT_EQ(training.Header.Title.str(), c.title);
            }
            if (c.check) c.check(training);
        }

        TVtgHeader header{};
        // Starting from 12345 shows that ReadVtgHeader writes version on every outcome checked
        // here, even 0 for bad_magic.
        std::uint32_t version = 12345;
        EXPECT_EQ(ReadVtgHeader(path, header, version), c.headerOk);
        EXPECT_EQ(version, c.headerVersion);
        if (c.headerOk && c.title) {
            EXPECT_EQ(header.Title.str(), c.title);
        }
        EXPECT_TRUE(host.errors.empty()) << "damaged contents are no input/output error";
    }
}

TEST(VtgReader, ReadsTheOldFixedHeaderFieldByField) {
    // old_080400.vtg has the fixed-size old header, which ReadVtgHeader accepts even though
    // ReadVtgFile refuses the file.
    TVtgHeader header{};
    std::uint32_t version = 0;
    ASSERT_TRUE(ReadVtgHeader(Fixture("old_080400.vtg"), header, version));
    EXPECT_EQ(header.FileName.str(), "C:\\" + std::string(252, 'x'));  // slot without NUL: 255
    EXPECT_DOUBLE_EQ(+header.SaveTime, 36000.25);
    EXPECT_EQ(+header.DataSize, 5000);
    EXPECT_EQ(+header.FileType, 5);
    EXPECT_EQ(+header.ContentType, 6);
    EXPECT_EQ(header.Title.str(), "Old session");  // up to the first NUL
    EXPECT_EQ(header.Name.str(), std::string(40, 'R'));
    EXPECT_EQ(header.Description.str(), "Described");
    EXPECT_DOUBLE_EQ(+header.Date, 35999.5);
    EXPECT_EQ(header.Type.str(), "Steady");
    EXPECT_EQ(header.Event.str(), "Club race");
    EXPECT_EQ(header.Note.str(), std::string(255, 'n'));
    EXPECT_EQ(header.OrgFileName.str(), "D:\\orig.ves");
    EXPECT_DOUBLE_EQ(+header.OrgDate, 35000.0);
    EXPECT_EQ(+header.OrgSize, 12345);
    EXPECT_EQ(+header.OrgFileType, 4);
    EXPECT_EQ(+header.OrgContentType, 6);
    EXPECT_EQ(+header.Active, 1);
    EXPECT_EQ(+header.DisplayMode, 1);  // any non-zero average flag
    EXPECT_EQ(+header.Color, 0x00FF00);
    EXPECT_EQ(+header.PenStyle, 2);
    EXPECT_EQ(+header.PenWidth, 3);
    EXPECT_EQ(+header.Modified, 1);
    EXPECT_EQ(+header.CurrentStroke, 0);
    EXPECT_EQ(+header.IntervalIndex, 0);
    // Device text is left empty.
    EXPECT_TRUE(header.DeviceText.empty());

    // A block that did not come whole still fills what it has but is no header.
    const auto bytes = FileBytes(Fixture("old_080400.vtg"));
    TVtgHeader partial{};
    EXPECT_FALSE(ReadOldVtgHeader(std::span(bytes.data(), 500), partial));
    EXPECT_EQ(partial.Title.str(), "Old session");
    EXPECT_EQ(+partial.PenWidth, 0);
}

// ---- Counts from the file ----------------------------------------------------------

std::vector<std::uint8_t> ChunkFile(std::uint8_t type, std::int32_t count, std::uint16_t recordSize) {
    // Writes a file with a single chunk. The head is built byte by byte in little-endian order,
    // followed by count records of recordSize zero bytes; with size 1 and 65535 records the body
    // is 65535 bytes.
    std::vector<std::uint8_t> bytes = {'M', 'I', 'L', ' ', 1, 3, 1, 1, type};
    bytes.push_back(static_cast<std::uint8_t>(recordSize));
    bytes.push_back(static_cast<std::uint8_t>(recordSize >> 8));
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> shift));
    }
    bytes.resize(bytes.size() + static_cast<std::size_t>(count) * recordSize, 0);
    return bytes;
}

// Short stored records are padded to ours, so a small file could otherwise ask for an
// array hundreds of times its own size.
TEST(VtgReader, RefusesMoreRecordsThanTheirWordNumbersCountEvenWhenTheBytesAreThere) {
    // The limit passes and limit + 1 fails even though every byte is present. Strokes come back as
    // 65536 elements including element 0, and intervals as 65535 with no element 0.
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int32_t limit;
        std::size_t (*length)(const TTraining&);
        std::size_t expectedLength;
    };
    const Case cases[] = {
        {"strokes", VtgChunkStrokes, VtgMaxStrokes,
         [](const TTraining& t) { return t.Strokes.size(); }, 65536u},
        {"intervals", VtgChunkIntervals, VtgMaxIntervals,
         [](const TTraining& t) { return t.Intervals.size(); }, 65535u},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string(c.name) + ".vtg");
        PutBytes(path, ChunkFile(c.type, c.limit, 1));
        TTraining training = EmptiedTraining();
        // Called without showErrors.
        ASSERT_TRUE(ReadVtgFile(path, training));
        EXPECT_EQ(c.length(training), c.expectedLength);

        PutBytes(path, ChunkFile(c.type, c.limit + 1, 1));
        TTraining refused = EmptiedTraining();
        EXPECT_FALSE(ReadVtgFile(path, refused));
    }
}

// ---- Input/output errors -----------------------------------------------------------

TEST(VtgReader, ShowsInputOutputErrorsOnlyWhenTheCallerAsks) {
    // A missing file is read twice in each pass, once by each reader.
    TempFolder folder;
    const std::string missing = folder.file("missing.vtg");
    for (bool showErrors : {false, true}) {
        SCOPED_TRACE(showErrors);
        RecordingHost host;
        TTraining training = EmptiedTraining();
        EXPECT_FALSE(ReadVtgFile(missing, training, showErrors));
        TVtgHeader header{};
        std::uint32_t version = 7;
        EXPECT_FALSE(ReadVtgHeader(missing, header, version, showErrors));
        // A failed header read resets version from 7 to 0.
        EXPECT_EQ(version, 0u);
        if (!showErrors) {
            EXPECT_TRUE(host.errors.empty());
            continue;
        }
        // One error text for each reader.
        ASSERT_EQ(host.errors.size(), 2u);
        for (const auto& text : host.errors) {
            // rfind with position 0 checks that the text starts with the prefix. Each text then
            // carries code 2 with its hint.
            EXPECT_EQ(text.rfind("Error reading/writing file \"" + missing + "\".\rError message : ", 0), 0u);
            EXPECT_NE(text.find(" (2) \rThe system cannot find the file specified.\rPlease check the filename."),
                      std::string::npos);
        }
    }
}

// The text is the fixed prefix, the message, the code in parentheses and a space, then the hint
// for known codes. Lines are split by \r, and an unlisted code such as 112 gets no hint.
TEST(FileErrorText, BuildsTheBoxTextWithTheHintOfTheCode) {
    struct Case {
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {2, "Error reading/writing file \"a.vtg\".\rError message : m (2) \rThe system cannot find "
            "the file specified.\rPlease check the filename."},
        {3, "Error reading/writing file \"a.vtg\".\rError message : m (3) \rThe system cannot find "
            "the path specified.\rPlease check the pathname."},
        {4, "Error reading/writing file \"a.vtg\".\rError message : m (4) \rThe system cannot open "
            "the file because too\rmany files are already open. Please close some files before re-trying."},
        {5, "Error reading/writing file \"a.vtg\".\rError message : m (5) \rThe drive/folder might be "
            "not accessible\ror the drive/folder/file is write-protected."},
        {15, "Error reading/writing file \"a.vtg\".\rError message : m (15) \rThe system cannot find "
             "the drive specified.\rPlease check the drive."},
        {19, "Error reading/writing file \"a.vtg\".\rError message : m (19) \rThe media is write-protected."},
        {123, "Error reading/writing file \"a.vtg\".\rError message : m (123) \rThe path- or filename "
              "syntax is incorrect.\rPlease check the path and filename."},
        {112, "Error reading/writing file \"a.vtg\".\rError message : m (112) "},
    };
    for (const auto& c : cases) EXPECT_EQ(FileErrorText("a.vtg", "m", c.code), c.expected) << c.code;

    RecordingHost host;
    // ShowFileError hands the host exactly the text that FileErrorText builds; cases[5] is the row
    // for code 19.
    ShowFileError("a.vtg", "m", 19);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], cases[5].expected);
}

// ---- Writer ------------------------------------------------------------------------

TVtgGuid SmallGuid() {
    // A fixed GUID, so the written header bytes are known in advance.
    return TVtgGuid{0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
}

TVtgStrokeData FixtureStroke(std::uint16_t n) {
    // Stroke 2 gets Power 102, Distance 20, DriveTime 0.75 and DistancePerStroke 1000, the values
    // the fixture checks look for.
    TVtgStrokeData s{};
    s.StrokeNumber = n;
    s.Power = 100.0f + n;
    s.Time = 2.5f * n;
    s.StrokeLength = 150.0f;
    s.Distance = 10.0f * n;
    s.Energy = 400.0f;
    s.IntervalNumber = 1;
    s.DriveTime = 0.75f;
    s.DistancePerStroke = 1000.0f;
    return s;
}

TVtgForceCurve FixtureCurve(std::uint16_t n) {
    // Samples 0..19 rise from 10 to 200 and samples 20..39 fall from 200 to 10; all later samples
    // stay zero.
    TVtgForceCurve c{};
    c.StrokeNumber = n;
    c.HasData = 1;
    for (int k = 0; k < 20; ++k) {
        c.Samples[k] = static_cast<std::uint16_t>(10 * (k + 1));
        c.Samples[20 + k] = static_cast<std::uint16_t>(200 - 10 * k);
    }
    return c;
}

TVtgInterval FixtureInterval(std::uint16_t n) {
    // AveragePower is 150 + n, so interval 2 gives the 152 that the checks expect. The embedded
    // curve and stroke get a few fixed values.
    TVtgInterval i{};
    i.Number = n;
    i.AveragePower = static_cast<std::uint16_t>(150 + n);
    i.AverageRate = 24;
    i.Time = 60;
    i.Distance = 250;
    i.AveragePulse = 140;
    i.Curve.HasData = 1;
    i.Curve.Samples[0] = 5;
    i.Curve.Samples[1] = 6;
    i.Curve.Samples[2] = 7;
    i.Stroke.StrokeNumber = 12;
    i.Stroke.Power = 151.5f;
    return i;
}

// The same values as the small training of tests/tools/make_vtg_fixtures.py.
TTraining SmallTraining() {
    TTraining t = EmptiedTraining();
    t.Version = 0x00090000;  // never written: the file gets the running program's version
    TVtgHeader& h = t.Header;
    // Replaced by the path read from when the file is read back.
    h.FileName.set("/tmp/small.vtg");
    h.SaveTime = 45001.25;
    h.DataSize = 1234;
    h.FileType = 5;
    h.ContentType = 6;
    h.Title.set("Small");
    h.Name.set("Ann");
    h.Description.set("Test row");
    h.Date = 45000.5;
    h.Type.set("Steady");
    h.Event.set("Club");
    h.Note.set("Caf\xC3\xA9");
    h.OrgFileName.set("C:\\x.ves");
    h.OrgDate = 44000.0;
    h.OrgSize = 999;
    h.OrgFileType = 4;
    h.OrgContentType = 6;
    h.Active = 1;
    h.CurrentStroke = 2;
    h.Color = 0x00FF00;
    h.PenStyle = 1;
    h.PenWidth = 2;
    h.Modified = 1;
    // Set to 2, yet the written byte at offset 2115 is 0, and the round trip expects 0.
    h.DisplayMode = 2;
    h.IntervalIndex = 1;
    h.Application = 2;
    h.InterfaceType = 3;
    h.Protocol = 5;
    h.DeviceText.set("DV3");
    h.Guid = SmallGuid();
    TVtgIni& i = t.Ini;
    i.Weight = 80;
    i.Sprocket = 1;
    i.LimitKind = 2;
    i.StartValue = 150;
    i.RestValue = 10;
    i.IntervalBy = 3;
    i.WorkTime = 60;
    i.RestTime = 30;
    i.Display = 1;
    // Sizes both arrays to 3 elements: element 0 plus strokes 1 and 2.
    SetStrokeCount(t, 2);
    t.Strokes[1] = FixtureStroke(1);
    t.Strokes[2] = FixtureStroke(2);
    t.Strokes[2].Pulse = 131.0f;
    t.Strokes[2].KValue = 1.5f;
    t.Curves[1] = FixtureCurve(1);
    t.Curves[2] = FixtureCurve(2);
    t.Strokes[0].Power = 999.0f;  // element 0 is never stored
    t.Intervals = {FixtureInterval(1)};
    t.Workout = {2000.0f, 480.5f, 50.25f, 104.5f};
    // Element 0 plus three samples; samples 1..3 get 60001..60003 and 101..103.
    t.Raw.resize(4);
    t.Raw[0] = {1, 1};  // unused, never stored
    for (std::uint16_t k = 1; k <= 3; ++k) {
        t.Raw[k] = {static_cast<std::uint16_t>(60000 + k), static_cast<std::uint8_t>(100 + k)};
    }
    return t;
}

// Writes SmallTraining, has the Python packer write the same training with the running program's
// version, and compares the two files byte by byte. python3 must be on the path, and the script
// must exit with 0.
TEST(VtgWriter, WritesTheSameBytesAsTheIndependentPacker) {
    TempFolder folder;
    const std::string ours = folder.file("ours.vtg");
    const std::string theirs = folder.file("theirs.vtg");
    ASSERT_TRUE(WriteVtgFile(ours, SmallTraining()));
    const std::string command = std::string("python3 ") + PELM_SOURCE_DIR +
                                "/tests/tools/make_vtg_fixtures.py --small-training " + theirs +
                                " " + std::to_string(GetProgramVersion());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const auto expected = FileBytes(theirs);
    const auto actual = FileBytes(ours);
    // Sizes are asserted first, so the byte loop cannot run past either file.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        // ASSERT stops at the first mismatch, so the message names only the first differing
        // offset.
        ASSERT_EQ(actual[k], expected[k]) << "first difference at file offset " << k;
    }
    EXPECT_EQ(GetProgramVersion(), 0x01010301u);
    EXPECT_EQ(+actual[4], 0x01);  // version word, little-endian
    EXPECT_EQ(+actual[7], 0x01);
    // Display mode: 8 (magic, version) + 7 (chunk head) + 2100 (header offset).
    EXPECT_EQ(+actual[2115], 0);
}

TEST(VtgWriter, ATrainingSurvivesARoundTripWithElementZeroRecomputed) {
    // Builds 40 strokes with curves, 5 intervals and 300 raw samples on top of SmallTraining,
    // writes them, and reads them back.
    TTraining original = SmallTraining();
    SetStrokeCount(original, 40);
    for (std::uint16_t n = 1; n <= 40; ++n) {
        original.Strokes[n] = FixtureStroke(n);
        original.Strokes[n].Pulse = 120.0f + n;
        original.Strokes[n].KValue = 0.5f * n;
        original.Strokes[n].IntervalCountdown = static_cast<std::uint16_t>(40 - n);
        original.Curves[n] = FixtureCurve(n);
        original.Curves[n].Samples[79] = n;
    }
    // Values from a device may be anything; they travel bit for bit.
    original.Strokes[7].Energy = std::numeric_limits<float>::quiet_NaN();
    original.Strokes[8].StrokeLength = std::numeric_limits<float>::infinity();
    original.Strokes[9].Power = -std::numeric_limits<float>::infinity();
    original.Intervals.clear();
    for (std::uint16_t n = 1; n <= 5; ++n) original.Intervals.push_back(FixtureInterval(n));
    original.Raw.resize(301);
    for (std::size_t k = 1; k <= 300; ++k) {
        original.Raw[k] = {static_cast<std::uint16_t>(k * 211), static_cast<std::uint8_t>(k)};
    }

    TempFolder folder;
    const std::string path = folder.file("round.vtg");
    ASSERT_TRUE(WriteVtgFile(path, original));
    TTraining read = EmptiedTraining();
    ASSERT_TRUE(ReadVtgFile(path, read));

    EXPECT_EQ(std::string(read.Magic, 4), "MIL ");
    EXPECT_EQ(+read.Version, GetProgramVersion());
    // Two header fields do not survive as set: FileName becomes the path read, and DisplayMode
    // becomes 0.
    TVtgHeader expectedHeader = original.Header;
    expectedHeader.FileName.set(path);
    expectedHeader.DisplayMode = 0;
    EXPECT_TRUE(SameBytes(read.Header, expectedHeader));
    EXPECT_TRUE(SameBytes(read.Ini, original.Ini));
    EXPECT_TRUE(SameBytes(read.Workout, original.Workout));
    ASSERT_EQ(read.Strokes.size(), original.Strokes.size());
    ASSERT_EQ(read.Curves.size(), original.Curves.size());
    // SameBytes compares representations, so the NaN and the infinities match even though NaN
    // never equals itself.
    for (std::size_t n = 1; n < read.Strokes.size(); ++n) {
        EXPECT_TRUE(SameBytes(read.Strokes[n], original.Strokes[n])) << "stroke " << n;
        EXPECT_TRUE(SameBytes(read.Curves[n], original.Curves[n])) << "curve " << n;
    }
    ASSERT_EQ(read.Intervals.size(), original.Intervals.size());
    for (std::size_t n = 0; n < read.Intervals.size(); ++n) {
        EXPECT_TRUE(SameBytes(read.Intervals[n], original.Intervals[n])) << "interval " << n;
    }
    ASSERT_EQ(read.Raw.size(), original.Raw.size());
    // Raw element 0 comes back zero, although the original holds {1, 1} there.
    EXPECT_TRUE(SameBytes(read.Raw[0], TVtgRawData{}));
    for (std::size_t k = 1; k < read.Raw.size(); ++k) {
        EXPECT_TRUE(SameBytes(read.Raw[k], original.Raw[k])) << "raw " << k;
    }

    TVtgStrokeData averageStroke{};
    TVtgForceCurve averageCurve{};
    // Element 0 of the read must equal the average computed with true over the original arrays.
    ComputeAverageStroke(original.Strokes, original.Curves, true, averageStroke, averageCurve);
    EXPECT_TRUE(SameBytes(read.Strokes[0], averageStroke));
    EXPECT_TRUE(SameBytes(read.Curves[0], averageCurve));
}

// A save cut short keeps what lies before the cut: a cut between two records of a chunk
// reads as far as it goes, a cut inside a record is damage. Either way the header,
// stored first, still describes the file.
TEST(VtgReader, ASaveCutShortReadsUpToTheLastWholeRecord) {
    // Six strokes and curves on top of SmallTraining give the known offsets used for the cuts
    // below.
    TTraining original = SmallTraining();
    SetStrokeCount(original, 6);
    for (std::uint16_t n = 1; n <= 6; ++n) {
        original.Strokes[n] = FixtureStroke(n);
        original.Curves[n] = FixtureCurve(n);
    }
    TempFolder folder;
    const std::string path = folder.file("cut.vtg");
    ASSERT_TRUE(WriteVtgFile(path, original));
    const std::vector<std::uint8_t> whole = FileBytes(path);

    // Each term is a 7-byte chunk head plus its body: the 8-byte start, chunks of 2380 and 104
    // bytes, then the stroke head. Stroke records take 84 bytes.
    constexpr std::size_t strokesAt = 8 + (7 + 2380) + (7 + 104) + 7;  // first stroke record
    // After six strokes comes the curve head; curve records take 163 bytes.
    constexpr std::size_t curvesAt = strokesAt + 6 * 84 + 7;
    // After six curves come two more chunks and then the raw head; raw samples take 3 bytes.
    constexpr std::size_t rawAt = curvesAt + 6 * 163 + (7 + 259) + (7 + 16) + 7;
    struct Case {
        const char* what;
        std::size_t size;
        bool readOk;
        bool headerOk;
        int tones;
        int strokesRead;  // strokes and curves that came from the file
        int curvesRead;
        int rawLength;
    };
    // A cut one byte short of the header body fails the header read as well. Only the cut inside a
    // stroke sounds a tone, matching the truncated_stroke fixture.
    const Case cases[] = {
        {"after four strokes", strokesAt + 4 * 84, true, true, 0, 4, 0, 0},
        {"inside the fifth stroke", strokesAt + 4 * 84 + 83, false, true, 1, 0, 0, 0},
        {"after the stroke chunk head", strokesAt, true, true, 0, 0, 0, 0},
        {"after two curves", curvesAt + 2 * 163, true, true, 0, 6, 2, 0},
        {"inside the third curve", curvesAt + 2 * 163 + 1, false, true, 0, 0, 0, 0},
        {"after two raw samples", rawAt + 2 * 3, true, true, 0, 6, 6, 3},
        {"the last byte", whole.size() - 1, false, true, 0, 0, 0, 0},
        {"inside the header", 8 + 7 + 2379, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.size, whole.size());
        PutBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
        RecordingHost host;
        TTraining read = EmptiedTraining();
        EXPECT_EQ(ReadVtgFile(path, read, /*showErrors=*/true), c.readOk);
        EXPECT_EQ(host.tones.size(), static_cast<std::size_t>(c.tones));
        TVtgHeader header{};
        std::uint32_t version = 0;
        EXPECT_EQ(ReadVtgHeader(path, header, version), c.headerOk);
        // The version comes from the first 8 bytes, so it is reported even when the header chunk
        // is cut.
        EXPECT_EQ(version, GetProgramVersion());
        if (c.headerOk) {
            EXPECT_EQ(header.Title.str(), "Small");
        }
        if (!c.readOk) continue;
        EXPECT_EQ(read.Header.Title.str(), "Small");
        // The stroke chunk announced 6, so both arrays have 7 elements however early the cut
        // falls.
        ASSERT_EQ(read.Strokes.size(), 7u);
        ASSERT_EQ(read.Curves.size(), 7u);
        for (std::uint16_t n = 1; n <= 6; ++n) {
            TVtgStrokeData sized{};
            sized.StrokeNumber = n;
            TVtgForceCurve sizedCurve{};
            sizedCurve.StrokeNumber = n;
            EXPECT_TRUE(SameBytes(read.Strokes[n], n <= c.strokesRead ? original.Strokes[n] : sized))
                << "stroke " << n;
            EXPECT_TRUE(SameBytes(read.Curves[n], n <= c.curvesRead ? original.Curves[n] : sizedCurve))
                << "curve " << n;
        }
        // rawLength counts element 0, so after two samples it is 3.
        ASSERT_EQ(read.Raw.size(), static_cast<std::size_t>(c.rawLength));
        for (std::size_t k = 1; k < read.Raw.size(); ++k) {
            EXPECT_TRUE(SameBytes(read.Raw[k], original.Raw[k])) << "raw " << k;
        }
    }
}

TEST(VtgWriter, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder.file("kept.vtg");
    ASSERT_TRUE(WriteVtgFile(path, SmallTraining()));
    const auto before = FileBytes(path);

    // 20000 raw samples at 3 bytes each come to about 60000 bytes, well past the 8192-byte limit
    // set below.
    TTraining large = SmallTraining();
    large.Raw.resize(20000);
    // A file-size limit makes the write fail part way, as a full disk would.
    RecordingHost host;
    // With RLIMIT_FSIZE lowered, writes past 8192 bytes fail. Ignoring SIGXFSZ keeps that signal
    // from ending the process, so the write fails instead.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = WriteVtgFile(path, large);
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(written);
    // The old file is byte for byte unchanged, and the folder holds only that file.
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.vtg"});
    // A single error box reports the failure, and it names the target path.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("Error reading/writing file \"" + path + "\".", 0), 0u);
}

TEST(VtgWriter, ReportsAFolderThatIsAFileOnlyWhenAsked) {
    TempFolder folder;
    // A plain file named blocker stands where the target's folder should be.
    PutBytes(folder.file("blocker"), {1, 2, 3});
    const std::string path = folder.file("blocker") + "/new.vtg";
    for (bool showErrors : {false, true}) {
        SCOPED_TRACE(showErrors);
        RecordingHost host;
        EXPECT_FALSE(WriteVtgFile(path, SmallTraining(), showErrors));
        EXPECT_EQ(host.errors.size(), showErrors ? 1u : 0u);
        if (showErrors && !host.errors.empty()) {
            // The error is reported with code 3 and its hint.
            EXPECT_NE(host.errors[0].find("(3) \rThe system cannot find the path specified."),
                      std::string::npos) << host.errors[0];
        }
    }
    // The blocking file is untouched, and nothing else was created.
    EXPECT_EQ(FileBytes(folder.file("blocker")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"blocker"});
}

// A file the reader would refuse is never written: the session would be lost on reopening.
TEST(VtgWriter, WritesNoMoreStrokesOrIntervalsThanTheReaderTakes) {
    // Each case resizes one array to the limit or past it and reads back how many records were
    // stored.
    struct Case {
        const char* what;
        void (*resize)(TTraining&, std::size_t);  // to limit + extra records
        std::size_t (*length)(const TTraining&);  // records stored
    };
    const Case cases[] = {
        {"strokes",
         [](TTraining& t, std::size_t n) {
             // Strokes get n + 1 elements to count element 0, and the curves are sized to match.
             t.Strokes.resize(n + 1, FixtureStroke(1));
             t.Curves.resize(n + 1);
         },
         [](const TTraining& t) { return t.Strokes.size() - 1; }},
        {"intervals", [](TTraining& t, std::size_t n) { t.Intervals.resize(n, FixtureInterval(1)); },
         [](const TTraining& t) { return t.Intervals.size(); }},
    };
    constexpr std::size_t limit = 65535;
    // Both limits are 65535, checked at compile time.
    static_assert(VtgMaxStrokes == limit && VtgMaxIntervals == limit);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file(std::string(c.what) + ".vtg");
        TTraining full = SmallTraining();
        c.resize(full, limit);
        // At the limit the file is written and read back whole.
        ASSERT_TRUE(WriteVtgFile(path, full, false));
        TTraining read = EmptiedTraining();
        ASSERT_TRUE(ReadVtgFile(path, read));
        EXPECT_EQ(c.length(read), limit);

        // Size and modification time show that the refused write left the earlier file as it was.
        const auto sizeBefore = fs::file_size(path);
        const auto timeBefore = fs::last_write_time(path);
        TTraining tooMany = SmallTraining();
        c.resize(tooMany, limit + 1);
        EXPECT_FALSE(WriteVtgFile(path, tooMany, false));
        EXPECT_EQ(fs::file_size(path), sizeBefore) << "the previous file stays";
        EXPECT_EQ(fs::last_write_time(path), timeBefore);
    }
    // Exactly one file per case remains, so the refused writes left no temporary behind.
    EXPECT_EQ(folder.names().size(), std::size(cases)) << "no temporary file left";
}

TEST(VtgWriter, AnEmptyRawArrayAndNoIntervalsGiveBareChunkHeads) {
    TTraining t = SmallTraining();
    t.Intervals.clear();
    t.Raw.clear();
    TempFolder folder;
    const std::string path = folder.file("bare.vtg");
    ASSERT_TRUE(WriteVtgFile(path, t));
    const auto bytes = FileBytes(path);
    // The file ends with the summary chunk, then the raw chunk head with count 0.
    const std::vector<std::uint8_t> tail(bytes.end() - 7 - 7 - 16 - 7, bytes.end());
    // Each head is the type byte, two bytes of record size and a four-byte count; both counts here
    // are 0.
    const std::vector<std::uint8_t> intervalHead = {5, 3, 1, 0, 0, 0, 0};
    const std::vector<std::uint8_t> rawHead = {7, 3, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(intervalHead.begin(), intervalHead.end(), tail.begin()));
    EXPECT_TRUE(std::equal(rawHead.begin(), rawHead.end(), tail.end() - 7));

    TTraining read = EmptiedTraining();
    ASSERT_TRUE(ReadVtgFile(path, read));
    EXPECT_TRUE(read.Intervals.empty());
    EXPECT_EQ(read.Raw.size(), 1u);  // element 0 only: no samples
}

}  // namespace
}  // namespace pelm::test
