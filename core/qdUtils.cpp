/*
 * Implements the shared routines declared in core/qdUtils.h: clamped arithmetic, hexadecimal and
 * number parsing, line-break flattening, command-line switch look-up, system colour resolution,
 * ISO week numbers, random GUIDs, and waits, keys and beeps passed on to Host(). Two pieces of
 * state live in function-local statics. The stored arguments stay empty until SetCommandLine runs,
 * so HasCmdLineSwitch finds nothing before that. The colour resolver starts as the built-in table
 * and is swapped by SetSysColorResolver. The date routines count days as in TDateTimeValue, with
 * day 0 at 1899-12-30, and use std::chrono for calendar dates.
 */
#include "core/qdUtils.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "core/untHost.h"
#include "platform/asciicase.h"
#include "platform/format.h"
#include "platform/floatconv.h"

namespace pelm {

// ---- Arithmetic and numbers ---------------------------------------------------------

bool IsBetween(float value, float lower, float upper) { return lower < value && value < upper; }

// The test !(value >= 0.0) is false for NaN as well as for negatives, so both give 0. Under the
// default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
std::uint16_t ClampToWord(double value) {
    if (value > 65535.0) return 65535;
    if (!(value >= 0.0)) return 0;
    return static_cast<std::uint16_t>(std::nearbyint(value));
}

int ClampInt(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Bit n of the input sets bit 7-n of the result, so 0x01 gives 0x80 and 0x06 gives 0x60.
std::uint8_t ReverseBits(std::uint8_t value) {
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1u << bit)) result = static_cast<std::uint8_t>(result | (0x80u >> bit));
    return result;
}

namespace {

// The -1 for any other character is added by HexToInt as a digit, so "1G" gives 1*16-1 = 15.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;  // Linux device paths write ids in lower case
    return -1;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// Accumulates in 64 bits and checks after every digit, so the value never gets far enough out to
// overflow the int64. "7FFFFFFF" gives 2147483647, while "80000000" (2147483648) throws.
std::int32_t HexToInt(std::string_view text) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : text) {
        value = value * 16 + HexDigit(c);
        // Once outside the 32-bit range, further digits only move it further out.
        if (value < lo || value > hi)
            throw std::out_of_range(Quoted(text) + " is beyond the 32-bit range");
    }
    return static_cast<std::int32_t>(value);
}

// Each "," and "." becomes the locale's decimal separator, so "1.5" and "1,5" read alike. A text
// holding both, such as "1,000.5", reaches StrToFloat with two separators.
double StrToFloatAnySeparator(std::string_view text) {
    const FormatSettings& settings = CurrentFormatSettings();
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == ',' || c == '.')
            s += settings.DecimalSeparator;
        else
            s += c;
    }
    return StrToFloat(s, settings);
}

// The length limit is tested on the raw text, before filtering. "a-1b2" keeps "-12".
std::int32_t StrToIntDigitsOnly(std::string_view text) {
    if (text.size() > 255) throw std::out_of_range("text longer than 255 characters");
    std::string kept;
    for (char c : text)
        if (c == '-' || (c >= '0' && c <= '9')) kept += c;
    return StrToInt(kept);
}

// ---- Text ---------------------------------------------------------------------------

