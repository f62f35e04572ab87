/*
 * Converts the locale's date and time patterns into the program's own format pattern language, and
 * fills a FormatSettings from a QLocale. FormatSettingsFromLocale first finds the separator of
 * each short pattern with FindSeparator. It then passes that separator to LocalePatternToFormat
 * for both the short and the long pattern, so the locale's separator is written as "/" or ":".
 * Names and separators are stored as UTF-8 std::string. Month names are copied in calendar order,
 * and day names are shifted so that Sunday comes first.
 */
#include "app/untLocale.h"

#include <algorithm>
#include <string>

namespace pelm {

namespace {

// Only ASCII letters count here, so AppendLiteral wraps only those in quotes; a non-ASCII letter
// is copied as it stands.
bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The first character of a pattern that separates its fields: not a letter, digit,
// blank, quote or invisible direction mark.
QChar FindSeparator(const QString& pattern, QChar fallback) {
    // Each single quote flips the flag, so quoted text is never taken as a separator. For "HH 'h'
    // mm" the quoted h and the blanks are skipped, no candidate is left, and the fallback is
    // returned.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        // Other_Format covers the invisible direction marks that some locales place around their
        // separators.
        if (quoted || c.isLetterOrNumber() || c.isSpace() || c.category() == QChar::Other_Format) continue;
        return c;
    }
    return fallback;
}

// One character shown as it stands: letters, separators and quotes would otherwise be
// read as pattern symbols.
void AppendLiteral(QString& out, QChar c) {
    // A double quote cannot be wrapped in double quotes, so it goes in single quotes; a single
    // quote, in turn, goes in double quotes.
    if (c == u'"') {
        out += QStringLiteral("'\"'");
    } else if (IsAsciiLetter(c) || c == u'/' || c == u':' || c == u'\'') {
        out += u'"';
        out += c;
        out += u'"';
    } else {
        out += c;
    }
}

// QString::toStdString yields UTF-8, which is the encoding all FormatSettings strings are stored
// in.
std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// Works on runs of one repeated character, so each run is translated as a whole. Example with
// separator ':' and time true: "h:mm a" gives "h", then ":", then "nn", then a blank, then "AMPM",
// which makes "h:nn AMPM".
QString LocalePatternToFormat(const QString& pattern, QChar separator, bool time) {
    QString out;
    const qsizetype size = pattern.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted text; two quotes stand for one.
            ++i;
            // A quote that is never closed takes the rest of the pattern as literal text.
            while (i < size) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < size && pattern[i + 1] == u'\'') {
                        AppendLiteral(out, u'\'');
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
        // The run holds every following copy of the same character; after the switch, i skips past
        // the whole run.
        qsizetype run = 1;
        while (i + run < size && pattern[i + run] == c) ++run;
        const auto repeat = [&](char letter, qsizetype count) { out += QString(count, QLatin1Char(letter)); };
        switch (c.unicode()) {
        case u'd': repeat('d', std::min<qsizetype>(run, 4)); break;
        // Month letters become lower-case 'm', because in the target language minutes are written
        // 'n'.
        case u'M': repeat('m', std::min<qsizetype>(run, 4)); break;
        // Example: "y" and "yy" give "yy"; "yyy" and longer give "yyyy".
        case u'y': repeat('y', run <= 2 ? 2 : 4); break;
        case u'h':
        case u'H': repeat('h', std::min<qsizetype>(run, 2)); break;
        case u'm': repeat('n', std::min<qsizetype>(run, 2)); break;
        case u's': repeat('s', std::min<qsizetype>(run, 2)); break;
        // Example: "zzz" or longer gives "zzz"; "z" or "zz" gives "z".
        case u'z': repeat('z', run >= 3 ? 3 : 1); break;
        case u't': break;  // the time zone has no counterpart
        case u'A':
        case u'a':
            // "AP", "ap", "A" and "a" all name the am/pm marker.
            if (i + run < size && (pattern[i + run] == u'P' || pattern[i + run] == u'p')) ++run;
            out += QStringLiteral("AMPM");
            break;
        default:
            // Any other character is written once per repetition. Only the character found as the
            // separator is replaced, by ':' for a time pattern or '/' for a date pattern.
            for (qsizetype k = 0; k < run; ++k) {
                if (c == separator) {
                    out += time ? u':' : u'/';
                } else {
                    AppendLiteral(out, c);
                }
            }
            break;
        }
        i += run;
    }
    // Removes the blank that a dropped zone leaves at an edge. Example: "HH:mm:ss t" gives
    // "hh:nn:ss " and is trimmed to "hh:nn:ss".
    return out.trimmed();
}

FormatSettings FormatSettingsFromLocale(const QLocale& locale) {
    FormatSettings s = FormatSettings::Default();
    // The C locale returns the defaults untouched, with no separators, patterns or names taken
    // from it.
    if (locale.language() == QLocale::C) return s;
    s.DecimalSeparator = Utf8(locale.decimalPoint());
    s.ThousandSeparator = Utf8(locale.groupSeparator());

    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    // The fallbacks '/' and ':' are used when a pattern has no separator outside its quotes.
    const QChar dateSeparator = FindSeparator(shortDate, u'/');
    const QChar timeSeparator = FindSeparator(shortTime, u':');
    s.DateSeparator = Utf8(QString(dateSeparator));
    s.TimeSeparator = Utf8(QString(timeSeparator));
    s.ShortDateFormat = Utf8(LocalePatternToFormat(shortDate, dateSeparator, false));
    // The long patterns reuse the separator found in the short ones, so only that character is
    // turned into '/' or ':' in them.
    s.LongDateFormat = Utf8(LocalePatternToFormat(locale.dateFormat(QLocale::LongFormat), dateSeparator, false));
    s.ShortTimeFormat = Utf8(LocalePatternToFormat(shortTime, timeSeparator, true));
    s.LongTimeFormat = Utf8(LocalePatternToFormat(locale.timeFormat(QLocale::LongFormat), timeSeparator, true));
    s.TimeAMString = Utf8(locale.amText());
    s.TimePMString = Utf8(locale.pmText());
    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        s.ShortMonthNames[index] = Utf8(locale.monthName(month, QLocale::ShortFormat));
        s.LongMonthNames[index] = Utf8(locale.monthName(month, QLocale::LongFormat));
    }
    // The locale counts Monday as 1 and Sunday as 7; the settings start with Sunday.
    for (int day = 1; day <= 7; ++day) {
        // Example: Monday (1) goes to slot 1, Saturday (6) to slot 6, and Sunday (7) to slot 0,
        // because 7 % 7 is 0.
        const auto index = static_cast<std::size_t>(day % 7);
        s.ShortDayNames[index] = Utf8(locale.dayName(day, QLocale::ShortFormat));
        s.LongDayNames[index] = Utf8(locale.dayName(day, QLocale::LongFormat));
    }
    return s;
}

// The system locale's result replaces the current format settings as a whole.
void ApplySystemFormatSettings() { SetCurrentFormatSettings(FormatSettingsFromLocale(QLocale::system())); }

}  // namespace pelm
