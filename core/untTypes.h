#pragma once
// The training record and its packed sub-records. The sub-records are stored in files
// as memory images, so every size and offset below is part of the file formats.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/overwritevector.h"
#include "platform/shortstring.h"

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "Single and Double must be IEEE 754");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the packed records are little-endian memory images"
#endif

namespace pelm {

using TDateTimeValue = double;  // days since 1899-12-30, time of day as the fraction
using TColor = std::int32_t;    // Windows colour value 0x00BBGGRR

// Program exception, raised by the device layer and caught at its entry points.
class PelmError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
using EPelmError = PelmError;

#pragma pack(push, 1)

// Windows GUID layout.
struct TVtgGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

struct TVtgHeader {
    ShortString<255> FileName;      // full path; "?" for a training never saved
    double SaveTime;                // TDateTime of the last save
    std::int32_t DataSize;          // 2563 + 84*strokes + 163*curves + 259*intervals + 3*raw
    std::uint8_t FileType;          // FileTypeExtensions index
    std::uint8_t ContentType;       // ContentTypeNames index
    ShortString<255> Title;
    ShortString<255> Name;          // rower name
    ShortString<255> Description;
    double Date;                    // TDateTime of the recording
    ShortString<255> Type;
    ShortString<255> Event;
    ShortString<255> Note;
    ShortString<255> OrgFileName;   // foreign or exported file this training came from or went to
    double OrgDate;
    std::int32_t OrgSize;
    std::uint8_t OrgFileType;
    std::uint8_t OrgContentType;
    std::uint8_t Active;            // ticked in the chart windows' lists
    std::uint8_t Reserved;
    std::int32_t CurrentStroke;     // stroke shown in display mode 0
    TColor Color;
    std::uint8_t PenStyle;          // 0 solid .. 4 dash-dot-dot
    std::int32_t PenWidth;
    std::uint8_t Modified;
    std::uint8_t DisplayMode;       // 0 current stroke, 1 average, 2 interval; stored as 0
    std::int32_t IntervalIndex;     // 0-based, display mode 2
    std::uint8_t Application;       // ApplicationNames index
    std::uint8_t InterfaceType;     // InterfaceTypeNames index
    std::uint8_t Protocol;          // TPelmProtocol ordinal
    ShortString<255> DeviceText;
    TVtgGuid Guid;
};

struct TVtgIni {
    std::int32_t Weight;            // kg
    std::int32_t Gender;            // 0 male, 1 female
    std::int32_t BoatType;          // TPelmBoatType ordinal
    std::int32_t MachineModel;      // 0 Dovrenta, 1 Concept II A-E, 2 Nalvor Slider, 3 Dovrenta3
    std::int32_t Sprocket;          // 0 small left, 1 big right
    std::int32_t LimitKind;         // 0 strokes, 1 energy, 2 distance, 3 time, 4 intervals
    std::int32_t LimitIntervals;
    std::int32_t LimitTime;         // s
    std::int32_t LimitStrokes;
    std::int32_t LimitDistance;     // m
    std::int32_t LimitEnergy;       // kJ
    std::int32_t StartValue;        // step test
    std::int32_t StepValue;
    std::int32_t RestValue;
    std::int32_t IntervalBy;        // 0 strokes, 1 energy, 2 distance, 3 time
    std::int32_t WorkValue;         // work value as entered
    std::int32_t WorkTime;          // s
    std::int32_t WorkStrokes;
    std::int32_t WorkDistance;      // m
    std::int32_t WorkEnergy;        // kJ
    std::int32_t RestValueEntered;  // rest value as entered
    std::int32_t RestTime;          // s
    std::int32_t RestStrokes;
    std::int32_t RestDistance;      // m
    std::int32_t RestEnergy;        // kJ
    std::int32_t Display;           // 0 Normal, 1 Conconi
};

struct TVtgStrokeData {
    std::uint16_t StrokeNumber;
    float Power;                    // W
    float AveragePower;             // W
    float StrokeRate;               // strokes per minute
    float Target;                   // W
    float Time;                     // s since the start
    float StrokeLength;             // cm
    float Distance;                 // m since the start
    float Time500;                  // estimated 500 m time, s
    float Energy;                   // J per stroke
    float EnergySum;                // kJ
    float Pulse;                    // beats per minute
    float WorkPerPulse;             // J per beat
    float PeakForce;                // N
    float PeakForcePos;             // cm
    float PeakForceRel;             // % of the stroke length
    float DriveRecoveryRatio;
    float KValue;
    std::uint16_t IntervalNumber;
    std::uint16_t IntervalCountdown;
    std::uint16_t IntervalPower;    // W
    float DriveTime;                // s
    float DistancePerStroke;        // cm
};

constexpr int CurveSampleCount = 80;

struct TVtgForceCurve {
    std::uint16_t StrokeNumber;
    std::uint8_t HasData;           // non-zero when the curve holds measured samples
    std::uint16_t Samples[CurveSampleCount];  // N
};

struct TVtgInterval {
    std::uint16_t Number;           // from 1
    std::uint16_t AveragePower;     // W
    std::uint16_t AverageRate;
    std::uint16_t Time;             // s
    std::uint16_t Distance;         // m
    std::uint16_t AveragePulse;
    TVtgForceCurve Curve;           // the interval's average curve
    TVtgStrokeData Stroke;          // average stroke; StrokeNumber = strokes in the interval
};

struct TVtgRawData {
    std::uint16_t Ticks;            // wheel-pulse interval in 1/614000 s, capped at 65535
    std::uint8_t Heart;             // raw heart value
};

struct TVtgWorkout {
    float Distance;                 // m
    float Time;                     // s
    float Energy;                   // kJ
    float AveragePower;             // W, energy * 1000 / time
};

#pragma pack(pop)

static_assert(sizeof(TVtgGuid) == 16);
static_assert(sizeof(TVtgHeader) == 2380);
static_assert(offsetof(TVtgHeader, SaveTime) == 256);
static_assert(offsetof(TVtgHeader, DataSize) == 264);
static_assert(offsetof(TVtgHeader, FileType) == 268);
static_assert(offsetof(TVtgHeader, ContentType) == 269);
static_assert(offsetof(TVtgHeader, Title) == 270);
static_assert(offsetof(TVtgHeader, Name) == 526);
static_assert(offsetof(TVtgHeader, Description) == 782);
static_assert(offsetof(TVtgHeader, Date) == 1038);
static_assert(offsetof(TVtgHeader, Type) == 1046);
static_assert(offsetof(TVtgHeader, Event) == 1302);
static_assert(offsetof(TVtgHeader, Note) == 1558);
static_assert(offsetof(TVtgHeader, OrgFileName) == 1814);
static_assert(offsetof(TVtgHeader, OrgDate) == 2070);
static_assert(offsetof(TVtgHeader, OrgSize) == 2078);
static_assert(offsetof(TVtgHeader, OrgFileType) == 2082);
static_assert(offsetof(TVtgHeader, OrgContentType) == 2083);
static_assert(offsetof(TVtgHeader, Active) == 2084);
static_assert(offsetof(TVtgHeader, Reserved) == 2085);
static_assert(offsetof(TVtgHeader, CurrentStroke) == 2086);
static_assert(offsetof(TVtgHeader, Color) == 2090);
static_assert(offsetof(TVtgHeader, PenStyle) == 2094);
static_assert(offsetof(TVtgHeader, PenWidth) == 2095);
static_assert(offsetof(TVtgHeader, Modified) == 2099);
static_assert(offsetof(TVtgHeader, DisplayMode) == 2100);
static_assert(offsetof(TVtgHeader, IntervalIndex) == 2101);
static_assert(offsetof(TVtgHeader, Application) == 2105);
static_assert(offsetof(TVtgHeader, InterfaceType) == 2106);
static_assert(offsetof(TVtgHeader, Protocol) == 2107);
static_assert(offsetof(TVtgHeader, DeviceText) == 2108);
static_assert(offsetof(TVtgHeader, Guid) == 2364);

static_assert(sizeof(TVtgIni) == 104);
static_assert(offsetof(TVtgIni, LimitKind) == 20);
static_assert(offsetof(TVtgIni, StartValue) == 44);
static_assert(offsetof(TVtgIni, IntervalBy) == 56);
static_assert(offsetof(TVtgIni, WorkValue) == 60);
static_assert(offsetof(TVtgIni, WorkTime) == 64);
static_assert(offsetof(TVtgIni, RestValueEntered) == 80);
static_assert(offsetof(TVtgIni, RestTime) == 84);
static_assert(offsetof(TVtgIni, Display) == 100);

static_assert(sizeof(TVtgStrokeData) == 84);
static_assert(offsetof(TVtgStrokeData, Power) == 2);
static_assert(offsetof(TVtgStrokeData, AveragePower) == 6);
static_assert(offsetof(TVtgStrokeData, StrokeRate) == 10);
static_assert(offsetof(TVtgStrokeData, Target) == 14);
static_assert(offsetof(TVtgStrokeData, Time) == 18);
static_assert(offsetof(TVtgStrokeData, StrokeLength) == 22);
static_assert(offsetof(TVtgStrokeData, Distance) == 26);
static_assert(offsetof(TVtgStrokeData, Time500) == 30);
static_assert(offsetof(TVtgStrokeData, Energy) == 34);
static_assert(offsetof(TVtgStrokeData, EnergySum) == 38);
static_assert(offsetof(TVtgStrokeData, Pulse) == 42);
static_assert(offsetof(TVtgStrokeData, WorkPerPulse) == 46);
static_assert(offsetof(TVtgStrokeData, PeakForce) == 50);
static_assert(offsetof(TVtgStrokeData, PeakForcePos) == 54);
static_assert(offsetof(TVtgStrokeData, PeakForceRel) == 58);
static_assert(offsetof(TVtgStrokeData, DriveRecoveryRatio) == 62);
static_assert(offsetof(TVtgStrokeData, KValue) == 66);
static_assert(offsetof(TVtgStrokeData, IntervalNumber) == 70);
static_assert(offsetof(TVtgStrokeData, IntervalCountdown) == 72);
static_assert(offsetof(TVtgStrokeData, IntervalPower) == 74);
static_assert(offsetof(TVtgStrokeData, DriveTime) == 76);
static_assert(offsetof(TVtgStrokeData, DistancePerStroke) == 80);

static_assert(sizeof(TVtgForceCurve) == 163);
static_assert(offsetof(TVtgForceCurve, HasData) == 2);
static_assert(offsetof(TVtgForceCurve, Samples) == 3);

static_assert(sizeof(TVtgInterval) == 259);
static_assert(offsetof(TVtgInterval, AveragePulse) == 10);
static_assert(offsetof(TVtgInterval, Curve) == 12);
static_assert(offsetof(TVtgInterval, Stroke) == 175);

static_assert(sizeof(TVtgRawData) == 3);
static_assert(sizeof(TVtgWorkout) == 16);

// Carried along with the training, never filled and never written to a file.
struct TVtgClient {
    std::int32_t Unused = 0;
    std::string Address;
    std::int32_t Port = 0;
};

// The nominal size of the whole record in the 32-bit Windows memory layout; the constant of
// the header's data-size formula.
constexpr std::int32_t TrainingRecordSize = 2563;
inline constexpr char VtgMagic[4] = {'M', 'I', 'L', ' '};

// One whole training. The arrays keep the invariants: element 0 of strokes and curves
// is the session average (both always have it), stroke n sits at index n, interval i
// holds number i+1, raw element 0 is unused.
struct TTraining {
    char Magic[4] = {};
    std::uint32_t Version = 0;
    std::int32_t DocumentKey = 0;   // id of the owning training window
    TVtgHeader Header{};
    TVtgIni Ini{};
    TVtgClient Client;
    std::uint8_t State = 0;         // SessionStateNames index
    std::vector<TVtgStrokeData> Strokes;
    std::vector<TVtgForceCurve> Curves;
    std::vector<TVtgInterval> Intervals;
    OverwriteVector<TVtgRawData> Raw;  // the reader fills it straight from the file
    TVtgWorkout Workout{};
    std::uint8_t Live = 0;
    std::uint8_t ShowAllCurves = 0;
    // Elements at the end of Strokes and Curves that a session being rowed has grown ahead
    // of its strokes: room for the strokes to come, not strokes (StrokeCount, untCompute).
    // Kept in memory only; every sizing of the arrays clears it.
    std::uint32_t StrokesAhead = 0;
};

enum TPelmBoatType : std::uint8_t { dvb1x, dvb2cd, dvb2cs, dvb2x, dvb4cd, dvb4cs, dvb4x, dvb8cd };

enum TPelmState : std::uint8_t {
    dvsClosing, dvsClosed, dvsOpening, dvsOpened, dvsSearching, dvsSearchFound,
    dvsSearchNotFound, dvsSearchCanceled, dvsVerifying, dvsVerified, dvsAccepting,
    dvsAccepted, dvsStartingWorkout, dvsWorkoutStarted, dvsCancelingWorkout,
    dvsWorkoutCanceled, dvsFinishingWorkout, dvsWorkoutFinished, dvsStartingStroke,
    dvsStrokeFinished, dvsStartingRecover, dvsRecoverFinished, dvsPausing, dvsPaused,
    dvsContinueing, dvsContinued
};
constexpr int PelmStateCount = 26;

enum TPelmMagnet : std::uint8_t { dvmInit, dvmSmaller, dvmEqual, dvmGreater };

enum TPelmProtocol : std::uint8_t {
    dvpUnknown, dvpDOS, dvpDvw, dvpDV3W, dvpMkIV, dvpYRM, dvpYRDebug, dvpV17Test, dvpDV3WI
};
constexpr int PelmProtocolCount = 9;

// Set of TPelmProtocol, one bit per ordinal.
class TPelmProtocolSet {
public:
    constexpr TPelmProtocolSet() = default;
    constexpr TPelmProtocolSet(std::initializer_list<TPelmProtocol> items) {
        for (auto p : items) bits_ |= bit(p);
    }
    constexpr bool contains(TPelmProtocol p) const { return (bits_ & bit(p)) != 0; }
    constexpr void insert(TPelmProtocol p) { bits_ |= bit(p); }
    constexpr void erase(TPelmProtocol p) { bits_ &= static_cast<std::uint16_t>(~bit(p)); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TPelmProtocolSet&) const = default;

private:
    static constexpr std::uint16_t bit(TPelmProtocol p) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(p));
    }
    std::uint16_t bits_ = 0;
};