namespace {

// Searching resumes after the inserted text, so a replacement that contains `from` is not scanned
// again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::vector<std::string>& CommandLineArgs() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

// Every byte up to the blank is trimmed from both ends; bytes of 0x80 and above are not, because
// of the unsigned cast. The two-character breaks are replaced first, so "a\r\nb" gives "a; b"
// rather than "a; ; b".
std::string FlattenLineBreaks(std::string_view text) {
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0, last = text.size();
    while (first < last && isTrimmed(text[first])) ++first;
    while (last > first && isTrimmed(text[last - 1])) --last;
    std::string s(text.substr(first, last - first));
    ReplaceAll(s, "\r\n", "; ");
    ReplaceAll(s, "\n\r", "; ");
    ReplaceAll(s, "\r", "; ");
    ReplaceAll(s, "\n", "; ");
    return s;
}

std::string AddNullTerminator(std::string_view text) {
    std::string s(text);
    if (!s.empty() && s.back() != '\0') s += '\0';
    return s;
}

// Clearing first means a second call replaces the arguments instead of adding to them. Null argv
// entries are skipped.
void SetCommandLine(int argc, const char* const* argv) {
    auto& args = CommandLineArgs();
    args.clear();
    for (int i = 1; i < argc; ++i)
        if (argv[i]) args.emplace_back(argv[i]);
}

// Only the first character is taken as the prefix, and the rest must match in full. "--x" does not
// match "x", and "/verbose" does not match "verb".
bool HasCmdLineSwitch(std::string_view switchName) {
    for (const std::string& arg : CommandLineArgs())
        if (!arg.empty() && (arg[0] == '-' || arg[0] == '/') &&
            SameTextAscii(std::string_view(arg).substr(1), switchName))
            return true;
    return false;
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string s(path);
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string s(path);
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

namespace {

// Packs the channels as 0x00BBGGRR: Rgb(0, 120, 215) is 0x00D77800.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The default system colours of a current Windows desktop, by colour index.
constexpr std::array<TColor, 31> kDefaultSysColors = {
    Rgb(200, 200, 200),  // scroll bar
    Rgb(0, 0, 0),        // desktop
    Rgb(153, 180, 209),  // active caption
    Rgb(191, 205, 219),  // inactive caption
    Rgb(240, 240, 240),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(100, 100, 100),  // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(0, 0, 0),        // caption text
    Rgb(180, 180, 180),  // active border
    Rgb(244, 247, 252),  // inactive border
    Rgb(171, 171, 171),  // application workspace
    Rgb(0, 120, 215),    // highlight
    Rgb(255, 255, 255),  // highlight text
    Rgb(240, 240, 240),  // button face
    Rgb(160, 160, 160),  // button shadow
    Rgb(109, 109, 109),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(0, 0, 0),        // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(105, 105, 105),  // 3D dark shadow
    Rgb(227, 227, 227),  // 3D light
    Rgb(0, 0, 0),        // info text
    Rgb(255, 255, 225),  // info background
    Rgb(0, 0, 0),        // (unused index)
    Rgb(0, 102, 204),    // hot light
    Rgb(185, 209, 234),  // gradient active caption
    Rgb(215, 228, 242),  // gradient inactive caption
    Rgb(51, 153, 255),   // menu highlight
    Rgb(240, 240, 240),  // menu bar
};

// An index outside the 31 entries gives 0, which is black.
TColor DefaultSysColor(int index) {
    return (index >= 0 && index < static_cast<int>(kDefaultSysColors.size()))
               ? kDefaultSysColors[static_cast<std::size_t>(index)]
               : 0;
}

SysColorResolver& ColorResolver() {
    static SysColorResolver resolver = DefaultSysColor;
    return resolver;
}

}  // namespace

void SetSysColorResolver(SysColorResolver resolver) {
    // An empty function object falls back to the built-in table, just as nullptr does.
    ColorResolver() = resolver ? std::move(resolver) : SysColorResolver(DefaultSysColor);
}

// A negative colour has its top bit set and is a system colour, with its index in the low byte.
// The result is masked to 24 bits, whatever the resolver returns. Index 15 resolves to the button
// face, 0x00F0F0F0.
TColor ColorToRGB(TColor color) {
    if (color < 0) return ColorResolver()(color & 0xFF) & 0x00FFFFFF;
    return color;
}

// Red 0x000000FF inverts to 0x00FFFF00.
TColor InvertColor(TColor color) { return ~ColorToRGB(color) & 0x00FFFFFF; }

// ---- Dates and identifiers ----------------------------------------------------------

namespace {

// Bounds of the supported years, in days from 1899-12-30.
constexpr std::int64_t kFirstDay = -693593;  // 0001-01-01
constexpr std::int64_t kLastDay = 2958465;   // 9999-12-31
constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number

// Day number of a date value: its integer part (the fraction is the time of day, also for
// dates before 1899-12-30).
std::int64_t DayNumber(TDateTimeValue date) { return TruncToInt<std::int64_t>(date); }

// 0 for Monday .. 6 for Sunday; day 0 (1899-12-30) was a Saturday.
int DaysFromMonday(std::int64_t day) { return static_cast<int>((day % 7 + 12) % 7); }

// Shifts the day number to days since 1970-01-01, which is what sys_days counts, and converts that
// to a calendar date.
std::chrono::year_month_day CivilDate(std::int64_t day) {
    return std::chrono::year_month_day{
        std::chrono::sys_days{std::chrono::days{day - kUnixEpochDay}}};
}

}  // namespace

void WeekOfYear(TDateTimeValue date, std::uint16_t& week, std::uint16_t& year) {
    week = 0;
    year = 0;
    // Tested before truncation, because converting NaN or infinity to an integer would be
    // undefined.
    if (!std::isfinite(date)) return;
    const std::int64_t day = DayNumber(date);
    if (day < kFirstDay || day > kLastDay) return;
    // ISO weeks belong to the year of their Thursday. Going back to the week's Monday and forward
    // three days finds it, so a Friday on 1 January falls in the previous year's last week.
    // DaysFromMonday adds 12 before the second modulo so that negative day numbers still give
    // 0..6; day -1 gives 4, a Friday.
    const std::int64_t thursday = day - DaysFromMonday(day) + 3;
    const auto ymd = CivilDate(thursday);
    const std::chrono::sys_days jan1{ymd.year() / std::chrono::January / 1};
    // Jan 1 of the Thursday's year, converted back to day numbers so it can be subtracted from the
    // Thursday.
    const std::int64_t jan1Day = jan1.time_since_epoch().count() + kUnixEpochDay;
    week = static_cast<std::uint16_t>((thursday - jan1Day) / 7 + 1);
    year = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
}

int DayOfWeekIndex(TDateTimeValue date) { return DaysFromMonday(DayNumber(date)) + 1; }

bool IsNullGuid(const TVtgGuid& guid) {
    if (guid.data1 != 0 || guid.data2 != 0 || guid.data3 != 0) return false;
    for (std::uint8_t b : guid.data4)
        if (b != 0) return false;
    return true;
}

// put writes the highest nibble first. data4[0..1] make the fourth group and data4[2..7] the
// fifth.
std::string GuidToString(const TVtgGuid& guid) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "{";
    auto put = [&](std::uint64_t v, int digits) {
        for (int i = digits - 1; i >= 0; --i) s += kHex[(v >> (4 * i)) & 0xF];
    };
    put(guid.data1, 8);
    s += '-';
    put(guid.data2, 4);
    s += '-';
    put(guid.data3, 4);
    s += '-';
    put(guid.data4[0], 2);
    put(guid.data4[1], 2);
    s += '-';
    for (int i = 2; i < 8; ++i) put(guid.data4[i], 2);
    s += '}';
    return s;
}

bool FillRandomBytes(void* buffer, std::size_t size);  // qdUtils_os.cpp

// The random bytes are read big-endian into data1, data2 and data3. When FillRandomBytes fails,
// the zero GUID is returned unchanged.
TVtgGuid CreateGuidOrDefault() {
    TVtgGuid guid{};
    std::array<std::uint8_t, 16> bytes{};
    if (!FillRandomBytes(bytes.data(), bytes.size())) return guid;
    guid.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 |
                 static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) and the RFC 4122 variant.
    guid.data3 = static_cast<std::uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    // Sets the top two bits of byte 8 to binary 10, the RFC 4122 variant.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[static_cast<std::size_t>(8 + i)];
    return guid;
}

void CreateGuidOrDefault(TVtgGuid& guid) { guid = CreateGuidOrDefault(); }

// ---- Waiting, keyboard and sound ----------------------------------------------------

void Delay(unsigned milliseconds) { Host().delay(milliseconds); }

bool IsShiftDown() { return Host().isShiftDown(); }

void PlayBeep(unsigned frequencyHz, int durationMs) { Host().tone(frequencyHz, durationMs); }

void SpeakerSound(std::uint16_t) {}
void SpeakerOff() {}
void SpeakerWrite(std::uint16_t, std::uint8_t) {}
std::uint8_t SpeakerRead(std::uint16_t) { return 0; }

void RaiseLastOSErrorProc() {
    // errno is copied before the message strings or the exception are built, because those steps
    // may change errno. A code of 0 selects the second message.
    const int code = errno;
    throw std::system_error(code, std::generic_category(),
                            code ? "A call to an OS function failed"
                                 : "A call to an OS function failed without an error code");
}

}  // namespace pelm
