#pragma once
// The user's number, date and time conventions: the program's format settings are filled
// from the system locale once at start, before anything is read or shown, so dates,
// times and numbers appear the way the user's desktop writes them.
#include <QLocale>
#include <QString>

#include "platform/format.h"

namespace pelm {

// A date or time pattern of the locale written in the FormatDateTime pattern language:
// the separator character becomes "/" (date) or ":" (time), minutes become "nn", an
// am/pm marker "AMPM", the time zone is left out and other letters become literals.
QString LocalePatternToFormat(const QString& pattern, QChar separator, bool time);

// The format settings of a locale; the C locale keeps the built-in defaults.
FormatSettings FormatSettingsFromLocale(const QLocale& locale);

// Makes the system locale's conventions the program's format settings.
void ApplySystemFormatSettings();

}  // namespace pelm