// ---- Name tables, indexed by the code stored in a record or file ----

inline constexpr std::array<std::string_view, PelmStateCount> DeviceStateNames = {
    "Closing", "Closed", "Opening", "Opened", "Searching", "SearchFound",
    "SearchNotFound", "SearchCanceled", "Verifying", "Verified", "Accepting",
    "Accepted", "StartingWorkout", "WorkoutStarted", "CancelingWorkout",
    "WorkoutCanceled", "FinishingWorkout", "WorkoutFinished", "StartingStroke",
    "StrokeFinished", "StartingRecover", "RecoverFinished", "Pausing", "Paused",
    "Continueing", "Continued"};

inline constexpr std::array<std::string_view, PelmProtocolCount> ProtocolNames = {
    "Unknown", "KORA/DOS", "DVW", "DV3W", "MkIV", "YRM", "YRDebug", "V17Test", "DV3WI"};

// Header application code.
inline constexpr std::array<std::string_view, 16> ApplicationNames = {
    "Unknown", "KORA/DOS", "PELM", "Dvw", "DvwL", "DvwT", "DvwV", "PLVI",
    "DvVI", "Kyb", "DAXO", "DV3W", "VELK", "SOLT", "CONVA", "CONVB"};
constexpr std::uint8_t ApplicationPelm = 2;

