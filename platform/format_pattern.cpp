// FormatFloat and FormatDateTime: the picture-pattern formatters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/asciicase.h"
#include "platform/format.h"
#include "platform/format_decimal.h"

namespace pelm {

using format_detail::Decimal;

// ---------------------------------------------------------------------------------
// FormatFloat

namespace {

// One parsed element of a FormatFloat section. ScanSection builds the list in pattern order, and
// ApplySection walks it once to write the text. A ',' or a repeated '.' leaves no token.
struct FloatToken {
    enum class Kind { Digit, Point, Literal, Exponent };
    Kind kind;
    char placeholder = 0;  // '0' or '#'
    std::string text;      // literal text, or the exponent letter
    bool plusSign = false; // exponent written with "+" for positive exponents
    // The minimum number of exponent digits: the count of '0's right after the sign, capped at 4.
    // The exponent is zero-padded to it but never cut short.
    int expDigits = 0;
};

// The scanned form of one section. For "#,##0.00#", the four placeholders before the point give
// wholePlaces 4 and the three after it give fractionPlaces 3. The first '0' is the fourth whole
// place, so minWhole is 1; the last '0' is the second decimal, so minFraction is 2.
struct FloatSection {
    std::vector<FloatToken> tokens;
    int wholePlaces = 0;     // placeholders before the decimal point
    int fractionPlaces = 0;  // placeholders after it
    int minWhole = 0;        // whole digits always shown (from the first '0')
    int minFraction = 0;     // decimals always shown (up to the last '0')
    bool thousands = false;
    bool scientific = false;
};

// Splits at ';' outside quotes.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    // A quote opens a quoted stretch only outside one and closes only on the same character. An
    // unclosed quote runs to the end, so no ';' after it splits.
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last section is always pushed, so even an empty pattern yields one element and
    // FormatFloat can index sections[0] without a check.
    sections.push_back(pattern.substr(start));
    return sections;
}

FloatSection ScanSection(std::string_view s) {
    FloatSection sec;
    // places counts the placeholders seen so far. pointAt, firstZero and lastZero are place
    // indexes, -1 until met.
    int places = 0, firstZero = -1, lastZero = -1, pointAt = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '0' || c == '#') {
            if (c == '0') {
                if (firstZero < 0) firstZero = places;
                lastZero = places;
            }
            sec.tokens.push_back({FloatToken::Kind::Digit, c, {}, false, 0});
            ++places;
        } else if (c == '.') {
            // Only the first '.' becomes the decimal point; a later one is dropped, neither point
            // nor literal.
            if (pointAt < 0) {
                pointAt = places;
                sec.tokens.push_back({FloatToken::Kind::Point, 0, {}, false, 0});
            }
        } else if (c == ',') {
            // A ',' anywhere, even after the point, only switches on grouping of the whole digits
            // and writes nothing itself.
            sec.thousands = true;
        } else if ((c == 'E' || c == 'e') && !sec.scientific && i + 1 < s.size() &&
                   (s[i + 1] == '+' || s[i + 1] == '-')) {
            // An 'E' or 'e' is an exponent only when a sign follows and no exponent came before;
            // otherwise it falls through to a one-character literal. The sign is consumed here.
            FloatToken t{FloatToken::Kind::Exponent, 0, std::string(1, c), s[i + 1] == '+', 0};
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == '0') {
                ++t.expDigits;
                ++i;
            }
            // "E+00000" still pads to only four digits.
            t.expDigits = std::min(t.expDigits, 4);
            sec.scientific = true;
            sec.tokens.push_back(t);
        } else if (c == '"' || c == '\'') {
            // A quoted literal takes everything up to the same quote, or the rest of the section
            // if there is none. i lands on the closing quote, and the loop's ++i steps past it.
            const std::size_t end = s.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            sec.tokens.push_back({FloatToken::Kind::Literal, 0, std::string(s.substr(i + 1, stop - i - 1)), false, 0});
            i = stop;
        } else {
            sec.tokens.push_back({FloatToken::Kind::Literal, 0, std::string(1, c), false, 0});
        }
    }
    // Without a point, every placeholder is a whole place.
    sec.wholePlaces = pointAt < 0 ? places : pointAt;
    sec.fractionPlaces = places - sec.wholePlaces;
    // A '0' only among the decimals forces no whole digit, so "#.0" shows 0.5 as ".5".
    if (firstZero >= 0 && firstZero < sec.wholePlaces) sec.minWhole = sec.wholePlaces - firstZero;
    if (lastZero >= sec.wholePlaces) sec.minFraction = lastZero - sec.wholePlaces + 1;
    return sec;
}

