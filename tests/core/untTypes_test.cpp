/*
 * Tests the training record's helpers: code-to-name lookups, the rotating training colours, the
 * defaults written into settings and headers, data size, copying, emptiness and user-content
 * checks, reset with and without confirmation, and starting a training from a saved template.
 * RecordedTraining builds a filled session that the reset, copy and confirmation tests compare
 * against with SameTraining. The colour counter is global and InitTrainingHeader takes a colour on
 * each call, so tests that depend on a colour set the counter first. Template tests install a
 * provider that points at a fresh folder and remove it in TearDown.
 */
#include "core/untTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "core/untHost.h"
#include "core/untVtg.h"
#include "platform/datetime.h"
#include "support/test_support.h"

namespace pelm {
namespace {

using test::SameBytes;

// Each name table has one row per enum value counted from zero; the boat table has one row more.
static_assert(DeviceStateNames.size() == dvsContinued + 1);
static_assert(ProtocolNames.size() == dvpDV3WI + 1);
static_assert(BoatTypeNames.size() == dvb8cd + 2);  // row 0 is "-"

// Packed fields cannot bind to the references gtest's macros take: compare copies.
template <typename T>
constexpr T Value(T v) {
    return v;
}

template <typename Array>
bool SameArray(const Array& a, const Array& b) {
    // An empty vector's data() may be null, and memcmp must not get a null pointer even for zero
    // bytes, hence the empty check first; otherwise the arrays compare byte for byte, padding
    // included.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(typename Array::value_type)) == 0);
}

bool SameTraining(const TTraining& a, const TTraining& b) {
    // Records and arrays are compared by their bytes and the remaining fields by value.
    return std::memcmp(a.Magic, b.Magic, 4) == 0 && a.Version == b.Version &&
           a.DocumentKey == b.DocumentKey && SameBytes(a.Header, b.Header) &&
           SameBytes(a.Ini, b.Ini) && a.Client.Address == b.Client.Address &&
           a.Client.Port == b.Client.Port && a.State == b.State &&
           SameArray(a.Strokes, b.Strokes) && SameArray(a.Curves, b.Curves) &&
           SameArray(a.Intervals, b.Intervals) && SameArray(a.Raw, b.Raw) &&
           SameBytes(a.Workout, b.Workout) && a.Live == b.Live &&
           a.ShowAllCurves == b.ShowAllCurves;
}

bool IsZeroed(const void* data, std::size_t size) {
    // Used to prove a record was cleared, padding bytes included.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// A session as the row window leaves it: three strokes, two intervals, raw samples.
TTraining RecordedTraining() {
    TTraining t;
    InitTraining(t);
    t.Header.Title.set("Dinsdag");
    t.Header.Description.set("Sprint série");
    t.Header.DeviceText.set("DV3 Interface");
    t.Header.FileName.set("/data/sessie.vtg");
    t.Header.ContentType = ContentRow;
    t.Header.FileType = FileTypeVtg;
    t.Header.SaveTime = 45000.5;
    t.Header.DataSize = 12345;
    t.Header.CurrentStroke = 3;
    t.Header.InterfaceType = 2;
    t.Header.Protocol = dvpDV3W;
    t.Header.Modified = 0;
    t.Header.Active = 0;
    t.Ini.Weight = 71;
    t.Ini.LimitKind = 3;
    t.Ini.LimitTime = 1200;
    t.State = 4;
    // SetStrokeCount(t, 3) leaves four elements in Strokes and Curves, element zero plus strokes 1
    // to 3, as the copy test's size check of 4 shows.
    SetStrokeCount(t, 3);
    for (std::size_t i = 1; i < t.Strokes.size(); ++i) {
        t.Strokes[i].StrokeNumber = static_cast<std::uint16_t>(i);
        // Stroke i gets power 250 + i, so stroke 1 has the 251 that the copy test expects to find
        // unchanged in the original.
        t.Strokes[i].Power = 250.0f + static_cast<float>(i);
        t.Curves[i].StrokeNumber = static_cast<std::uint16_t>(i);
        t.Curves[i].HasData = 1;
        t.Curves[i].Samples[10] = 700;
    }
    t.Intervals.resize(2);
    t.Intervals[0].Number = 1;
    t.Intervals[1].Number = 2;
    // Six raw samples of 1000 ticks each; two or more raw elements make a training non-empty.
    t.Raw.assign(6, TVtgRawData{1000, 80});
    t.Workout = {120.0f, 30.0f, 7.5f, 250.0f};
    t.Live = 1;
    return t;
}

// Each test gets a fresh RecordingHost whose questions and confirmAnswer the confirmation tests
// read and set.
class WithHost : public ::testing::Test {
protected:
    test::RecordingHost host;
};

TEST(TrainingTables, LookupsShowTheStoredCodeAndADashOutsideTheTable) {
    struct Case {
        const char* table;
        std::string_view (*lookup)(long long) noexcept;
        long long code;
        std::string_view expected;
    };
    // Every lookup returns - for a code outside its table, negative codes and both ends of long
    // long included.
    const Case cases[] = {
        {"device state", DeviceStateName, dvsClosing, "Closing"},
        {"device state", DeviceStateName, dvsContinued, "Continued"},
        {"device state", DeviceStateName, 26, "-"},
        {"protocol", ProtocolName, dvpDOS, "KORA/DOS"},
        {"protocol", ProtocolName, dvpDV3WI, "DV3WI"},
        {"protocol", ProtocolName, 9, "-"},
        {"application", ApplicationName, 2, "PELM"},
        {"application", ApplicationName, 15, "CONVB"},
        {"application", ApplicationName, 255, "-"},
        {"interface", InterfaceTypeName, 6, "DV3 Wireless Interface"},
        {"interface", InterfaceTypeName, 7, "-"},
        {"file type", FileTypeExtension, 0, "-"},
        {"file type", FileTypeExtension, 5, "VTG"},
        {"file type", FileTypeExtension, 12, "FITLOG"},
        {"file type", FileTypeExtension, 13, "-"},
        {"content", ContentTypeName, 7, "User"},
        {"content", ContentTypeName, 10, "Full stroke data"},
        {"content", ContentTypeName, -1, "-"},
        {"session state", SessionStateName, 5, "Disconnected"},
        {"session state", SessionStateName, 6, "-"},
        // Stored value v shows row v+1.
        {"gender", GenderName, 0, "Male"},
        {"gender", GenderName, 1, "Female"},
        {"gender", GenderName, -1, "-"},
        {"gender", GenderName, 2, "-"},
        {"boat type", BoatTypeName, dvb1x, "1X"},
        {"boat type", BoatTypeName, dvb8cd, "8+"},
        {"machine model", MachineModelName, 2, "Nalvor Slider"},
        {"machine model", MachineModelName, 4, "-"},
        {"sprocket", SprocketName, 1, "Big right"},
        // Value v shows row v.
        {"session limit", SessionLimitName, 2, "Distance"},
        {"session limit", SessionLimitName, 5, "-"},
        {"interval by", IntervalByName, 3, "Time"},
        {"display", DisplayModeName, 1, "Conconi"},
        {"axis mode", AxisModeName, 3, "Range"},
        {"colour", ColorName, 14, "DarkGray"},
        {"colour", ColorName, std::numeric_limits<long long>::min(), "-"},
        {"colour", ColorName, std::numeric_limits<long long>::max(), "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.code), c.expected) << c.table << " code " << c.code;
}

TEST(TrainingColor, SixteenCallsGoThroughTheFifteenColoursAndStartAgain) {
    // Windows colour values: red in the low byte.
    const TColor expected[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00,
                               0xFFFFFF, 0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                               0x800080, 0x808000, 0x808080, 0x0000FF};
    // With the counter at 0 the first call returns TrainingColors[0], so the colour is picked
    // before the counter advances, and the 16th call comes back to the first colour.
    SetTrainingColorCounter(0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(NextTrainingColor(), expected[i]) << "call " << i + 1 << ", "
                                                    << ColorName(i % 15);
    }
}

TEST(TrainingColor, CounterWrapsAfter65535ToTheFirstColour) {
    // 65534 mod 15 is 14 and 65535 mod 15 is 0; after 65535 the counter wraps to 0, so colour 0
    // comes twice in a row.
    SetTrainingColorCounter(65534);
    EXPECT_EQ(NextTrainingColor(), TrainingColors[14]);  // 65534 mod 15
    EXPECT_EQ(NextTrainingColor(), TrainingColors[0]);   // 65535 mod 15
    EXPECT_EQ(NextTrainingColor(), TrainingColors[0]);   // wrapped to 0
    EXPECT_EQ(NextTrainingColor(), TrainingColors[1]);
}

TEST(TrainingDefaults, SettingsOverwriteEveryFieldWithTheDefaults) {
    TVtgIni settings;
    // Filling with 0xA5 first means any byte the init skipped, padding included, would break the
    // byte comparison below.
    std::memset(&settings, 0xA5, sizeof settings);
    InitTrainingSettings(settings);
    TVtgIni expected{};
    expected.Weight = 80;
    expected.Sprocket = 1;
    expected.LimitKind = 2;
    expected.StartValue = 150;
    expected.RestValue = 10;
    expected.IntervalBy = 3;
    expected.WorkTime = 60;
    expected.RestTime = 30;
    EXPECT_TRUE(SameBytes(settings, expected));
}

TEST(TrainingDefaults, HeaderIsZeroedApartFromTheDefaults) {
    TVtgHeader header, second;
    std::memset(static_cast<void*>(&header), 0xA5, sizeof header);
    // With the counter at 3 the first header takes TrainingColors[3], and the second header,
    // initialised next, takes TrainingColors[4].
    SetTrainingColorCounter(3);
    const TDateTime before = Now();
    InitTrainingHeader(header);
    const TDateTime after = Now();
    InitTrainingHeader(second);

    EXPECT_EQ(header.Title.str(), "Anyone");
    EXPECT_EQ(header.Name.str(), "Anyone");
    EXPECT_GE(Value(header.Date), before);
    EXPECT_LE(Value(header.Date), after);
    EXPECT_EQ(Value(header.Color), TrainingColors[3]);
    EXPECT_EQ(Value(second.Color), TrainingColors[4]);
    EXPECT_EQ(Value(header.PenWidth), 2);
    EXPECT_EQ(header.Active, 1);
    EXPECT_EQ(header.Application, ApplicationPelm);
    EXPECT_FALSE(IsNullGuid(header.Guid));
    // Each call makes a new non-null GUID.
    EXPECT_FALSE(SameBytes(header.Guid, second.Guid));

    // Everything else, the short strings' unused bytes included, is zero.
    TVtgHeader rest = header;
    rest.Title = {};
    rest.Name = {};
    rest.Date = 0;
    rest.Color = 0;
    rest.PenWidth = 0;
    rest.Active = 0;
    rest.Application = 0;
    rest.Guid = {};
    EXPECT_TRUE(IsZeroed(&rest, sizeof rest));
}

TEST(TrainingSize, DataSizeCountsEveryArrayElementWithElementZero) {
    struct Case {
        int strokes;
        std::size_t intervals;
        std::size_t raw;
        std::int32_t expected;
    };
    // The expected sums read as 2563 plus 84 per stroke element, 163 per curve element, 259 per
    // interval and 3 per raw element. SetStrokeCount keeps element zero, so 3 strokes give 4 of
    // each, while raw counts only the elements added here.
    const Case cases[] = {
        {0, 0, 0, 2563 + 84 + 163},
        {3, 2, 6, 2563 + 84 * 4 + 163 * 4 + 259 * 2 + 3 * 6},
        {0, 0, 1, 2563 + 84 + 163 + 3},
    };
    for (const Case& c : cases) {
        TTraining t;
        InitTraining(t);
        SetStrokeCount(t, c.strokes);
        t.Intervals.resize(c.intervals);
        t.Raw.resize(c.raw);
        EXPECT_EQ(TrainingDataSize(t), c.expected) << c.strokes << " strokes";
    }
    TTraining empty;  // no arrays at all
    EXPECT_EQ(TrainingDataSize(empty), 2563);
}

TEST(TrainingCopy, ACopyOwnsItsArrays) {
    const TTraining original = RecordedTraining();
    // A copy must have its own buffers: changing the copy, even resizing it, leaves the original's
    // values as they were.
    TTraining copy = original;
    ASSERT_TRUE(SameTraining(copy, original));
    EXPECT_NE(copy.Strokes.data(), original.Strokes.data());
    EXPECT_NE(copy.Raw.data(), original.Raw.data());
    copy.Strokes[1].Power = 999.0f;
    copy.Curves[1].Samples[10] = 1;
    copy.Intervals[0].Number = 7;
    copy.Raw[2].Ticks = 1;
    copy.Strokes.resize(10);
    EXPECT_EQ(original.Strokes.size(), 4u);
    EXPECT_EQ(Value(original.Strokes[1].Power), 251.0f);
    EXPECT_EQ(Value(original.Curves[1].Samples[10]), 700);
    EXPECT_EQ(Value(original.Intervals[0].Number), 1);
    EXPECT_EQ(Value(original.Raw[2].Ticks), 1000);
}

TEST(TrainingTests, EmptyMeansNoRecordedDataAndAZeroSummary) {
    struct Case {
        const char* change;
        void (*apply)(TTraining&);
        bool empty;
    };
    // Emptiness ignores texts, settings and a single raw element. A stroke, a curve beyond element
    // zero, an interval, a second raw element, or a workout value other than exactly zero
    // (negative, tiny or NaN) makes the training non-empty.
    const Case cases[] = {
        {"nothing", [](TTraining&) {}, true},
        {"no arrays at all", [](TTraining& t) { t = TTraining{}; }, true},
        {"one raw element", [](TTraining& t) { t.Raw.resize(1); }, true},
        {"a title and settings", [](TTraining& t) { t.Header.Title.set("x"); t.Ini.Weight = 60; }, true},
        {"one stroke", [](TTraining& t) { SetStrokeCount(t, 1); }, false},
        {"only a second curve", [](TTraining& t) { t.Curves.resize(2); }, false},
        {"one interval", [](TTraining& t) { t.Intervals.resize(1); }, false},
        {"two raw elements", [](TTraining& t) { t.Raw.resize(2); }, false},
        {"a distance", [](TTraining& t) { t.Workout.Distance = 0.001f; }, false},
        {"an energy", [](TTraining& t) { t.Workout.Energy = -1.0f; }, false},
        {"a NaN power", [](TTraining& t) { t.Workout.AveragePower = std::nanf(""); }, false},
        {"a time", [](TTraining& t) { t.Workout.Time = 1e-30f; }, false},
    };
    for (const Case& c : cases) {
        TTraining t;
        InitTraining(t);
        c.apply(t);
        EXPECT_EQ(IsTrainingEmpty(t), c.empty) << c.change;
    }
}

TEST(TrainingTests, UserContentIsSavedKindUserOrManualOrOriginalKindUser) {
    struct Case {
        std::uint8_t content;
        std::uint8_t originalContent;
        bool user;
    };
    // User content means saved kind User or Manual, or kind Training whose original kind was User;
    // an original kind with no saved kind does not count.
    const Case cases[] = {
        {ContentUser, 0, true},    {ContentManual, 0, true},  {ContentTraining, ContentUser, true},
        {ContentTraining, 0, false}, {ContentRow, 0, false}, {0, ContentManual, false},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        TTraining t;
        t.Header.ContentType = c.content;
        t.Header.OrgContentType = c.originalContent;
        EXPECT_EQ(IsUserContent(t), c.user)
            << "content " << int(c.content) << ", original " << int(c.originalContent);
    }
}

TEST(TrainingReset, ClearsTheRecordingAndKeepsSettingsAndTexts) {
    TTraining t = RecordedTraining();
    const TTraining before = t;
    const TDateTime start = Now();
    ResetTraining(t);

    // Reset leaves a single zeroed element in strokes, curves and raw, no intervals and a zero
    // workout.
    ASSERT_EQ(t.Strokes.size(), 1u);
    ASSERT_EQ(t.Curves.size(), 1u);
    EXPECT_TRUE(IsZeroed(t.Strokes.data(), sizeof(TVtgStrokeData)));
    EXPECT_TRUE(IsZeroed(t.Curves.data(), sizeof(TVtgForceCurve)));
    EXPECT_TRUE(t.Intervals.empty());
    ASSERT_EQ(t.Raw.size(), 1u);
    EXPECT_TRUE(IsZeroed(t.Raw.data(), sizeof(TVtgRawData)));
    EXPECT_TRUE(IsZeroed(&t.Workout, sizeof t.Workout));
    EXPECT_TRUE(IsTrainingEmpty(t));
    EXPECT_EQ(std::string(t.Magic, 4), "MIL ");
    EXPECT_NE(t.Version, 0u);

    const TVtgHeader& h = t.Header;
    // The header becomes an unsaved user record: file name ?, no file type, save time or size,
    // Modified set, a new date and GUID, no current stroke and the device codes cleared.
    EXPECT_EQ(h.FileName.str(), "?");
    EXPECT_EQ(h.ContentType, ContentUser);
    EXPECT_EQ(h.FileType, 0);
    EXPECT_EQ(Value(h.SaveTime), 0);
    EXPECT_EQ(Value(h.DataSize), 0);
    EXPECT_EQ(h.Modified, 1);
    EXPECT_EQ(h.Active, 1);
    EXPECT_EQ(Value(h.CurrentStroke), 0);
    EXPECT_EQ(h.InterfaceType, 0);
    EXPECT_EQ(h.Protocol, 0);
    EXPECT_GE(Value(h.Date), start);
    EXPECT_FALSE(SameBytes(h.Guid, before.Header.Guid));
    EXPECT_EQ(t.Live, 0);

    // What the user entered stays: settings, texts, colour and session state.
    EXPECT_TRUE(SameBytes(t.Ini, before.Ini));
    EXPECT_EQ(h.Title.str(), "Dinsdag");
    EXPECT_EQ(h.Name.str(), before.Header.Name.str());
    EXPECT_EQ(h.Description.str(), "Sprint série");
    EXPECT_EQ(h.DeviceText.str(), "DV3 Interface");
    EXPECT_EQ(Value(h.Color), Value(before.Header.Color));
    EXPECT_EQ(t.State, before.State);
}

using ConfirmReset = WithHost;

TEST_F(ConfirmReset, AnEmptyTrainingIsNotAskedAbout) {
    TTraining t;
    InitTraining(t);
    const TTraining before = t;
    bool wasReset = true;
    // An empty training needs no question: the call returns true, reports no reset through
    // wasReset and leaves the record unchanged.
    EXPECT_TRUE(ConfirmTrainingReset(t, 2, wasReset));
    EXPECT_FALSE(wasReset);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(SameTraining(t, before));
}

TEST_F(ConfirmReset, AsksTheReasonsQuestionAndResetsOnlyOnYes) {
    struct Case {
        int reason;
        bool answer;
        const char* question;
    };
    // Reasons 0 to 2 put their own line before the common question, joined by a carriage return;
    // any other reason, negative included, asks only the common question.
    const Case cases[] = {
        {0, true, "Changing this value will reset the training session.\rDo you wish to continue?"},
        {1, true,
         "Connecting again will reset the current training session.\rDo you wish to continue?"},
        {2, false,
         "Resetting the current training session will erase all recorded data.\r"
         "Do you wish to continue?"},
        {5, true, "Do you wish to continue?"},
        {-1, false, "Do you wish to continue?"},
    };
    for (const Case& c : cases) {
        host.questions.clear();
        host.confirmAnswer = c.answer;
        TTraining t = RecordedTraining();
        const TTraining before = t;
        // wasReset starts opposite to the answer, so the test sees it written in both cases.
        bool wasReset = !c.answer;
        EXPECT_EQ(ConfirmTrainingReset(t, c.reason, wasReset), c.answer) << "reason " << c.reason;
        ASSERT_EQ(host.questions.size(), 1u) << "reason " << c.reason;
        EXPECT_EQ(host.questions[0], c.question);
        EXPECT_EQ(wasReset, c.answer);
        // Yes empties the training and resets its file name to ?; No must leave every byte as it
        // was.
        if (c.answer) {
            EXPECT_TRUE(IsTrainingEmpty(t));
            EXPECT_EQ(t.Header.FileName.str(), "?");
        } else {
            EXPECT_TRUE(SameTraining(t, before)) << "No must leave the training untouched";
        }
    }
}

TEST_F(ConfirmReset, TheSilentHostAnswersNo) {
    // With no host installed the question counts as answered No: false is returned and the
    // training stays as it was.
    SetHost(nullptr);
    TTraining t = RecordedTraining();
    const TTraining before = t;
    bool wasReset = true;
    EXPECT_FALSE(ConfirmTrainingReset(t, 0, wasReset));
    EXPECT_FALSE(wasReset);
    EXPECT_TRUE(SameTraining(t, before));
}

// A user data folder of its own for each test.
class TrainingTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider returns the test's own folder as the user data folder together with a
        // program path; TearDown removes the provider, so after it InitTraining finds no template
        // location.
        SetTrainingTemplateProvider([folder = folder_.path().string()] {
            return TrainingTemplateLocation{folder, "/usr/bin/pelm"};
        });
    }
    void TearDown() override { SetTrainingTemplateProvider(nullptr); }

    // A saved template whose title is its own file name, so a test sees which was read.
    // Made without InitTraining, which would read the templates already written.
    void WriteTemplate(const std::string& fileName, std::uint8_t content, std::uint8_t original) {
        // Application 11, the fixed GUID, the original file name and the name set here let a test
        // tell which fields the loader keeps and which it resets.
        TTraining t;
        std::memcpy(t.Magic, VtgMagic, 4);
        InitTrainingHeader(t.Header);
        InitTrainingSettings(t.Ini);
        SetStrokeCount(t, 0);
        t.Header.Title.set(fileName);
        t.Header.Name.set("Zoë");
        t.Header.ContentType = content;
        t.Header.OrgContentType = original;
        t.Header.OrgFileName.set("/export/zoë.csv");
        t.Header.Application = 11;
        t.Header.Guid = templateGuid;
        t.Ini.Weight = 64;
        t.Ini.IntervalBy = 0;
        ASSERT_TRUE(WriteVtgFile(folder_.file(fileName), t, false)) << fileName;
    }

    static void ExpectDefaultRecord(const TTraining& t) {
        // The default record: manual content, training file type, default settings with weight 80,
        // limit kind 2 and interval by 3, only element zero, and an empty training.
        EXPECT_EQ(std::string(t.Magic, 4), "MIL ");
        EXPECT_EQ(t.Header.Title.str(), "Anyone");
        EXPECT_EQ(t.Header.Name.str(), "Anyone");
        EXPECT_EQ(t.Header.ContentType, ContentManual);
        EXPECT_EQ(t.Header.FileType, FileTypeVtg);
        EXPECT_EQ(Value(t.Ini.Weight), 80);
        EXPECT_EQ(Value(t.Ini.LimitKind), 2);
        EXPECT_EQ(Value(t.Ini.IntervalBy), 3);
        EXPECT_EQ(t.Strokes.size(), 1u);
        EXPECT_EQ(t.Curves.size(), 1u);
        EXPECT_TRUE(t.Intervals.empty());
        EXPECT_TRUE(IsTrainingEmpty(t));
    }

    test::TempFolder folder_;
    // A fixed non-null GUID, so a test can check that a taken template gets a new one.
    const TVtgGuid templateGuid{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
};

TEST_F(TrainingTemplate, WithoutATemplateTheDefaultRecordIsMade) {
    TTraining t = RecordedTraining();
    // InitTraining returns false when no template is taken and overwrites the whole recorded
    // training with the default record, state and live flag included.
    EXPECT_FALSE(InitTraining(t));
    ExpectDefaultRecord(t);
    EXPECT_EQ(t.State, 0);
    EXPECT_EQ(t.Live, 0);

    SetTrainingTemplateProvider(nullptr);  // no user data folder known
    EXPECT_FALSE(InitTraining(t));
    ExpectDefaultRecord(t);
}

TEST_F(TrainingTemplate, UserOrManualTemplatesAreTakenOthersIgnored) {
    struct File {
        const char* name;
        std::uint8_t content;
        std::uint8_t original;
    };
    struct Case {
        const char* description;
        std::vector<File> files;
        const char* takenTitle;  // nullptr: the default record
    };
    // pelm.VTG is tried first and default.vtg only when pelm.VTG is absent; names match in any
    // letter case. Only user or manual content, or an export from user content, is taken. An
    // unsuitable pelm.VTG keeps the default file from being tried, and a file cut to 100 bytes is
    // ignored.
    const Case cases[] = {
        {"user content", {{"pelm.VTG", ContentUser, 0}}, "pelm.VTG"},
        {"manual content", {{"pelm.VTG", ContentManual, 0}}, "pelm.VTG"},
        {"recorded training", {{"pelm.VTG", ContentTraining, 0}}, nullptr},
        {"live session", {{"pelm.VTG", ContentRow, 0}}, nullptr},
        {"exported from a user file", {{"pelm.VTG", ContentTraining, ContentUser}}, "pelm.VTG"},
        {"other case", {{"PELM.vtg", ContentManual, 0}}, "PELM.vtg"},
        {"default template", {{"default.vtg", ContentUser, 0}}, "default.vtg"},
        {"own before default",
         {{"Default.VTG", ContentUser, 0}, {"pelm.VTG", ContentManual, 0}}, "pelm.VTG"},
        {"own present but ignored, default not tried",
         {{"Default.VTG", ContentUser, 0}, {"pelm.VTG", ContentTraining, 0}}, nullptr},
        {"damaged template", {{"pelm.VTG", ContentUser, 0}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The folder is emptied for each case, so files from an earlier case cannot be picked up.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            std::filesystem::remove(entry.path());
        for (const File& f : c.files) WriteTemplate(f.name, f.content, f.original);
        // Cutting the written file to 100 bytes leaves it unreadable as a training, so the default
        // record must be made.
        if (std::string(c.description) == "damaged template")
            std::filesystem::resize_file(folder_.file("pelm.VTG"), 100);

        TTraining t = RecordedTraining();
        const TDateTime start = Now();
        const bool taken = InitTraining(t);
        if (!c.takenTitle) {
            EXPECT_FALSE(taken);
            ExpectDefaultRecord(t);
            continue;
        }
        // A taken template keeps its title, name and settings; file names, device text, save time,
        // size and device codes are cleared, the application becomes PELM, and date and GUID are
        // new.
        ASSERT_TRUE(taken);
        const TVtgHeader& h = t.Header;
        EXPECT_EQ(h.Title.str(), c.takenTitle);
        EXPECT_EQ(h.Name.str(), "Zoë");
        EXPECT_EQ(Value(t.Ini.Weight), 64);
        EXPECT_EQ(Value(t.Ini.IntervalBy), 0);
        EXPECT_EQ(h.FileName.str(), "");
        EXPECT_EQ(h.OrgFileName.str(), "");
        EXPECT_EQ(h.DeviceText.str(), "");
        EXPECT_EQ(Value(h.SaveTime), 0);
        EXPECT_EQ(Value(h.DataSize), 0);
        EXPECT_EQ(h.Protocol, 0);
        EXPECT_EQ(h.InterfaceType, 0);
        EXPECT_EQ(h.Application, ApplicationPelm);
        EXPECT_GE(Value(h.Date), start);
        EXPECT_FALSE(SameBytes(h.Guid, templateGuid));
        EXPECT_FALSE(IsNullGuid(h.Guid));
        EXPECT_EQ(std::string(t.Magic, 4), "MIL ");
    }
}

// The template is read like any other file, so countdowns above 64000 are cleared.
TEST_F(TrainingTemplate, ATakenTemplateHasItsLargeCountdownsCleared) {
    TTraining source;
    std::memcpy(source.Magic, VtgMagic, 4);
    InitTrainingHeader(source.Header);
    InitTrainingSettings(source.Ini);
    source.Header.ContentType = ContentUser;
    SetStrokeCount(source, 3);
    // Countdowns up to 64000 survive the read; larger ones come back as 0.
    const std::uint16_t stored[] = {64000, 64001, 65535};
    const std::uint16_t kept[] = {64000, 0, 0};
    for (std::size_t i = 1; i <= 3; ++i) {
        source.Strokes[i].Time = static_cast<float>(i);
        source.Strokes[i].IntervalCountdown = stored[i - 1];
    }
    ASSERT_TRUE(WriteVtgFile(folder_.file("pelm.VTG"), source, false));

    TTraining t;
    // The file is pelm.VTG with user content, so InitTraining takes it; element zero plus three
    // strokes gives the size of 4.
    ASSERT_TRUE(InitTraining(t));
    ASSERT_EQ(t.Strokes.size(), 4u);
    for (std::size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(Value(t.Strokes[i].IntervalCountdown), kept[i - 1]) << "stroke " << i;
}

}  // namespace
}  // namespace pelm