// Header interface type of the recording device.
inline constexpr std::array<std::string_view, 7> InterfaceTypeNames = {
    "Unknown", "DV Interface", "DV3 Interface", "YRM", "MkIV", "NalvorDebug",
    "DV3 Wireless Interface"};

// File-type codes (header offsets 268 and 2082).
inline constexpr std::array<std::string_view, 13> FileTypeExtensions = {
    "-", "QLO", "INI", "VED", "VES", "VTG", "VTR", "TXT", "XLS", "MKI", "MKS", "MKR", "FITLOG"};
constexpr std::uint8_t FileTypeVtg = 5;

// Content kinds (header offsets 269 and 2083).
inline constexpr std::array<std::string_view, 11> ContentTypeNames = {
    "-", "Force Curves", "Desktop", "Intervals", "Stroke Data", "Stroke", "Training",
    "User", "Manual", "Row", "Full stroke data"};
constexpr std::uint8_t ContentTraining = 6;
constexpr std::uint8_t ContentUser = 7;    // header and settings only
constexpr std::uint8_t ContentManual = 8;  // a manually entered session
constexpr std::uint8_t ContentRow = 9;     // recorded live

// TTraining::State.
inline constexpr std::array<std::string_view, 6> SessionStateNames = {
    "-", "Connecting", "Rowing", "Paused", "Finished", "Disconnected"};