// Whole digits as units, each carrying the thousand separator that follows it.
std::vector<std::string> WholeUnits(const std::string& digits, bool thousands, const std::string& sep) {
    std::vector<std::string> units;
    const std::size_t n = digits.size();
    // For "1234567" with "," this gives "1,", "2", "3", "4,", "5", "6", "7": a separator follows
    // each digit that has a non-zero multiple of three digits after it.
    for (std::size_t i = 0; i < n; ++i) {
        std::string unit(1, digits[i]);
        const std::size_t left = n - i - 1;
        if (thousands && left > 0 && left % 3 == 0) unit += sep;
        units.push_back(unit);
    }
    return units;
}

// Patterns work on at most 18 digits each side of the point, as the Windows runtime's
// pattern formatter did; larger values fall back to the general format.
constexpr int kMaxPatternDecimals = 18;
// The Windows runtime turns the value into 15 significant digits before it reads the pattern;
// the pattern's own rounding then works on those digits.
constexpr int kPatternSignificantDigits = 15;

// d arrives already rounded to 15 significant digits and is rounded again here to the section's
// places. showMinus is true only for the first section.
std::string ApplySection(const FloatSection& sec, Decimal d, bool showMinus, const FormatSettings& fs) {
    std::string whole, fraction, exponentText;
    int exponentValue = 0;
    if (sec.scientific) {
        // In scientific form, every placeholder is a significant digit. For 12345 and "0.00E+00"
        // the digits become "123" with exponent 5, so exponentValue is 5 - 1 = 4, whole is "1" and
        // fraction "23", giving "1.23E+04".
        d.RoundToSignificant(std::max(sec.wholePlaces + sec.fractionPlaces, 1));
        exponentValue = d.IsZero() ? 0 : d.exponent - sec.wholePlaces;
        std::string all = d.digits;
        // Short digit strings are padded with '0'; zero gives an all-'0' mantissa and exponent 0.
        all.resize(static_cast<std::size_t>(sec.wholePlaces + sec.fractionPlaces), '0');
        whole = all.substr(0, static_cast<std::size_t>(sec.wholePlaces));
        fraction = all.substr(static_cast<std::size_t>(sec.wholePlaces));
    } else {
        // The 18-decimal cap limits only the rounding; FractionDigits still returns fractionPlaces
        // digits, padded with '0'.
        d.RoundToDecimals(std::min(sec.fractionPlaces, kMaxPatternDecimals));
        whole = d.IntegerDigits();
        fraction = d.FractionDigits(sec.fractionPlaces);
    }
    // Pads to the forced whole digits: 0.5 with "00.0" gets whole "00".
    if (static_cast<int>(whole.size()) < sec.minWhole) {
        whole.insert(0, static_cast<std::size_t>(sec.minWhole) - whole.size(), '0');
    }
    while (static_cast<int>(fraction.size()) > sec.minFraction && fraction.back() == '0') fraction.pop_back();

    // Scientific sections are never grouped.
    const std::vector<std::string> units = WholeUnits(whole, sec.thousands && !sec.scientific, fs.ThousandSeparator);
    const int unitCount = static_cast<int>(units.size());
    std::string out;
    int wholeSeen = 0, fractionSeen = 0;
    bool anyPlace = false;
    for (const FloatToken& t : sec.tokens) {
        switch (t.kind) {
            case FloatToken::Kind::Digit:
                anyPlace = true;
                if (wholeSeen < sec.wholePlaces) {
                    // Right-aligned: the first place also takes every extra leading digit.
                    const int unit = unitCount - sec.wholePlaces + wholeSeen;
                    // With more whole digits than places, unit for the first place is above 0, so
                    // that place writes units 0..unit at once. With fewer digits, the leading
                    // places get a negative unit and write nothing, which is how '#' places stay
                    // blank.
                    const int from = wholeSeen == 0 ? 0 : unit;
                    for (int u = std::max(from, 0); u <= unit; ++u) out += units[static_cast<std::size_t>(u)];
                    ++wholeSeen;
                } else {
                    // A decimal place past the trimmed fraction writes nothing, so trailing '#'
                    // places vanish.
                    if (fractionSeen < static_cast<int>(fraction.size())) out += fraction[static_cast<std::size_t>(fractionSeen)];
                    ++fractionSeen;
                }
                break;
            case FloatToken::Kind::Point:
                // With no whole placeholder, the whole digits are written at the point: ".00"
                // shows 12.5 as "12.50".
                if (sec.wholePlaces == 0) {
                    for (const std::string& u : units) out += u;
                }
                // The separator appears only when a decimal digit survives the trimming: "0.##"
                // shows 3 as "3".
                if (!fraction.empty()) out += fs.DecimalSeparator;
                break;
            case FloatToken::Kind::Literal:
                out += t.text;
                break;
            case FloatToken::Kind::Exponent: {
                out += t.text;
                // A negative exponent always gets '-'; '+' appears only for an "E+"-style token.
                if (exponentValue < 0) {
                    out += '-';
                } else if (t.plusSign) {
                    out += '+';
                }
                std::string e = std::to_string(exponentValue < 0 ? -exponentValue : exponentValue);
                if (static_cast<int>(e.size()) < t.expDigits) e.insert(0, static_cast<std::size_t>(t.expDigits) - e.size(), '0');
                out += e;
                break;
            }
        }
    }
    // The minus follows the digits actually shown: -0.001 with "0.00" rounds to zero and gives
    // "0.00". A section without placeholders never gets one.
    const bool nonZero = whole.find_first_not_of('0') != std::string::npos ||
                         fraction.find_first_not_of('0') != std::string::npos;
    if (showMinus && anyPlace && d.negative && nonZero) out.insert(0, "-");
    return out;
}

}  // namespace

