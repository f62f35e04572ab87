// The workout settings the training window's controls edit, by their Tag numbers, and
// the time texts of those controls.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/format.h"
#include "windows/training/training_logic.h"

namespace pelm {

namespace {

using Field = std::int32_t TVtgIni::*;

// Kind-dependent fields, indexed by the limit kind or the interval kind.
constexpr std::array<Field, 5> kLimitFields = {&TVtgIni::LimitStrokes, &TVtgIni::LimitEnergy,
                                               &TVtgIni::LimitDistance, &TVtgIni::LimitTime,
                                               &TVtgIni::LimitIntervals};
// Indexed by IntervalBy. There are four entries here but five limit kinds, so an IntervalBy of 4
// finds no work or rest field.
constexpr std::array<Field, 4> kWorkFields = {&TVtgIni::WorkStrokes, &TVtgIni::WorkEnergy,
                                              &TVtgIni::WorkDistance, &TVtgIni::WorkTime};
constexpr std::array<Field, 4> kRestFields = {&TVtgIni::RestStrokes, &TVtgIni::RestEnergy,
                                              &TVtgIni::RestDistance, &TVtgIni::RestTime};
// Index 3 of every array is its time member (LimitTime, WorkTime, RestTime). Those fields show and
// read h:nn:ss text instead of a plain number.
constexpr int kTimeKind = 3;

template <std::size_t N>
std::optional<WorkoutField> ByKind(const std::array<Field, N>& fields, std::int32_t kind, Field copyTo) {
    // A kind outside the array gives no field. The control then shows no text and stores nothing.
    if (kind < 0 || static_cast<std::size_t>(kind) >= N) return std::nullopt;
    return WorkoutField{fields[static_cast<std::size_t>(kind)], kind == kTimeKind, copyTo};
}

}  // namespace

// The member behind tags 3 to 5 depends on the settings' current LimitKind and IntervalBy, so a
// combo change points the same edit at another member. For example, tag 4 with IntervalBy 2 gives
// WorkDistance, with WorkValue as copyTo.
std::optional<WorkoutField> WorkoutEditField(int tag, const TVtgIni& s) {
    switch (tag) {
        case kWeightEditTag: return WorkoutField{&TVtgIni::Weight};
        // The limit value is written only to its own member.
        case 3: return ByKind(kLimitFields, s.LimitKind, nullptr);
        // A typed work amount is also stored in WorkValue, and a rest amount (next case) in
        // RestValueEntered.
        case 4: return ByKind(kWorkFields, s.IntervalBy, &TVtgIni::WorkValue);
        case 5: return ByKind(kRestFields, s.IntervalBy, &TVtgIni::RestValueEntered);
        case 6: return WorkoutField{&TVtgIni::StartValue};
        case 7: return WorkoutField{&TVtgIni::StepValue};
        case 8: return WorkoutField{&TVtgIni::RestValue};
        default: return std::nullopt;
    }
}

// Unlike the edits, each combo tag always names the same member, and the value stored is the
// combo's item index.
std::optional<WorkoutField> WorkoutComboField(int tag) {
    switch (tag) {
        case 1: return WorkoutField{&TVtgIni::Gender};
        case 2: return WorkoutField{&TVtgIni::BoatType};
        case 3: return WorkoutField{&TVtgIni::Sprocket};
        case 4: return WorkoutField{&TVtgIni::MachineModel};
        case 5: return WorkoutField{&TVtgIni::LimitKind};
        case 6: return WorkoutField{&TVtgIni::IntervalBy};
        case 7: return WorkoutField{&TVtgIni::Display};
        default: return std::nullopt;
    }
}

// Finds the member's byte offset by subtracting addresses inside one default-built TVtgIni. The
// object is made once, at the first call.
std::size_t WorkoutFieldOffset(std::int32_t TVtgIni::*field) {
    static const TVtgIni probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) -
                                    reinterpret_cast<const char*>(&probe));
}

