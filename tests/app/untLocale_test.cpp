// The program's format settings taken from the user's locale: the dates, times and
// numbers our own formatting writes must read as the locale itself writes them.
#include <QDate>
#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

#include "app/untLocale.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {
namespace {

TEST(LocaleFormats, DatesTimesAndNumbersReadAsTheLocaleWritesThem) {
    struct Case {
        const char* locale;
    };
    // 24- and 12-hour clocks, "." "-" "/" separators, quoted text, non-Latin names,
    // a locale whose am/pm comes first and one with a blank as thousand separator.
    const Case cases[] = {{"en_US"}, {"nl_NL"}, {"de_DE"}, {"fi_FI"}, {"en_GB"}, {"fr_FR"},
                          {"ja_JP"}, {"hu_HU"}, {"bg_BG"}, {"ko_KR"}, {"ru_RU"}};
    const QDate dates[] = {QDate(2024, 3, 7), QDate(2031, 11, 23)};
    const QTime times[] = {QTime(14, 5, 9), QTime(9, 30, 0)};
    for (const Case& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const FormatSettings fs = FormatSettingsFromLocale(locale);
        for (const QDate& date : dates) {
            const TDateTime value = EncodeDate(date.year(), date.month(), date.day());
            EXPECT_EQ(FormatDateTime("ddddd", value, fs), locale.toString(date, QLocale::ShortFormat).toStdString())
                << c.locale << " short date " << fs.ShortDateFormat;
            EXPECT_EQ(FormatDateTime("dddddd", value, fs), locale.toString(date, QLocale::LongFormat).toStdString())
                << c.locale << " long date " << fs.LongDateFormat;
        }
        for (const QTime& time : times) {
            const TDateTime value = EncodeTime(time.hour(), time.minute(), time.second(), 0);
            // Qt writes the am/pm marker of "AP" in capitals.
            std::string shortTime = FormatDateTime("t", value, fs);
            std::string expected = locale.toString(time, QLocale::ShortFormat).toStdString();
            if (locale.timeFormat(QLocale::ShortFormat).contains(QStringLiteral("AP"))) {
                shortTime = QString::fromStdString(shortTime).toUpper().toStdString();
                expected = QString::fromStdString(expected).toUpper().toStdString();
            }
            EXPECT_EQ(shortTime, expected) << c.locale << " short time " << fs.ShortTimeFormat;
        }
        EXPECT_EQ(FormatFloat("#,##0.00", 12345678.25, fs), locale.toString(12345678.25, 'f', 2).toStdString())
            << c.locale;
    }
}

TEST(LocaleFormats, TheCLocaleKeepsTheBuiltInConventions) {
    const FormatSettings fs = FormatSettingsFromLocale(QLocale::c());
    const FormatSettings defaults = FormatSettings::Default();
    EXPECT_EQ(fs.ShortDateFormat, defaults.ShortDateFormat);
    EXPECT_EQ(fs.DecimalSeparator, defaults.DecimalSeparator);
    EXPECT_EQ(fs.LongTimeFormat, defaults.LongTimeFormat);
}

TEST(LocaleFormats, PatternsBecomeFormatPatterns) {
    struct Case {
        const char* pattern;
        char separator;
        bool time;
        const char* expected;
    };
    const Case cases[] = {
        {"dd-MM-yyyy", '-', false, "dd/mm/yyyy"},
        {"HH:mm:ss t", ':', true, "hh:nn:ss"},
        {"h:mm AP", ':', true, "h:nn AMPM"},
        {"d.MM.yy 'g'.", '.', false, "d/mm/yy \"g\"/"},   // quoted letters stay text
        {"dd/MM 'o''clock'", '/', false, "dd/mm \"o\"\"'\"\"c\"\"l\"\"o\"\"c\"\"k\""},
        {"H.mm", '.', true, "h:nn"},
        {"yyyy-MM-dd HH:mm", '-', false, "yyyy/mm/dd hh\":\"nn"},  // a colon that is not the separator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalePatternToFormat(QString::fromUtf8(c.pattern), QLatin1Char(c.separator), c.time).toStdString(),
                  c.expected)
            << c.pattern;
    }
}

}  // namespace
}  // namespace pelm