// FromDouble gives the exact digits, which are rounded to 15 significant digits. The section is
// then picked from the sign of the unrounded value, and ScanSection and ApplySection produce the
// text.
std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings) {
    // value != value holds only for NaN.
    if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
    Decimal d = Decimal::FromDouble(value);
    d.RoundToSignificant(kPatternSignificantDigits);
    // exponent is the count of whole digits, so 1e18, with 19 whole digits, goes to FloatToStr
    // while 1e17 is still formatted by the pattern.
    if (d.exponent > kMaxPatternDecimals) return FloatToStr(value, settings);
    const std::vector<std::string_view> sections = SplitSections(pattern);
    std::size_t index = 0;
    // Zero, including -0.0, takes the third section when it is present and non-empty; a negative
    // value takes the second on the same terms. Otherwise the first section is used.
    if (value == 0) {
        if (sections.size() >= 3 && !sections[2].empty()) index = 2;
    } else if (value < 0) {
        if (sections.size() >= 2 && !sections[1].empty()) index = 1;
    }
    // No pattern (or an empty first section) shows the general form.
    if (sections[index].empty()) return FloatToStr(value, settings);
    // Only the first section may add a minus; the second and third rely on their own literals.
    return ApplySection(ScanSection(sections[index]), d, index == 0, settings);
}

std::string FormatFloat(std::string_view pattern, double value) {
    return FormatFloat(pattern, value, CurrentFormatSettings());
}

// ---------------------------------------------------------------------------------
// FormatDateTime

namespace {

// Compares the upper-cased text with word exactly as given, so word must be written in upper case.
bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (UpperAscii(s[pos + i]) != word[i]) return false;
    }
    return true;
}

// Pads but never truncates: Number(5, 2) is "05", Number(123, 2) is "123".
std::string Number(int value, int minDigits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    return s;
}