// ---- Value tables of the settings ----
// Gender, boat type, machine model and sprocket show a stored value v at row v+1
// (row 0 is "-"); the other tables show value v at row v.

inline constexpr std::array<std::string_view, 3> GenderNames = {"-", "Male", "Female"};
inline constexpr std::array<std::string_view, 9> BoatTypeNames = {
    "-", "1X", "2+", "2-", "2X", "4+", "4-", "4X", "8+"};
inline constexpr std::array<std::string_view, 5> MachineModelNames = {
    "-", "Dovrenta", "Concept II A-E", "Nalvor Slider", "Dovrenta3"};
inline constexpr std::array<std::string_view, 3> SprocketNames = {"-", "Small left", "Big right"};
inline constexpr std::array<std::string_view, 5> SessionLimitNames = {
    "Strokes", "Energy", "Distance", "Time", "Intervals"};
inline constexpr std::array<std::string_view, 4> IntervalByNames = {
    "Strokes", "Energy", "Distance", "Time"};
inline constexpr std::array<std::string_view, 2> DisplayModeNames = {"Normal", "Conconi"};
inline constexpr std::array<std::string_view, 4> AxisModeNames = {"Auto", "Double", "Manual", "Range"};
inline constexpr std::array<std::string_view, 15> ColorNames = {
    "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "Black", "Maroon",
    "Green", "Olive", "Navy", "Purple", "Teal", "DarkGray"};