// Weight is kept between MinRowerWeight and MaxRowerWeight. Every other value is kept in 0..65535,
// so -5 becomes 0 and 70000 becomes 65535. The 64-bit input lets an out-of-range typed number
// arrive intact before it is clamped.
std::int32_t ClampWorkoutValue(int editTag, std::int64_t value) {
    if (editTag == kWeightEditTag)
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, MinRowerWeight, MaxRowerWeight));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, 65535));
}

namespace {

// Digits, at most four, so nothing overflows.
bool ReadClockNumber(std::string_view text, std::size_t& pos, int& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // A fifth digit fails the whole read instead of growing the value. A position with no
        // digit also fails, through the check below.
        if (pos - start == 4) return false;
        value = value * 10 + (text[pos++] - '0');
    }
    return pos > start;
}

}  // namespace

std::int32_t ParseTimeText(std::string_view text) {
    std::string_view separator = CurrentFormatSettings().TimeSeparator;
    // The separator comes from the current format settings, and ":" stands in when that is empty.
    if (separator.empty()) separator = ":";
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadClockNumber(text, pos, parts[0])) return 0;
    // One to three numbers are accepted, and the first is always hours. So "5" is 18000 seconds
    // and "1:30" is 5400 seconds.
    for (int i = 1; i < 3 && text.substr(pos).starts_with(separator); ++i) {
        pos += separator.size();
        if (!ReadClockNumber(text, pos, parts[i])) return 0;
    }
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos != text.size()) return 0;  // anything else makes it no time
    // "24:00:00" or "0:60:00" gives 0. Every rejected text also gives 0, which cannot be told
    // apart from "0:00:00".
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return 0;
    // "1:02:03" gives 3600 + 120 + 3 = 3723.
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::string FormatTimeText(std::int32_t seconds) {
    // FormatDateTime takes a fraction of a day, so 3723 seconds becomes 3723 / 86400 ≈ 0.0431 and
    // prints as "1:02:03".
    return FormatDateTime("h:nn:ss", static_cast<double>(seconds) / 86400.0);
}

std::optional<std::string> WorkoutEditText(const TVtgIni& settings, int tag) {
    const auto field = WorkoutEditField(tag, settings);
    if (!field) return std::nullopt;
    const std::int32_t value = settings.*(field->field);
    // Time kinds show as h:nn:ss and every other field as a decimal integer.
    return field->isTime ? FormatTimeText(value) : IntToStr(value);
}

namespace {

// Returns whether it wrote. This lets the callers report a change only when a value really
// differs.
bool SetIfChanged(std::int32_t& field, std::int32_t value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

bool StoreWorkoutEdit(TVtgIni& settings, int tag, std::string_view text) {
    const auto field = WorkoutEditField(tag, settings);
    if (!field) return false;
    // Weight text is read by TypedRowerWeight and stored as it returns, without going through
    // ClampWorkoutValue.
    if (tag == kWeightEditTag) return SetIfChanged(settings.Weight, TypedRowerWeight(text, "Weight"));
    // A time text that cannot be read gives 0 from ParseTimeText.
    const std::int64_t typed = field->isTime ? ParseTimeText(text) : StrToInt(text);
    const std::int32_t value = ClampWorkoutValue(tag, typed);
    bool changed = SetIfChanged(settings.*(field->field), value);
    // The copy's SetIfChanged comes before "|| changed" so it always runs. Written the other way
    // round, a change to the main member would short-circuit the copy.
    if (field->copyTo != nullptr) changed = SetIfChanged(settings.*(field->copyTo), value) || changed;
    return changed;
}

bool StoreWorkoutCombo(TVtgIni& settings, int tag, int index) {
    const auto field = WorkoutComboField(tag);
    // A negative index, such as a combo with nothing chosen, changes nothing.
    if (!field || index < 0) return false;
    return SetIfChanged(settings.*(field->field), index);
}

}  // namespace pelm