// The writer holds references to the parts and settings, so both must outlive it. Result moves the
// text out and is meant to be taken once.
class DateTimeWriter {
public:
    DateTimeWriter(const DateTimeParts& parts, const FormatSettings& fs) : p_(parts), fs_(fs) {}

    // Nested formats (c, ddddd, t ...) expand one level deep, as in the Windows runtime: a
    // settings format met inside another settings format adds nothing, so a format that
    // names itself cannot recurse without end.
    void Append(std::string_view f, int level) {
        // The top call runs at level 0 and a settings format at level 1, so a settings format
        // named inside it, at level 2, adds nothing.
        if (level >= 2) return;
        // lastToken and use12Hour start afresh in each call, so a nested settings format neither
        // sees nor passes on an earlier h or am/pm.
        char lastToken = ' ';
        // Once an am/pm marker has been met or found ahead of an hour, every later hour
        // of this format is shown in 12-hour form ("AMPM h:mm" shows "PM 2:05").
        bool use12Hour = false;
        std::size_t i = 0;
        while (i < f.size()) {
            const char raw = f[i];
            char token = UpperAscii(raw);
            const std::size_t start = i++;
            if (token >= 'A' && token <= 'Z') {
                // In "hh:mm", lastToken is still 'H' when the 'm' is read, because ':' does not
                // update it, so the run means minutes.
                if (token == 'M' && lastToken == 'H') token = 'N';
                lastToken = token;
            }
            // A run is the same character repeated, case included ("Mm" is two runs).
            auto count = [&] {
                while (i < f.size() && f[i] == raw) ++i;
                // i has already moved past the first character. The run ends at the first
                // different byte, so "Mm" is two runs of one.
                return static_cast<int>(i - start);
            };
            switch (token) {
                // One or two y give the year mod 100 in two digits; three or more give four
                // digits.
                case 'Y': out_ += count() <= 2 ? Number(p_.year % 100, 2) : Number(p_.year, 4); break;
                case 'M': {
                    const int n = count();
                    // One or two m give the month number padded to that width; three give the
                    // short name and four or more the long name.
                    if (n <= 2) {
                        out_ += Number(p_.month, n);
                    } else {
                        out_ += MonthName(n == 3);
                    }
                    break;
                }
                case 'D': {
                    const int n = count();
                    if (n <= 2) {
                        out_ += Number(p_.day, n);
                    } else if (n <= 4) {
                        out_ += DayName(n == 3);
                    } else {
                        // Five d expand the short date format; six or more expand the long date
                        // format.
                        Append(n == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, level + 1);
                    }
                    break;
                }
                case 'H': {
                    const int n = std::min(count(), 2);
                    // AmPmFollows looks only past this run. Once true, use12Hour stays set for the
                    // rest of this format.
                    use12Hour = use12Hour || AmPmFollows(f, i);
                    int h = p_.hour;
                    // Hour 0 shows as 12 and 13..23 drop 12: 14:05 shows 2, 00:30 shows 12, and 12
                    // stays 12.
                    if (use12Hour) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
                    out_ += Number(h, n);
                    break;
                }
                case 'N': out_ += Number(p_.minute, std::min(count(), 2)); break;
                case 'S': out_ += Number(p_.second, std::min(count(), 2)); break;
                // Runs longer than three still pad to three digits.
                case 'Z': out_ += Number(p_.msec, std::min(count(), 3)); break;
                case 'T': Append(count() == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, level + 1); break;
                case 'C':
                    // A run of c counts as a single c.
                    count();
                    Append(fs_.ShortDateFormat, level + 1);
                    // Milliseconds alone do not count as a time of day.
                    if (p_.hour != 0 || p_.minute != 0 || p_.second != 0) {
                        out_ += ' ';
                        Append(fs_.LongTimeFormat, level + 1);
                    }
                    break;
                // AmPm decides how many characters the marker takes and returns the position to
                // continue from; no run is counted here.
                case 'A': i = AmPm(f, start, use12Hour); break;
                case '/': out_ += fs_.DateSeparator; break;
                case ':': out_ += fs_.TimeSeparator; break;
                case '"':
                case '\'': {
                    // The quotes themselves are not shown. An unclosed quote takes the rest of the
                    // pattern.
                    const std::size_t end = f.find(raw, i);
                    const std::size_t stop = end == std::string_view::npos ? f.size() : end;
                    out_ += f.substr(i, stop - i);
                    i = stop == f.size() ? stop : stop + 1;
                    break;
                }
                // Any other character is copied unchanged, including letters with no meaning here.
                default: out_ += raw; break;
            }
        }
    }