// Windows colour values (0x00BBGGRR) in the order of ColorNames; stored as they are in
// the header's colour field, converted to RGB only when drawing.
inline constexpr std::array<TColor, 15> TrainingColors = {
    0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000,
    0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080};
static_assert(ColorNames.size() == TrainingColors.size());

// Codes come from files, so every look-up is checked: a code outside the table gives
// "-", never a read past its end.
constexpr std::string_view TableName(std::span<const std::string_view> table,
                                     long long code) noexcept {
    if (code < 0 || static_cast<unsigned long long>(code) >= table.size()) return "-";
    return table[static_cast<std::size_t>(code)];
}
constexpr std::string_view DeviceStateName(long long code) noexcept { return TableName(DeviceStateNames, code); }
constexpr std::string_view ProtocolName(long long code) noexcept { return TableName(ProtocolNames, code); }
constexpr std::string_view ApplicationName(long long code) noexcept { return TableName(ApplicationNames, code); }
constexpr std::string_view InterfaceTypeName(long long code) noexcept { return TableName(InterfaceTypeNames, code); }
constexpr std::string_view FileTypeExtension(long long code) noexcept { return TableName(FileTypeExtensions, code); }
constexpr std::string_view ContentTypeName(long long code) noexcept { return TableName(ContentTypeNames, code); }
constexpr std::string_view SessionStateName(long long code) noexcept { return TableName(SessionStateNames, code); }
// Row v+1 tables.
constexpr std::string_view GenderName(long long value) noexcept { return TableName(GenderNames, value + 1); }
constexpr std::string_view BoatTypeName(long long value) noexcept { return TableName(BoatTypeNames, value + 1); }
constexpr std::string_view MachineModelName(long long value) noexcept { return TableName(MachineModelNames, value + 1); }
constexpr std::string_view SprocketName(long long value) noexcept { return TableName(SprocketNames, value + 1); }
// Row v tables.
constexpr std::string_view SessionLimitName(long long value) noexcept { return TableName(SessionLimitNames, value); }
constexpr std::string_view IntervalByName(long long value) noexcept { return TableName(IntervalByNames, value); }
constexpr std::string_view DisplayModeName(long long value) noexcept { return TableName(DisplayModeNames, value); }
constexpr std::string_view AxisModeName(long long value) noexcept { return TableName(AxisModeNames, value); }
constexpr std::string_view ColorName(long long index) noexcept { return TableName(ColorNames, index); }

