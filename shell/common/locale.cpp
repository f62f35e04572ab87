/*
 * Reads the user's default Windows locale into FormatSettings, starting from
 * FormatSettings::Default and overwriting only the fields the locale answers. Separators, AM/PM
 * texts and month and day names are copied as UTF-8. Date and time patterns are rewritten into the
 * core's notation by WindowsPatternToFormat. That function walks the pattern once and at each
 * position tries quoted text, then the locale's separator, then a run of one repeated character.
 * Any letter it does not translate is quoted so that it is shown as it stands.
 */
#include "shell/common/locale.h"

#include <windows.h>

#include <algorithm>

#include "shell/common/text.h"

namespace pelm::shell {

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// One character shown as it stands; letters, separators and quotes would otherwise be
// pattern symbols.
void AppendLiteral(std::wstring& out, wchar_t c) {
    // A double quote cannot sit inside double quotes, so it is wrapped in single quotes instead.
    if (c == L'"') {
        out += L"'\"'";
    } else if (IsAsciiLetter(c) || c == L'/' || c == L':' || c == L'\'') {
        out += L'"';
        out += c;
        out += L'"';
    } else {
        out += c;
    }
}

std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[128] = {};
    // The returned count includes the terminating null. Both 0 (failure, or an answer longer than
    // 128 characters) and 1 (an empty answer) give an empty string, which every caller reads as
    // "not answered".
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    return n > 1 ? std::wstring(buffer, static_cast<std::size_t>(n - 1)) : std::wstring();
}

void SetIfAnswered(std::string& field, LCTYPE type) {
    const std::wstring text = LocaleText(type);
    if (!text.empty()) field = WideToUtf8(text);
}

void SetPatternIfAnswered(std::string& field, LCTYPE type, const std::wstring& separator, bool time) {
    const std::wstring pattern = LocaleText(type);
    if (!pattern.empty()) field = WindowsPatternToFormat(pattern, separator, time);
}

}  // namespace

std::string WindowsPatternToFormat(std::wstring_view pattern, std::wstring_view separator, bool time) {
    std::wstring out;
    const std::size_t size = pattern.size();
    std::size_t i = 0;
    while (i < size) {
        const wchar_t c = pattern[i];
        if (c == L'\'') {
            // Quoted text; two quotes stand for one.
            ++i;
            while (i < size) {
                if (pattern[i] == L'\'') {
                    if (i + 1 < size && pattern[i + 1] == L'\'') {
                        AppendLiteral(out, L'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                AppendLiteral(out, pattern[i]);
                ++i;
            }
            continue;
        }
        // This is checked before letter runs and after quoted text, so a separator inside quotes
        // stays literal. For example, "dd.MM.yyyy" with separator "." becomes "dd/mm/yyyy".
        if (!separator.empty() && pattern.substr(i).starts_with(separator)) {
            out += time ? L':' : L'/';
            i += separator.size();
            continue;
        }
        std::size_t run = 1;
        while (i + run < size && pattern[i + run] == c) ++run;
        const auto repeat = [&](wchar_t letter, std::size_t count) { out.append(count, letter); };
        switch (c) {
        case L'd': repeat(L'd', std::min<std::size_t>(run, 4)); break;
        case L'M': repeat(L'm', std::min<std::size_t>(run, 4)); break;
        // One or two y give "yy", and three or more give "yyyy".
        case L'y': repeat(L'y', run <= 2 ? 2 : 4); break;
        case L'h':
        case L'H': repeat(L'h', std::min<std::size_t>(run, 2)); break;
        // Minutes become 'n' because 'm' already stands for the month in the target notation.
        case L'm': repeat(L'n', std::min<std::size_t>(run, 2)); break;
        case L's': repeat(L's', std::min<std::size_t>(run, 2)); break;
        // The whole run is consumed, so both "t" and "tt" give one AMPM.
        case L't': out += L"AMPM"; break;
        case L'g': break;  // the era has no counterpart
        default:
            for (std::size_t k = 0; k < run; ++k) AppendLiteral(out, c);
            break;
        }
        i += run;
    }
    // Blanks around a dropped era or marker are not part of the text.
    const auto first = out.find_first_not_of(L' ');
    const auto last = out.find_last_not_of(L' ');
    // Only spaces are trimmed, so "gg yyyy" gives "yyyy" once the era is dropped. A pattern that
    // reduces to blanks gives an empty string.
    return first == std::wstring::npos ? std::string() : WideToUtf8(out.substr(first, last - first + 1));
}

FormatSettings UserFormatSettings() {
    FormatSettings s = FormatSettings::Default();
    SetIfAnswered(s.DecimalSeparator, LOCALE_SDECIMAL);
    SetIfAnswered(s.ThousandSeparator, LOCALE_STHOUSAND);
    // Each separator is read once; it is stored as a setting and also passed on so it can be
    // recognised inside the patterns.
    const std::wstring dateSeparator = LocaleText(LOCALE_SDATE);
    const std::wstring timeSeparator = LocaleText(LOCALE_STIME);
    if (!dateSeparator.empty()) s.DateSeparator = WideToUtf8(dateSeparator);
    if (!timeSeparator.empty()) s.TimeSeparator = WideToUtf8(timeSeparator);
    SetPatternIfAnswered(s.ShortDateFormat, LOCALE_SSHORTDATE, dateSeparator, false);
    SetPatternIfAnswered(s.LongDateFormat, LOCALE_SLONGDATE, dateSeparator, false);
    SetPatternIfAnswered(s.ShortTimeFormat, LOCALE_SSHORTTIME, timeSeparator, true);
    SetPatternIfAnswered(s.LongTimeFormat, LOCALE_STIMEFORMAT, timeSeparator, true);
    SetIfAnswered(s.TimeAMString, LOCALE_S1159);
    SetIfAnswered(s.TimePMString, LOCALE_S2359);
    for (LCTYPE month = 0; month < 12; ++month) {
        // Adding the index assumes the twelve month constants are consecutive, and the same holds
        // for the day constants below.
        SetIfAnswered(s.ShortMonthNames[month], LOCALE_SABBREVMONTHNAME1 + month);
        SetIfAnswered(s.LongMonthNames[month], LOCALE_SMONTHNAME1 + month);
    }
    // The locale counts Monday as its first day; the settings start with Sunday.
    for (LCTYPE day = 0; day < 7; ++day) {
        // Day 0 (Monday) goes to index 1, and day 6 (Sunday) goes to index 0.
        const std::size_t index = (day + 1) % 7;
        SetIfAnswered(s.ShortDayNames[index], LOCALE_SABBREVDAYNAME1 + day);
        SetIfAnswered(s.LongDayNames[index], LOCALE_SDAYNAME1 + day);
    }
    return s;
}

}  // namespace pelm::shell