    std::string Result() { return std::move(out_); }

private:
    std::string MonthName(bool shortName) const {
        // The name arrays are indexed from 0, so month is taken as 1..12 and dayOfWeek as 1..7,
        // with 1 for Sunday.
        const auto index = static_cast<std::size_t>(p_.month - 1);
        return shortName ? fs_.ShortMonthNames[index] : fs_.LongMonthNames[index];
    }
    std::string DayName(bool shortName) const {
        const auto index = static_cast<std::size_t>(p_.dayOfWeek - 1);
        return shortName ? fs_.ShortDayNames[index] : fs_.LongDayNames[index];
    }

    // An hour shows in 12-hour form when an am/pm, a/p or ampm stands before the next
    // h. Any other 'a' ends the search; either quote character opens or closes a quoted
    // stretch, whose letters do not count.
    static bool AmPmFollows(std::string_view f, std::size_t pos) {
        bool quoted = false;
        for (std::size_t i = pos; i < f.size(); ++i) {
            const char c = f[i];
            if (c == '"' || c == '\'') {
                quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (c == 'h' || c == 'H') {
                return false;
            } else if (c == 'a' || c == 'A') {
                return StartsWithNoCase(f, i, "AM/PM") || StartsWithNoCase(f, i, "A/P") ||
                       StartsWithNoCase(f, i, "AMPM");
            }
        }
        return false;
    }

    // Writes the am/pm marker starting at `pos` and returns the position after it.
    std::size_t AmPm(std::string_view f, std::size_t pos, bool& use12Hour) {
        const bool pm = p_.hour >= 12;
        if (StartsWithNoCase(f, pos, "AM/PM")) {
            // For "am/pm" this writes "pm" at 15:00 and "am" at 09:00, in the pattern's own case.
            out_ += f.substr(pm ? pos + 3 : pos, 2);  // keeps the case written
            use12Hour = true;
            return pos + 5;
        }
        if (StartsWithNoCase(f, pos, "A/P")) {
            out_ += f.substr(pm ? pos + 2 : pos, 1);
            use12Hour = true;
            return pos + 3;
        }
        if (StartsWithNoCase(f, pos, "AMPM")) {
            // The settings' texts are used whatever the case of "ampm" in the pattern.
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            use12Hour = true;
            return pos + 4;
        }
        // The longer form is tested first, so "aaaaa" gives the long day name followed by a
        // literal "a".
        if (StartsWithNoCase(f, pos, "AAAA")) {
            out_ += DayName(false);
            return pos + 4;
        }
        if (StartsWithNoCase(f, pos, "AAA")) {
            out_ += DayName(true);
            return pos + 3;
        }
        // Any other 'a' is copied as written and takes one character.
        out_ += f[pos];
        return pos + 1;
    }

    const DateTimeParts& p_;
    const FormatSettings& fs_;
    std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings) {
    DateTimeParts parts;
    // A value DecodeDateTime refuses gives an empty text.
    if (!DecodeDateTime(value, parts)) return {};
    DateTimeWriter writer(parts, settings);
    writer.Append(pattern.empty() ? std::string_view("c") : pattern, 0);
    return writer.Result();
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    return FormatDateTime(pattern, value, CurrentFormatSettings());
}

std::string DateToStr(TDateTime value, const FormatSettings& settings) {
    // The short date format, read at level 1.
    return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const FormatSettings& settings) {
    // The long time format.
    return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

}  // namespace pelm