// ---- The rower's weight ----

// The weights a session takes, in kg. The boat speed takes the sixth root of weight + 17.5
// and the first stroke's distance divides by it, so a weight far from a person's gives no
// number at all; every field where a weight is typed keeps to this range.
inline constexpr std::int32_t MinRowerWeight = 20;
inline constexpr std::int32_t MaxRowerWeight = 250;
constexpr bool IsRowerWeight(std::int64_t kg) noexcept { return kg >= MinRowerWeight && kg <= MaxRowerWeight; }

// A typed weight outside MinRowerWeight..MaxRowerWeight.
class WeightRangeError : public ConvertError {
public:
    using ConvertError::ConvertError;
};
// "<field> must be between 20 and 250 kg."
std::string WeightRangeText(std::string_view field);
// The weight typed into the field named field, in kg: ConvertError for a text that is no
// integer, WeightRangeError (WeightRangeText) for one outside the range.
std::int32_t TypedRowerWeight(std::string_view text, std::string_view field);

// ---- Operations that create, reset and test a training ----

// Zeroes the settings, then sets the defaults (weight 80, big sprocket, distance limit,
// step test 150/10, intervals by time of 60 s work and 30 s rest).
void InitTrainingSettings(TVtgIni& settings);

// The next colour of TrainingColors for a new training. The counter is program-wide
// and 16 bits wide; at the wrap it jumps back to the first colour.
TColor NextTrainingColor();
void SetTrainingColorCounter(std::uint16_t value);  // program start and tests

// Zeroes the header, then fills the defaults of a new training: "Anyone", recorded
// now, the next colour, a new session GUID, this program as the application.
void InitTrainingHeader(TVtgHeader& header);

// Where InitTraining looks for its template: the user data folder (empty = no template)
// and the program's file name. Until a provider is installed there is no template.
struct TrainingTemplateLocation {
    std::string folder;
    std::string programFileName;
};
void SetTrainingTemplateProvider(std::function<TrainingTemplateLocation()> provider);

// The record of a new session, from the user's template (<program>.VTG, else
// Default.VTG, in the user data folder; names compared without case) when it holds user
// or manual content. True when the template was taken; any problem with it gives the
// default record and false.
bool InitTraining(TTraining& training);

// A zeroed training with one zeroed element 0 in strokes and curves and no intervals:
// what every reader starts from.
void EmptyTraining(TTraining& training);
bool IsTrainingEmpty(const TTraining& training);
bool IsUserContent(const TVtgHeader& header);
bool IsUserContent(const TTraining& training);

// Clears the recorded data, keeping the settings and the descriptive texts.
void ResetTraining(TTraining& training);

// Asked before an action destroys recorded data. Reason 0 a changed value, 1 connecting
// again, 2 an explicit reset. An empty training is not asked about. On Yes the training
// is reset and wasReset set; on No it is left untouched and false returned. rowing: a
// live session records into the training, so a hasty Enter keeps the rowed strokes (No
// is the default answer).
bool ConfirmTrainingReset(TTraining& training, int reason, bool& wasReset, bool rowing = false);

// The header's data-size value: 2563 + 84*strokes + 163*curves + 259*intervals +
// 3*raw, array lengths with element 0; saturates at the largest 32-bit value.
std::int32_t TrainingDataSize(const TTraining& training);

// Copies of a TTraining are deep: the arrays are std::vectors, so a copy never shares
// them with its source.

}  // namespace pelm
